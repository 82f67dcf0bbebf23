/*
 * Checks how locale identifiers are split, normalised and compared, and how the current locale and
 * preferred languages are chosen. An override set in the program wins over the environment
 * variables. Both are state of the whole process, so the tests that change them use scoped helpers
 * or reset the value before they end.
 */
#include <gtest/gtest.h>

#include "support/DateTestSupport.h"
#include "Foundation/NSLocale.h"

namespace {

// One identifier and the codes expected from it; an empty string means that the identifier lacks
// that part.
struct CodesCase {
    const char* identifier;
    const char* language;
    const char* script;
    const char* country;
    const char* variant;
};

TEST(NSLocale, ReadsCodesFromIdentifiers) {
    // Hyphen and underscore separate parts equally well. The parts are told apart by form, not
    // position: in zh_CN the second part is a country, in zh-Hant a script.
    const CodesCase cases[] = {
        {"zh-Hans-CN", "zh", "Hans", "CN", ""},
        {"zh_Hans_CN", "zh", "Hans", "CN", ""},
        {"zh_CN", "zh", "", "CN", ""},
        {"zh-Hant", "zh", "Hant", "", ""},
        {"en_US_POSIX", "en", "", "US", "POSIX"},
        {"en", "en", "", "", ""},
        {"de-AT", "de", "", "AT", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto locale = NSLocale::localeWithLocaleIdentifier(c.identifier);
        EXPECT_EQ(locale->localeIdentifier(), c.identifier);  // kept as given
        EXPECT_EQ(locale->languageCode(), c.language);
        EXPECT_EQ(locale->scriptCode(), c.script);
        EXPECT_EQ(locale->countryCode(), c.country);
        EXPECT_EQ(locale->regionCode(), c.country);
        EXPECT_EQ(locale->variantCode(), c.variant);
    }
}

TEST(NSLocale, CanonicalIdentifiers) {
    // The locale form joins parts with underscores and the language form with hyphens. Letter case
    // is normalised, so zh-hans gives zh_Hans, but no script is added to zh_CN.
    struct Case {
        const char* text;
        const char* locale;
        const char* language;
    };
    const Case cases[] = {
        {"zh_CN", "zh_CN", "zh-CN"},
        {"zh-Hans-CN", "zh_Hans_CN", "zh-Hans-CN"},
        {"zh-hans", "zh_Hans", "zh-Hans"},
        {"en-US", "en_US", "en-US"},
        {"EN", "en", "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSLocale::canonicalLocaleIdentifierFromString(c.text), c.locale);
        EXPECT_EQ(NSLocale::canonicalLanguageIdentifierFromString(c.text), c.language);
    }
}

TEST(NSLocale, ComponentsRoundTrip) {
    auto components = NSLocale::componentsFromLocaleIdentifier("zh-Hans-CN");
    // Exactly three entries: the absent variant gets no empty entry.
    EXPECT_EQ(components.size(), 3u);
    EXPECT_EQ(components[NSLocaleLanguageCode], "zh");
    EXPECT_EQ(components[NSLocaleScriptCode], "Hans");
    EXPECT_EQ(components[NSLocaleCountryCode], "CN");
    EXPECT_EQ(NSLocale::localeIdentifierFromComponents(components), "zh_Hans_CN");

    // A keyword after the @ becomes an entry under its own name and is written back after the
    // codes.
    auto withKeyword = NSLocale::componentsFromLocaleIdentifier("en_US@calendar=gregorian");
    EXPECT_EQ(withKeyword["calendar"], "gregorian");
    EXPECT_EQ(NSLocale::localeIdentifierFromComponents(withKeyword), "en_US@calendar=gregorian");
    EXPECT_TRUE(NSLocale::componentsFromLocaleIdentifier("").empty());
}

TEST(NSLocale, CurrentLocaleFromEnvironmentOrOverride) {
    // Keeps an LC_ALL set on the machine from deciding the result in place of LANG.
    DateTest::ScopedEnvironment all("LC_ALL", std::nullopt);
    {
        DateTest::ScopedEnvironment lang("LANG", std::string("zh_CN.UTF-8"));
        EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "zh_CN");
        EXPECT_EQ(NSLocale::autoupdatingCurrentLocale()->localeIdentifier(), "zh_CN");
        DateTest::ScopedCurrentLocale fixed("en_GB");
        EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "en_GB");
        EXPECT_EQ(NSLocale::autoupdatingCurrentLocale()->countryCode(), "GB");
    }
    // The override ended with the block above. The plain C locale names no language, so en_US is
    // used instead.
    DateTest::ScopedEnvironment lang("LANG", std::string("C"));
    EXPECT_EQ(NSLocale::currentLocale()->localeIdentifier(), "en_US");
    EXPECT_EQ(NSLocale::systemLocale()->localeIdentifier(), "");
}

TEST(NSLocale, PreferredLanguagesFromEnvironmentOrOverride) {
    DateTest::ScopedEnvironment language("LANGUAGE", std::string("de_AT:en_GB.UTF-8"));
    EXPECT_EQ(NSLocale::preferredLanguages(), (std::vector<std::string>{"de-AT", "en-GB"}));
    NSLocale::setPreferredLanguages({"zh-Hans-CN"});
    EXPECT_EQ(NSLocale::preferredLanguages(), std::vector<std::string>{"zh-Hans-CN"});
    // An empty list removes the override, so LANGUAGE counts again and later tests do not inherit
    // zh-Hans-CN.
    NSLocale::setPreferredLanguages({});
    EXPECT_EQ(NSLocale::preferredLanguages().front(), "de-AT");
}

TEST(NSLocale, NumberSeparators) {
    EXPECT_EQ(NSLocale::localeWithLocaleIdentifier("en_US")->decimalSeparator(), ".");
    EXPECT_EQ(NSLocale::localeWithLocaleIdentifier("en_US")->groupingSeparator(), ",");
    EXPECT_EQ(NSLocale::localeWithLocaleIdentifier("de_DE")->decimalSeparator(), ",");
    EXPECT_EQ(NSLocale::localeWithLocaleIdentifier("de_DE")->groupingSeparator(), ".");
}

TEST(NSLocale, EqualityIsByIdentifier) {
    auto a = NSLocale::localeWithLocaleIdentifier("zh_CN");
    EXPECT_TRUE(a->isEqual(NSLocale::localeWithLocaleIdentifier("zh_CN")));
    // Same language and country, yet unequal: the identifier is compared as given, without
    // normalising its separator.
    EXPECT_FALSE(a->isEqual(NSLocale::localeWithLocaleIdentifier("zh-CN")));
}

}  // namespace
