#pragma once
// Appends text to log files under the documents folder: <Documents>/<main>/<sub>/<third>/<fileName>.log.
// File-system failures are silent: nothing is written and the caller is not told. Before a text is
// written, the values of secret members are masked wherever they stand, also inside JSON texts carried
// in a field, by the one rule of every log (SASecretMasking.h).

#include <memory>
#include <string>

#include "Foundation/NSObject.h"

class SANimbravaLogManager : public NSObject {
public:
    static std::shared_ptr<SANimbravaLogManager> sharedManager();

    void redirectLogToDocumentsWithMainDirect(const std::string& mainDirect, const std::string& subDirect,
                                              const std::string& thirdDirect, const std::string& fileName,
                                              const std::string& content);

    // The text with the value of every secret member replaced by "***": JSON members ("password":"x",
    // also escaped inside a JSON text held as a string, at any depth), description lines
    // (password = x;), query pairs (password=x&), their percent-encoded forms and "Bearer x". A bare
    // "code" stays readable here.
    static std::string maskedSecrets(const std::string& text);
};
