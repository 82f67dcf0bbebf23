#pragma once
// Reads first-generation answers: the kind of answer from the header fields the device echoes
// ("packet_type", "packet_count", "packet_id", "extend_type"; numbers or decimal texts), and the device's
// text of "name=value;" items. Stateless; any thread.
//
// The item text: an item runs to the next ";" (a last item without one is dropped); its name is what comes
// before its first "=", its value the rest (which may hold "="). An item without "=" is skipped; one whose
// name is empty ends the text. Names and values keep blanks and line breaks, are at most 2,047 bytes each
// (a longer item is skipped) and must be UTF-8 (else skipped, or the value read as empty where asked). A zero
// byte ends the text; nothing is read past the bytes given.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Foundation/PlistValue.h"
#include "network/devicelink/SAOneRecevieData.h"

class SAOneRecevieTools {
public:
    SAOneRecevieTools() = delete;

    static constexpr size_t kItemPartLimit = 2047;

    // The answer to one packet; channel and event state are not used. Never fails: a missing or malformed
    // dictionary gives chatType 0 and no afterDict.
    static SAOneRecevieData::Ptr nimbravaSendDataCallBackChannel(int channel, int withEventState,
                                                                 const PlistValue& withJsonData);
    // The items of the dictionary's "msg", or nothing when it is missing or not a text.
    static std::optional<SAOneRecevieData::Items> getMsgDict(const PlistValue& dictionary);
    static SAOneRecevieData::Items convertpBufferToMDictionary(std::string_view text);
    static bool checkBufferIslegal(std::string_view text) { return !text.empty() && text.front() != '\0'; }

    // What values that are not UTF-8 become.
    enum class InvalidValue { Skip, Empty };
    // The items in their order, equal names kept.
    static std::vector<std::pair<std::string, std::string>> items(std::string_view text,
                                                                  InvalidValue invalid = InvalidValue::Skip);
    // Each item in its order, equal names too.
    static void forEachItem(std::string_view text, InvalidValue invalid,
                            const std::function<void(std::string_view name, std::string_view value)>& take);
    // The first item at or after `from`; false when there is none (no ";" ends it, or it is not an item).
    struct Item {
        std::string_view name, value;
        size_t end = 0;      // just past its ";"
        bool stops = false;  // an empty name: the text ends here
    };
    static bool nextItem(std::string_view text, size_t from, Item* item);
    // The bytes of the UTF-8 character at `at`; 0 when the bytes there are not one (cut, overlong, a surrogate).
    static size_t utf8SequenceLength(std::string_view text, size_t at);
};
