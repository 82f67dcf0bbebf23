#pragma once
// The application's own texts for service reply codes.

#include <cstdint>
#include <string>

class SAMessageTools {
public:
    SAMessageTools() = delete;

    // The localised text of "message_code_<code>" for the codes the application explains itself, else
    // the empty text.
    static std::string getCodeMessageWithCode(int64_t code);
};
