/*
 * Exercises opening a folder as a bundle, parsing its Info.json, looking up localized strings and
 * resolving resource names to paths. Where file contents matter, a test writes them into a
 * temporary folder and then opens a bundle on it, so the files must be there before the lookup
 * that reads them. The preferred languages are static state in NSLocale, shared by all bundles, so
 * tests set them through a scoped object that clears them again. Tests of broken input start
 * capturing the log before the bundle is opened, because they also count the lines written about
 * the fault.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSPathUtilities.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::writeFile;

// Picks the user's languages for one test; afterwards the environment's apply again.
class ScopedLanguages {
public:
    // The setting is static and would outlive the test without the destructor. Scopes do not
    // stack: the end of one clears the list instead of bringing back an outer scope's languages.
    explicit ScopedLanguages(std::vector<std::string> languages) { NSLocale::setPreferredLanguages(std::move(languages)); }
    ~ScopedLanguages() { NSLocale::setPreferredLanguages({}); }
};

// A bundle folder of the test's own, removed afterwards.
class TemporaryBundle {
public:
    TemporaryBundle() : _path(NimbravaTest::makeTemporaryDirectory("nimbrava-bundle-")) {}
    // Paths handed out by this object stop being valid here, so it has to outlive the bundles that
    // still read from it.
    ~TemporaryBundle() { NSFileManager::defaultManager()->removeItemAtPath(_path); }
    // The relative path may name folders such as en.lproj that nothing else here creates, so
    // writeFile has to make them.
    void write(const std::string& relative, const std::string& contents) const { writeFile(_path + "/" + relative, contents); }
    // Without an argument this is the folder itself with no slash at the end, the form
    // bundlePath() is compared with.
    std::string path(const std::string& relative = "") const { return relative.empty() ? _path : _path + "/" + relative; }
    // Opens the folder anew at each call, so a test that needs one bundle's state over several
    // lookups must keep the pointer.
    std::shared_ptr<NSBundle> bundle() const { return NSBundle::bundleWithPath(_path); }

private:
    std::string _path;
};

TEST(NSBundle, MainBundleReadsTheInfoDictionary) {
    auto main = NSBundle::mainBundle();
    ASSERT_TRUE(main);
    // Compares pointers: both calls must give the same object, not two equal ones.
    EXPECT_EQ(main, NSBundle::mainBundle());
    EXPECT_EQ(main->bundlePath(), NimbravaResourcesDirectory());
    EXPECT_EQ(main->bundleIdentifier(), "com.nimbrava.pro");
    EXPECT_EQ(main->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue(), "1.0.0");
    EXPECT_EQ(main->objectForInfoDictionaryKey("CFBundleVersion").stringValue(), "1");
    EXPECT_EQ(main->infoDictionary().at("CFBundleDisplayName").stringValue(), "NimbravaPro");
    EXPECT_TRUE(main->objectForInfoDictionaryKey("NoSuchKey").isNull());
    EXPECT_EQ(main->developmentLocalization(), "en");
    // Vectors are compared element by element, so the order counts as well as the names.
    EXPECT_EQ(main->localizations(), (std::vector<std::string>{"en", "zh-Hans"}));
}

TEST(NSBundle, AMissingOrMalformedInfoFileGivesAnEmptyDictionary) {
    // In turn: an object cut off after its key, an array at the top, an empty file, a string at
    // the top, and a good object followed by more text. The last shows that a valid beginning is
    // not kept: "a" must not appear in the dictionary.
    const char* contents[] = {"{ \"CFBundleIdentifier\": ", "[1, 2]", "", "\"text\"", "{\"a\": 1} trailing"};
    for (const char* text : contents) {
        SCOPED_TRACE(text);
        TemporaryBundle folder;
        folder.write("Info.json", text);
        NimbravaTest::ScopedLogCapture log;
        auto bundle = folder.bundle();
        ASSERT_TRUE(bundle);
        EXPECT_TRUE(bundle->infoDictionary().empty());
        // Opening the bundle and asking for the dictionary together report the fault once, and the
        // line names the file.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(folder.path("Info.json")), std::string::npos);
        // With nothing to read, the identifier is empty while the development language falls back
        // to "en".
        EXPECT_EQ(bundle->bundleIdentifier(), "");
        EXPECT_EQ(bundle->developmentLocalization(), "en");
    }
    // A folder with no Info.json at all still opens, and a lookup with no table to search gives
    // back the key.
    TemporaryBundle bare;
    ASSERT_TRUE(bare.bundle());
    EXPECT_TRUE(bare.bundle()->infoDictionary().empty());
    EXPECT_EQ(bare.bundle()->localizedStringForKey("network_error", "", ""), "network_error");
}

TEST(NSBundle, AnInfoFileNestedTooDeepIsRefusedNotRecursedInto) {
    TemporaryBundle folder;
    const size_t depth = 200000;  // deep enough to exhaust the stack of a recursive reader
    // The brackets balance, 200000 each way, so the text of 400007 bytes is well-formed JSON and
    // the depth alone is the reason to refuse it.
    folder.write("Info.json", "{\"a\": " + std::string(depth, '[') + std::string(depth, ']') + "}");
    NimbravaTest::ScopedLogCapture log;
    auto bundle = folder.bundle();
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->infoDictionary().empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(NSBundle, BundlesAreFoldersOnly) {
    TemporaryBundle folder;
    folder.write("file.txt", "x");
    // This path exists but is a file, unlike the next one, which does not exist; both give null.
    EXPECT_EQ(NSBundle::bundleWithPath(folder.path("file.txt")), nullptr);
    EXPECT_EQ(NSBundle::bundleWithPath(folder.path("missing")), nullptr);
    EXPECT_EQ(NSBundle::bundleWithPath(""), nullptr);
    // The slash at the end is dropped, so the paths built from bundlePath() do not get a double
    // one.
    auto bundle = NSBundle::bundleWithPath(folder.path() + "/");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundlePath(), folder.path());
    EXPECT_EQ(bundle->resourcePath(), folder.path());
}

TEST(NSBundle, MainBundleTextsInEnglishAndSimplifiedChinese) {
    struct Case {
        std::vector<std::string> languages;
        const char* key;
        const char* value;
        const char* expected;
    };
    // The third field is the default value. It counts only when the key has no entry:
    // connect_code_99999 gives "Fallback" when that is passed and the key itself when the default
    // is empty, whereas message_code_1001 has a text and its default is ignored. French has no
    // texts here and gets the English ones.
    const Case cases[] = {
        {{"en-US"}, "network_error", "", "Network unavailable. Please check your network settings."},
        {{"zh-Hans-CN"}, "network_error", "", "网络不可用，请检查网络设置"},
        {{"zh-Hans-CN"}, "connect_code_1001", "", "设备连接失败，请稍后重试"},
        {{"fr-FR"}, "network_error_again", "", "Network error. Please try again later."},
        {{"en"}, "connect_code_99999", "", "connect_code_99999"},
        {{"zh-CN"}, "connect_code_99999", "", "connect_code_99999"},
        {{"en"}, "connect_code_99999", "Fallback", "Fallback"},
        {{"zh-Hans"}, "message_code_1001", "ignored", "请求失败，请稍后重试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.languages[0]) + " " + c.key);
        ScopedLanguages languages(c.languages);
        // The main bundle is one shared object for all rounds, so the language has to be consulted
        // at lookup time, not fixed when the bundle is first made.
        EXPECT_EQ(NSBundle::mainBundle()->localizedStringForKey(c.key, c.value, ""), c.expected);
        // NSLocalizedString takes no default value, so its result can match the expected text only
        // in the cases that pass an empty one.
        if (!*c.value) {
            EXPECT_EQ(NSLocalizedString(c.key, "comment"), c.expected);
        }
    }
    ScopedLanguages english({"en"});
    // The key exists in Localizable, yet an unknown table name does not fall back to that table.
    EXPECT_EQ(NSLocalizedStringFromTable("network_error", "NoSuchTable", ""), "network_error");
    EXPECT_EQ(NSLocalizedStringFromTable("network_error", "Localizable", ""),
              "Network unavailable. Please check your network settings.");
    EXPECT_EQ(NSLocalizedStringWithDefaultValue("absent", "", NSBundle::mainBundle(), "Given", ""), "Given");
    EXPECT_EQ(NSLocalizedStringFromTableInBundle("absent", "", nullptr, ""), "absent");
}

TEST(NSBundle, StringsTablesKnowCommentsEscapesAndUnquotedWords) {
    TemporaryBundle folder;
    // The last key is split into two literals because a hex escape takes in all hex digits after
    // it, and the "ff" that follows would otherwise join \x06. The key "dup" is defined twice on
    // purpose.
    folder.write("en.lproj/Localizable.strings",
                 "/* A header comment\n   over two lines with \"quotes\" = ; */\n"
                 "\"plain\" = \"Plain text\";\n"
                 "// \"commented\" = \"never\";\n"
                 "\"quote\"=\"Say \\\"hi\\\"\"; // trailing comment\n"
                 "\"slash\" = \"a\\\\b\";\n"
                 "\"lines\" = \"one\\ntwo\\tthree\";\n"
                 "\"unicode\" = \"\\U4E2D\\U6587 \\UD83D\\UDE00\";\n"
                 "\"octal\" = \"\\101\";\n"
                 "\"multi\" = \"first\nsecond\";\n"
                 "word_key = word.value;\n"
                 "\"itself\";\n"
                 "\"cjk\" = \"中文\";\n"
                 "\"dup\" = \"old\";\n\"dup\" = \"new\";\n"
                 "\"second_modificateIP_di\x06\x06\x06" "fferent\" = \"Unsaved\";\n");
    ScopedLanguages english({"en"});
    auto bundle = folder.bundle();
    ASSERT_TRUE(bundle);
    struct Case {
        std::string key;
        std::string expected;
    };
    // "commented" comes back as its own key, since its line is a comment; had it been read, the
    // result would be "never". The units D83D and DE00 are a surrogate pair that must be joined:
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one emoji. Octal 101 is 65, the letter A. An entry
    // without a value stands for its key, and the later of two equal keys wins.
    const Case cases[] = {
        {"plain", "Plain text"},
        {"commented", "commented"},
        {"quote", "Say \"hi\""},
        {"slash", "a\\b"},
        {"lines", "one\ntwo\tthree"},
        {"unicode", "中文 😀"},
        {"octal", "A"},
        {"multi", "first\nsecond"},
        {"word_key", "word.value"},
        {"itself", "itself"},
        {"cjk", "中文"},
        {"dup", "new"},
        {"second_modificateIP_di\x06\x06\x06" "fferent", "Unsaved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(bundle->localizedStringForKey(c.key, "", ""), c.expected);
    }
}

TEST(NSBundle, AMalformedTableKeepsTheEntriesBeforeTheFault) {
    // Each table starts with a sound entry "a", and the fault comes after it.
    const char* tables[] = {
        "\"a\" = \"A\";\n\"b\" = \"B\"\n\"c\" = \"C\";\n",   // missing ;
        "\"a\" = \"A\";\n\"b\" = \"unterminated;\n",           // open quote
        "\"a\" = \"A\";\n/* open comment\n\"b\" = \"B\";\n",  // open comment
        "\"a\" = \"A\";\n= \"B\";\n",                          // no key
    };
    ScopedLanguages english({"en"});
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        TemporaryBundle folder;
        folder.write("en.lproj/Localizable.strings", table);
        NimbravaTest::ScopedLogCapture log;
        auto bundle = folder.bundle();
        EXPECT_EQ(bundle->localizedStringForKey("a", "", ""), "A");
        // Counted after the first lookup, so the table must have been read and reported by then.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("malformed at line"), std::string::npos);
        // In the first table the value of "b" is complete, but without its semicolon the entry is
        // dropped, and reading does not pick up again at "c".
        EXPECT_EQ(bundle->localizedStringForKey("b", "", ""), "b");
        EXPECT_EQ(bundle->localizedStringForKey("c", "", ""), "c");
    }
}

TEST(NSBundle, TablesMayBeUTF16AndNamed) {
    TemporaryBundle folder;
    std::u16string text = u"\uFEFF\"title\" = \"标题 😀\";\n";
    std::string bytes;
    for (char16_t unit : text) {
        // Low byte first gives UTF-16 little-endian: the leading U+FEFF becomes the bytes FF FE.
        // The emoji takes two units and so four bytes.
        bytes.push_back(static_cast<char>(unit & 0xff));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    folder.write("zh-Hans.lproj/Device.strings", bytes);
    // The UTF-8 byte order mark has to be skipped, or it would become part of what precedes the
    // first key.
    folder.write("zh-Hans.lproj/Localizable.strings", "\xEF\xBB\xBF\"title\" = \"默认\";");
    ScopedLanguages chinese({"zh-Hans-CN"});
    auto bundle = folder.bundle();
    EXPECT_EQ(bundle->localizedStringForKey("title", "", "Device"), "标题 😀");
    EXPECT_EQ(bundle->localizedStringForKey("title", "", ""), "默认");
    // Taken from inside zh-Hans.lproj this path would lead to the Device table that exists, so
    // getting the key back shows that a table name is not followed as a path.
    EXPECT_EQ(bundle->localizedStringForKey("title", "", "../zh-Hans.lproj/Device"), "title");
}

TEST(NSBundle, TablesAreReadOnce) {
    TemporaryBundle folder;
    folder.write("en.lproj/Localizable.strings", "\"k\" = \"first\";");
    ScopedLanguages english({"en"});
    auto bundle = folder.bundle();
    EXPECT_EQ(bundle->localizedStringForKey("k", "", ""), "first");
    folder.write("en.lproj/Localizable.strings", "\"k\" = \"second\";");
    // The file has changed on disk, but this bundle already holds the table; the cache belongs to
    // the bundle object, as the next lookup through a new one shows.
    EXPECT_EQ(bundle->localizedStringForKey("k", "", ""), "first");
    EXPECT_EQ(folder.bundle()->localizedStringForKey("k", "", ""), "second") << "a new bundle reads anew";
}

TEST(NSBundle, LanguagesMatchAsThePlatformMatchesThem) {
    struct Case {
        std::vector<std::string> localizations;
        std::vector<std::string> preferences;
        std::string expected;  // empty: nothing serves
    };
    const std::vector<std::string> ours = {"Base", "en", "zh-Hans"};
    // Case and the choice of "_" or "-" do not matter. A Chinese region implies a script: CN goes
    // with Hans, TW and HK with Hant, and the scripts never stand in for each other, while en-GB
    // may serve en-US. Preferences are tried in order, so fr-FR is passed over and zh-Hans wins
    // before en. The result is spelled as in the list of localizations, hence "zh_CN" and
    // "English".
    const Case cases[] = {
        {ours, {"zh-Hans-CN"}, "zh-Hans"},
        {ours, {"zh-CN"}, "zh-Hans"},
        {ours, {"zh"}, "zh-Hans"},
        {ours, {"zh_CN"}, "zh-Hans"},
        {ours, {"zh-TW"}, ""},  // Traditional Chinese is not served by Simplified
        {ours, {"zh-Hant-HK"}, ""},
        {ours, {"en-US"}, "en"},
        {ours, {"en-GB"}, "en"},
        {ours, {"EN_us"}, "en"},
        {ours, {"fr"}, ""},
        {ours, {"fr-FR", "zh-Hans-CN", "en"}, "zh-Hans"},
        {ours, {"de", "en"}, "en"},
        {{"en", "en-GB", "zh-Hant"}, {"en-GB"}, "en-GB"},
        {{"en", "en-GB", "zh-Hant"}, {"en-AU"}, "en"},
        {{"en-GB"}, {"en-US"}, "en-GB"},
        {{"en", "en-GB", "zh-Hant"}, {"zh-TW"}, "zh-Hant"},
        {{"en", "en-GB", "zh-Hant"}, {"zh-HK"}, "zh-Hant"},
        {{"en", "en-GB", "zh-Hant"}, {"zh-CN"}, ""},
        {{"English", "zh_CN"}, {"zh-Hans-CN"}, "zh_CN"},
        {{"English", "zh_CN"}, {"en-US"}, "English"},
        {{}, {"en"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preferences[0] + " among " + std::to_string(c.localizations.size()));
        auto found = NSBundle::preferredLocalizationsFromArray(c.localizations, c.preferences);
        // No match means an empty vector, not a vector holding an empty string.
        EXPECT_EQ(found, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
    }

    TemporaryBundle folder;
    // Without this key the development region would be "en", so a Chinese result below proves that
    // the file's value is used.
    folder.write("Info.json", R"({"CFBundleDevelopmentRegion": "zh-Hans"})");
    folder.write("en.lproj/Localizable.strings", "\"k\" = \"English\";");
    folder.write("zh-Hans.lproj/Localizable.strings", "\"k\" = \"中文\";");
    auto bundle = folder.bundle();
    ScopedLanguages french({"fr-FR"});
    // Unlike preferredLocalizationsFromArray, which gives nothing when no language fits, the
    // bundle's own method falls back to the development region.
    EXPECT_EQ(bundle->preferredLocalizations(), (std::vector<std::string>{"zh-Hans"})) << "the development region";
    EXPECT_EQ(bundle->localizedStringForKey("k", "", ""), "中文");
}

TEST(NSBundle, FindsResourcesInTheFolderThenTheLanguageFolder) {
    TemporaryBundle folder;
    folder.write("logo.png", "png");
    folder.write("help.png", "global");
    folder.write("en.lproj/help.html", "en");
    folder.write("zh-Hans.lproj/help.html", "zh");
    folder.write("zh-Hans.lproj/help.png", "zh png");
    folder.write("Base.lproj/Main.xib", "base");
    folder.write("sub/list.plist", "plist");
    folder.write("en.lproj/sub/only-en.txt", "en sub");
    auto bundle = folder.bundle();
    ASSERT_TRUE(bundle);

    struct Case {
        const char* language;
        const char* name;
        const char* type;
        const char* directory;
        std::string expected;  // relative to the bundle; empty: none
    };
    // The extension may be in the name or given apart, with or without its dot. With no Info.json
    // the development region is "en", which is why French finds en.lproj/help.html and why Chinese
    // still reaches only-en.txt. Base.lproj serves a file the language folder lacks, and a folder
    // such as zh-Hans.lproj counts as a resource too.
    const Case cases[] = {
        {"en", "logo", "png", "", "logo.png"},
        {"en", "logo.png", "", "", "logo.png"},
        {"en", "logo", ".png", "", "logo.png"},
        {"zh-Hans-CN", "help", "html", "", "zh-Hans.lproj/help.html"},
        {"en-US", "help", "html", "", "en.lproj/help.html"},
        {"fr", "help", "html", "", "en.lproj/help.html"},
        {"zh-Hans", "help", "png", "", "help.png"},  // the folder comes before the language folder
        {"en", "Main", "xib", "", "Base.lproj/Main.xib"},
        {"en", "list", "plist", "sub", "sub/list.plist"},
        {"zh-Hans", "only-en", "txt", "sub", "en.lproj/sub/only-en.txt"},
        {"en", "zh-Hans", "lproj", "", "zh-Hans.lproj"},
        {"en", "missing", "png", "", ""},
        {"en", "", "png", "", ""},
        {"en", "list", "plist", "../", ""},
        {"en", "/etc/hostname", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.name + "." + c.type);
        ScopedLanguages languages({c.language});
        // An empty expectation is kept apart because folder.path("") would give the bundle folder
        // instead of an empty string.
        EXPECT_EQ(bundle->pathForResource(c.name, c.type, c.directory), c.expected.empty() ? "" : folder.path(c.expected));
    }
    // A way out and back in is refused as well: no lookup climbs above the bundle.
    std::string self = std::filesystem::path(folder.path()).filename().string();
    // Both paths, once resolved, lead to the logo.png that exists in the bundle, so an empty
    // result comes from the ".." and not from a missing file.
    EXPECT_EQ(bundle->pathForResource("../" + self + "/logo", "png"), "");
    EXPECT_EQ(bundle->pathForResource("logo", "png", "sub/../"), "");

    ScopedLanguages chinese({"zh-Hans"});
    // Lists the bundle folder's files by name, then those of the language folder. The two help.png
    // files both appear, although pathForResource would give only the first.
    EXPECT_EQ(bundle->pathsForResourcesOfType("png"),
              (std::vector<std::string>{folder.path("help.png"), folder.path("logo.png"), folder.path("zh-Hans.lproj/help.png")}));
    EXPECT_EQ(bundle->pathsForResourcesOfType("plist", "sub"), (std::vector<std::string>{folder.path("sub/list.plist")}));
    EXPECT_TRUE(bundle->pathsForResourcesOfType("gif").empty());
}

}  // namespace
