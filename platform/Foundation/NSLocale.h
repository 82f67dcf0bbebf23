#pragma once
// Locales by identifier ("en_US", "zh_CN"), and the user's preferred languages ("zh-Hans-CN", "en-US").

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class NSLocale : public NSObject {
public:
    static std::shared_ptr<NSLocale> localeWithLocaleIdentifier(const std::string& identifier);
    void initWithLocaleIdentifier(const std::string& identifier) { _identifier = identifier; }

    const std::string& localeIdentifier() const { return _identifier; }

    // The user's languages, most preferred first, as BCP-47 tags. From $LANGUAGE / $LANG unless set.
    static std::vector<std::string> preferredLanguages();
    // Tests and the language switch set them; an empty list goes back to the environment's.
    static void setPreferredLanguages(std::vector<std::string> languages);

private:
    std::string _identifier;
};
