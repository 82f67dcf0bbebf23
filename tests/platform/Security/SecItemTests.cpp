#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include <nlohmann/json.hpp>

#include "Foundation/NSClock.h"
#include "Foundation/NSPathUtilities.h"
#include "Security/SecItem.h"
#include "support/ChildProcesses.h"
#include "support/TestSupport.h"

namespace {

const std::string secret = "s3cret-Pa55word";

class SecItemTest : public testing::Test {
protected:
    void SetUp() override {
        NimbravaKeychainResetForTesting();
        NimbravaKeychainSetProblemHandler([this](const NSError& error) { problems.push_back(error); });
    }
    void TearDown() override {
        NimbravaKeychainSetProblemHandler({});
        NimbravaSetAtomicWriteInterruption({});
        NimbravaSetRenameFailure({});
        NimbravaKeychainResetForTesting();
    }

    static NSDictionary item(const std::string& service, const std::string& account) {
        return {{kSecClass, kSecClassGenericPassword}, {kSecAttrService, service}, {kSecAttrAccount, account}};
    }
    static NSDictionary item(const std::string& service, const std::string& account, const std::string& value) {
        auto attributes = item(service, account);
        attributes[kSecValueData] = NSData::dataWithString(value);
        return attributes;
    }
    // The stored text of one item, or "<status>" when there is none.
    static std::string password(const std::string& service, const std::string& account) {
        auto query = item(service, account);
        query[kSecReturnData] = true;
        PlistValue result;
        OSStatus status = SecItemCopyMatching(query, &result);
        return status == errSecSuccess ? result.dataValue().string() : "<" + std::to_string(status) + ">";
    }
    // How many generic passwords the store on disk holds.
    static size_t storedPasswordCount() {
        NimbravaKeychainResetForTesting();
        PlistValue result;
        OSStatus status = SecItemCopyMatching(
            {{kSecClass, kSecClassGenericPassword}, {kSecReturnAttributes, true}, {kSecMatchLimit, kSecMatchLimitAll}},
            &result);
        return status == errSecSuccess ? result.count() : 0;
    }
    static mode_t modeOf(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    NimbravaTest::ScopedTemporaryHome home;
    std::vector<NSError> problems;
};

const std::string notFound = "<" + std::to_string(errSecItemNotFound) + ">";

TEST_F(SecItemTest, AddThenReadTheDataAndTheAttributes) {
    auto attributes = item("com.nimbrava.pro", "DDKeychainUUIDAccount", secret);
    attributes[kSecAttrAccessible] = kSecAttrAccessibleWhenUnlockedThisDeviceOnly;
    ASSERT_EQ(SecItemAdd(attributes, nullptr), errSecSuccess);
    EXPECT_EQ(password("com.nimbrava.pro", "DDKeychainUUIDAccount"), secret);

    auto query = item("com.nimbrava.pro", "DDKeychainUUIDAccount");
    query[kSecReturnAttributes] = true;
    PlistValue result;
    ASSERT_EQ(SecItemCopyMatching(query, &result), errSecSuccess);
    EXPECT_EQ(result[kSecClass].stringValue(), kSecClassGenericPassword);
    EXPECT_EQ(result[kSecAttrService].stringValue(), "com.nimbrava.pro");
    EXPECT_EQ(result[kSecAttrAccount].stringValue(), "DDKeychainUUIDAccount");
    EXPECT_EQ(result[kSecAttrAccessible].stringValue(), kSecAttrAccessibleWhenUnlockedThisDeviceOnly);
    EXPECT_EQ(result[kSecAttrCreationDate].dateValue(), NSDate::date());
    EXPECT_FALSE(result.contains(kSecValueData));

    query[kSecReturnData] = true;
    ASSERT_EQ(SecItemCopyMatching(query, &result), errSecSuccess);
    EXPECT_EQ(result[kSecValueData].dataValue().string(), secret);

    // Nothing asked: found, without a result.
    result = "stale";
    EXPECT_EQ(SecItemCopyMatching(item("com.nimbrava.pro", "DDKeychainUUIDAccount"), &result), errSecSuccess);
    EXPECT_TRUE(result.isNull());
}

TEST_F(SecItemTest, AddGivesTheDefaultAccessibilityAndReturnsWhatItWasAsked) {
    auto attributes = item("svc", "acct", secret);
    attributes[kSecReturnAttributes] = true;
    PlistValue result;
    ASSERT_EQ(SecItemAdd(attributes, &result), errSecSuccess);
    EXPECT_EQ(result[kSecAttrAccessible].stringValue(), kSecAttrAccessibleWhenUnlocked);
    EXPECT_EQ(result[kSecAttrAccount].stringValue(), "acct");
}

TEST_F(SecItemTest, AnItemIsNamedByServiceAccountAndAccessGroup) {
    ASSERT_EQ(SecItemAdd(item("svc", "a", "one"), nullptr), errSecSuccess);
    EXPECT_EQ(SecItemAdd(item("svc", "a", "two"), nullptr), errSecDuplicateItem);
    EXPECT_EQ(password("svc", "a"), "one");
    EXPECT_EQ(SecItemAdd(item("svc", "b", "three"), nullptr), errSecSuccess);
    EXPECT_EQ(SecItemAdd(item("other", "a", "four"), nullptr), errSecSuccess);
    auto grouped = item("svc", "a", "five");
    grouped[kSecAttrAccessGroup] = "group.nimbrava";
    EXPECT_EQ(SecItemAdd(grouped, nullptr), errSecSuccess);
}

TEST_F(SecItemTest, MissingItems) {
    PlistValue result = "stale";
    EXPECT_EQ(SecItemCopyMatching(item("svc", "none"), &result), errSecItemNotFound);
    EXPECT_TRUE(result.isNull());
    EXPECT_EQ(SecItemUpdate(item("svc", "none"), {{kSecValueData, NSData::dataWithString("x")}}), errSecItemNotFound);
    EXPECT_EQ(SecItemDelete(item("svc", "none")), errSecItemNotFound);
    EXPECT_FALSE(std::filesystem::exists(NimbravaKeychainStorePath())) << "reads and misses write nothing";
}

TEST_F(SecItemTest, UpdateChangesTheValueAndTheModificationDate) {
    ASSERT_EQ(SecItemAdd(item("svc", "a", "old"), nullptr), errSecSuccess);
    const NSDate added = NSDate::date();
    NSClock::useManualClock(NSClock::now() + 60);
    EXPECT_EQ(SecItemUpdate(item("svc", "a"), {{kSecValueData, NSData::dataWithString("new")},
                                                {kSecAttrAccessible, kSecAttrAccessibleAfterFirstUnlock}}),
              errSecSuccess);
    EXPECT_EQ(password("svc", "a"), "new");
    auto query = item("svc", "a");
    query[kSecReturnAttributes] = true;
    PlistValue result;
    ASSERT_EQ(SecItemCopyMatching(query, &result), errSecSuccess);
    EXPECT_EQ(result[kSecAttrCreationDate].dateValue(), added);
    EXPECT_EQ(result[kSecAttrModificationDate].dateValue().timeIntervalSinceDate(added), 60);
    EXPECT_EQ(result[kSecAttrAccessible].stringValue(), kSecAttrAccessibleAfterFirstUnlock);
    NSClock::useManualClock();
}

TEST_F(SecItemTest, UpdateOntoATakenNameChangesNothing) {
    ASSERT_EQ(SecItemAdd(item("svc", "a", "one"), nullptr), errSecSuccess);
    ASSERT_EQ(SecItemAdd(item("svc", "b", "two"), nullptr), errSecSuccess);
    EXPECT_EQ(SecItemUpdate(item("svc", "a"), {{kSecAttrAccount, "b"}}), errSecDuplicateItem);
    EXPECT_EQ(password("svc", "a"), "one");
    EXPECT_EQ(password("svc", "b"), "two");
    EXPECT_EQ(SecItemUpdate(item("svc", "a"), {{kSecAttrAccount, "c"}}), errSecSuccess);
    EXPECT_EQ(password("svc", "c"), "one");
    EXPECT_EQ(password("svc", "a"), notFound);
}

TEST_F(SecItemTest, DeleteRemovesEveryMatch) {
    ASSERT_EQ(SecItemAdd(item("svc", "a", "1"), nullptr), errSecSuccess);
    ASSERT_EQ(SecItemAdd(item("svc", "b", "2"), nullptr), errSecSuccess);
    ASSERT_EQ(SecItemAdd(item("other", "a", "3"), nullptr), errSecSuccess);
    EXPECT_EQ(SecItemDelete({{kSecClass, kSecClassGenericPassword}, {kSecAttrService, "svc"}}), errSecSuccess);
    EXPECT_EQ(password("svc", "a"), notFound);
    EXPECT_EQ(password("svc", "b"), notFound);
    EXPECT_EQ(password("other", "a"), "3");
}

TEST_F(SecItemTest, MatchLimits) {
    for (const char* account : {"13800000001", "keypwdlocal", "13800000002"})
        ASSERT_EQ(SecItemAdd(item("svc", account, std::string("pw-") + account), nullptr), errSecSuccess);
    ASSERT_EQ(SecItemAdd(item("other", "x", "pw-x"), nullptr), errSecSuccess);

    NSDictionary query = {{kSecClass, kSecClassGenericPassword},
                          {kSecAttrService, "svc"},
                          {kSecReturnAttributes, true},
                          {kSecMatchLimit, kSecMatchLimitAll}};
    PlistValue result;
    ASSERT_EQ(SecItemCopyMatching(query, &result), errSecSuccess);
    ASSERT_EQ(result.count(), 3u);
    EXPECT_EQ(result[0][kSecAttrAccount].stringValue(), "13800000001");
    EXPECT_EQ(result[1][kSecAttrAccount].stringValue(), "keypwdlocal");
    EXPECT_EQ(result[2][kSecAttrAccount].stringValue(), "13800000002");
    EXPECT_FALSE(result[0].contains(kSecValueData));

    query[kSecMatchLimit] = 2;
    query[kSecReturnAttributes] = false;
    query[kSecReturnData] = true;
    ASSERT_EQ(SecItemCopyMatching(query, &result), errSecSuccess);
    ASSERT_EQ(result.count(), 2u);
    EXPECT_EQ(result[1].dataValue().string(), "pw-keypwdlocal");

    query.erase(kSecAttrService);
    query[kSecMatchLimit] = kSecMatchLimitOne;
    ASSERT_EQ(SecItemCopyMatching(query, &result), errSecSuccess);
    EXPECT_EQ(result.dataValue().string(), "pw-13800000001");
}

TEST_F(SecItemTest, RefusedDictionaries) {
    const NSData data = NSData::dataWithString("x");
    struct Case {
        const char* name;
        NSDictionary attributes;
        OSStatus expected;
    };
    const Case adds[] = {
        {"no class", {{kSecAttrService, "svc"}}, errSecParam},
        {"class not a text", {{kSecClass, 7}}, errSecParam},
        {"internet password", {{kSecClass, kSecClassInternetPassword}}, errSecUnimplemented},
        {"certificate", {{kSecClass, kSecClassCertificate}}, errSecUnimplemented},
        {"key without type and class", {{kSecClass, kSecClassKey}}, errSecParam},
        {"unknown class", {{kSecClass, "nope"}}, errSecNoSuchClass},
        {"service as a number", {{kSecClass, kSecClassGenericPassword}, {kSecAttrService, 12}}, errSecParam},
        {"value as a text", {{kSecClass, kSecClassGenericPassword}, {kSecValueData, "x"}}, errSecParam},
        {"unknown key", {{kSecClass, kSecClassGenericPassword}, {"tomb", true}}, errSecParam},
        {"account not UTF-8", {{kSecClass, kSecClassGenericPassword}, {kSecAttrAccount, "\xff"}}, errSecParam},
        {"unknown accessibility", {{kSecClass, kSecClassGenericPassword}, {kSecAttrAccessible, "zz"}}, errSecParam},
        {"match limit on add", {{kSecClass, kSecClassGenericPassword}, {kSecMatchLimit, kSecMatchLimitAll}},
         errSecParam},
    };
    for (const auto& item : adds) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(SecItemAdd(item.attributes, nullptr), item.expected);
    }
    const NSDictionary query = {{kSecClass, kSecClassGenericPassword}, {kSecAttrAccount, "a"}};
    EXPECT_EQ(SecItemCopyMatching({{kSecClass, kSecClassGenericPassword}, {kSecValueData, data}}, nullptr),
              errSecParam);
    EXPECT_EQ(SecItemCopyMatching({{kSecClass, kSecClassGenericPassword}, {kSecMatchLimit, "some"}}, nullptr),
              errSecParam);
    EXPECT_EQ(SecItemUpdate(query, {{kSecClass, kSecClassGenericPassword}}), errSecParam);
    EXPECT_EQ(SecItemUpdate(query, {{kSecReturnData, true}}), errSecParam);
    EXPECT_EQ(SecItemUpdate(query, {}), errSecParam);
    EXPECT_EQ(SecItemDelete({{kSecClass, kSecClassGenericPassword}, {kSecReturnData, true}}), errSecParam);
    EXPECT_FALSE(std::filesystem::exists(NimbravaKeychainStorePath()));
}

TEST_F(SecItemTest, ItemsPersistEncryptedInPrivateFiles) {
    auto attributes = item("com.nimbrava.pro", "13812345678", secret);
    attributes[kSecAttrLabel] = "saved password";
    ASSERT_EQ(SecItemAdd(attributes, nullptr), errSecSuccess);
    NimbravaKeychainResetForTesting();
    EXPECT_EQ(password("com.nimbrava.pro", "13812345678"), secret);
    auto query = item("com.nimbrava.pro", "13812345678");
    query[kSecReturnAttributes] = true;
    PlistValue result;
    ASSERT_EQ(SecItemCopyMatching(query, &result), errSecSuccess);
    EXPECT_EQ(result[kSecAttrLabel].stringValue(), "saved password");
    EXPECT_EQ(result[kSecAttrCreationDate].dateValue(), NSDate::date());

    const std::string store = NimbravaKeychainStorePath();
    const std::string folder = std::filesystem::path(store).parent_path().string();
    EXPECT_EQ(store, home.path() + "/Library/Keychains/keychain.json");
    EXPECT_EQ(modeOf(store), 0600u);
    EXPECT_EQ(modeOf(folder + "/keychain.key"), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    const std::string bytes = NimbravaTest::readFile(store);
    ASSERT_FALSE(bytes.empty());
    for (const char* clear : {"s3cret", "czNjcmV0", "13812345678", "saved password"})
        EXPECT_EQ(bytes.find(clear), std::string::npos) << clear;
}

TEST_F(SecItemTest, AFailedWriteKeepsTheOldState) {
    ASSERT_EQ(SecItemAdd(item("svc", "a", "one"), nullptr), errSecSuccess);
    NimbravaSetAtomicWriteInterruption([](const std::string&) { return false; });
    EXPECT_EQ(SecItemAdd(item("svc", "b", "two"), nullptr), errSecIO);
    EXPECT_EQ(SecItemUpdate(item("svc", "a"), {{kSecValueData, NSData::dataWithString("changed")}}), errSecIO);
    EXPECT_EQ(SecItemDelete(item("svc", "a")), errSecIO);
    NimbravaSetAtomicWriteInterruption({});
    EXPECT_EQ(password("svc", "a"), "one");
    EXPECT_EQ(password("svc", "b"), notFound);
    NimbravaKeychainResetForTesting();
    EXPECT_EQ(password("svc", "a"), "one");
}

TEST_F(SecItemTest, TheStoreFollowsTheHome) {
    ASSERT_EQ(SecItemAdd(item("svc", "a", "first home"), nullptr), errSecSuccess);
    {
        NimbravaTest::ScopedTemporaryHome other;
        EXPECT_EQ(password("svc", "a"), notFound);
        ASSERT_EQ(SecItemAdd(item("svc", "a", "second home"), nullptr), errSecSuccess);
    }
    EXPECT_EQ(password("svc", "a"), "first home");
}

TEST_F(SecItemTest, UnreadableStoresAreMovedAsideAndReported) {
    using Damage = std::function<void(const std::string& store, const std::string& key)>;
    struct Case {
        const char* name;
        Damage damage;
        bool keyMovedToo;
    };
    const Case cases[] = {
        {"not JSON", [](const std::string& store, const std::string&) { NimbravaTest::writeFile(store, "{garbage"); },
         false},
        {"another format",
         [](const std::string& store, const std::string&) { NimbravaTest::writeFile(store, R"({"items":[]})"); },
         false},
        {"format of another type",
         [](const std::string& store, const std::string&) { NimbravaTest::writeFile(store, R"({"format":[1]})"); },
         false},
        {"ciphertext changed",
         [](const std::string& store, const std::string&) {
             auto bytes = NimbravaTest::readFile(store);
             auto at = bytes.find("\"ciphertext\": \"");
             ASSERT_NE(at, std::string::npos);
             at += 15;
             bytes[at] = bytes[at] == 'A' ? 'B' : 'A';
             NimbravaTest::writeFile(store, bytes);
         },
         false},
        {"key file missing", [](const std::string&, const std::string& key) { std::filesystem::remove(key); }, false},
        {"key file of another length",
         [](const std::string&, const std::string& key) { NimbravaTest::writeFile(key, "short"); }, true},
        {"another key", [](const std::string&, const std::string& key) {
             NimbravaTest::writeFile(key, std::string(32, 'k'));
         }, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        NimbravaTest::ScopedTemporaryHome caseHome;
        problems.clear();
        ASSERT_EQ(SecItemAdd(SecItemTest::item("svc", "a", secret), nullptr), errSecSuccess);
        const std::string store = NimbravaKeychainStorePath();
        const std::string folder = std::filesystem::path(store).parent_path().string();
        const std::string key = folder + "/keychain.key";
        item.damage(store, key);
        const std::string damaged = NimbravaTest::readFile(store);
        NimbravaKeychainResetForTesting();

        EXPECT_EQ(password("svc", "a"), notFound);
        ASSERT_EQ(problems.size(), item.keyMovedToo ? 2u : 1u);
        const std::string note = problems.back().localizedDescription();
        EXPECT_NE(note.find(store), std::string::npos) << note;
        EXPECT_EQ(note.find(secret), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(store));
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
                aside.push_back(entry.path().string());
        ASSERT_EQ(aside.size(), item.keyMovedToo ? 2u : 1u);
        for (const auto& path : aside) {
            if (path.find("keychain.json.corrupt-") != std::string::npos) {
                EXPECT_EQ(NimbravaTest::readFile(path), damaged);
            }
        }

        // The keychain carries on, empty, and its new store reads back.
        ASSERT_EQ(SecItemAdd(SecItemTest::item("svc", "b", "again"), nullptr), errSecSuccess);
        NimbravaKeychainResetForTesting();
        EXPECT_EQ(password("svc", "b"), "again");
        EXPECT_EQ(problems.size(), item.keyMovedToo ? 2u : 1u) << "reported once";
    }
}

TEST_F(SecItemTest, ASecondStoreMovedAsideTheSameSecondKeepsTheFirst) {
    for (int round = 0; round < 2; ++round) {
        NimbravaTest::writeFile(NimbravaKeychainStorePath(), "garbage " + std::to_string(round));
        NimbravaKeychainResetForTesting();
        EXPECT_EQ(password("svc", "a"), notFound);
    }
    EXPECT_EQ(problems.size(), 2u);
    size_t aside = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(NimbravaKeychainStorePath()).parent_path()))
        aside += entry.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_EQ(aside, 2u);
}

TEST_F(SecItemTest, ConcurrentWritersAllLand) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                auto name = std::to_string(t) + "-" + std::to_string(i);
                SecItemAdd(item("svc", name, "pw" + name), nullptr);
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(storedPasswordCount(), 40u);
    EXPECT_EQ(password("svc", "3-9"), "pw3-9");
}

// One part of the stored envelope, Base64-decoded, changed by a test and written back as valid JSON.
void changeEnvelope(const std::string& store, const std::function<void(nlohmann::json&)>& change) {
    auto envelope = nlohmann::json::parse(NimbravaTest::readFile(store));
    change(envelope);
    NimbravaTest::writeFile(store, envelope.dump(1));
}

void flipByte(nlohmann::json& envelope, const char* member, size_t index, unsigned char mask) {
    auto bytes = NSData::initWithBase64EncodedString(envelope[member].get<std::string>())->string();
    ASSERT_LT(index, bytes.size());
    bytes[index] = static_cast<char>(static_cast<unsigned char>(bytes[index]) ^ mask);
    envelope[member] = NSData::dataWithString(bytes).base64EncodedStringWithOptions();
}

TEST_F(SecItemTest, TheIntegrityCheckRefusesAChangedEnvelope) {
    // The sealed text begins {"items":[{"acct":"a": flipping the ciphertext there would turn the account
    // into "c" and leave valid JSON, so only the tag can tell.
    const size_t accountAt = std::string(R"({"items":[{"acct":")").size();
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"one bit of the tag", [](nlohmann::json& e) { flipByte(e, "tag", 5, 0x01); }, "does not decrypt"},
        {"the last byte of the tag", [](nlohmann::json& e) { flipByte(e, "tag", 15, 0x80); }, "does not decrypt"},
        {"one byte of the nonce", [](nlohmann::json& e) { flipByte(e, "nonce", 0, 0xff); }, "does not decrypt"},
        {"the account inside the ciphertext",
         [accountAt](nlohmann::json& e) { flipByte(e, "ciphertext", accountAt, 'a' ^ 'c'); }, "does not decrypt"},
        {"a later version", [](nlohmann::json& e) { e["version"] = 2; }, "unknown format or version"},
        {"the version as text", [](nlohmann::json& e) { e["version"] = "1"; }, "unknown format or version"},
        {"another format", [](nlohmann::json& e) { e["format"] = "OtherKeychain"; }, "unknown format or version"},
        {"a short tag", [](nlohmann::json& e) { e["tag"] = "AAAA"; }, "envelope is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NimbravaTest::ScopedTemporaryHome caseHome;
        problems.clear();
        ASSERT_EQ(SecItemAdd(item("svc", "a", secret), nullptr), errSecSuccess);
        changeEnvelope(NimbravaKeychainStorePath(), c.change);
        NimbravaKeychainResetForTesting();

        EXPECT_EQ(password("svc", "a"), notFound);
        EXPECT_EQ(password("svc", "c"), notFound);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].localizedDescription().find(c.reason), std::string::npos)
            << problems[0].localizedDescription();
    }
}

TEST_F(SecItemTest, AnUnreadableFileThatCannotBeMovedAsideIsNeverOverwritten) {
    struct Case {
        const char* name;
        bool damageKey;  // else the store
    };
    for (const Case& c : {Case{"store", false}, Case{"key", true}}) {
        SCOPED_TRACE(c.name);
        NimbravaTest::ScopedTemporaryHome caseHome;
        problems.clear();
        ASSERT_EQ(SecItemAdd(item("svc", "a", secret), nullptr), errSecSuccess);
        const std::string store = NimbravaKeychainStorePath();
        const std::string key = std::filesystem::path(store).replace_filename("keychain.key").string();
        const std::string damaged = c.damageKey ? key : store;
        NimbravaTest::writeFile(damaged, "garbage");
        const std::string storeBytes = NimbravaTest::readFile(store);
        NimbravaSetRenameFailure([damaged](const std::string& source) { return source == damaged ? EPERM : 0; });
        NimbravaKeychainResetForTesting();

        EXPECT_EQ(SecItemAdd(item("svc", "b", "two"), nullptr), errSecIO);
        EXPECT_EQ(SecItemDelete(item("svc", "a")), errSecIO);
        EXPECT_EQ(password("svc", "a"), "<" + std::to_string(errSecIO) + ">");
        EXPECT_EQ(NimbravaTest::readFile(damaged), "garbage");
        EXPECT_EQ(NimbravaTest::readFile(store), storeBytes);
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems[0].localizedDescription().find("could not be moved aside"), std::string::npos);

        // Once it can be moved, the keychain carries on.
        NimbravaSetRenameFailure({});
        EXPECT_EQ(SecItemAdd(item("svc", "b", "two"), nullptr), errSecSuccess);
        size_t kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(store).parent_path()))
            if (entry.path().string().rfind(damaged + ".corrupt-", 0) == 0)
                kept += NimbravaTest::readFile(entry.path().string()) == "garbage";
        EXPECT_EQ(kept, 1u);
    }
}

TEST_F(SecItemTest, AKeyFileThatWentAwayIsWrittenAgainWithTheNextChange) {
    ASSERT_EQ(SecItemAdd(item("svc", "a", "one"), nullptr), errSecSuccess);
    const std::string key = std::filesystem::path(NimbravaKeychainStorePath()).replace_filename("keychain.key");
    const std::string before = NimbravaTest::readFile(key);
    std::filesystem::remove(key);
    ASSERT_EQ(SecItemAdd(item("svc", "b", "two"), nullptr), errSecSuccess);
    EXPECT_EQ(NimbravaTest::readFile(key), before);
    EXPECT_EQ(modeOf(key), 0600u);

    NimbravaKeychainResetForTesting();  // the next launch
    EXPECT_EQ(password("svc", "a"), "one");
    EXPECT_EQ(password("svc", "b"), "two");
    EXPECT_TRUE(problems.empty());
}

TEST_F(SecItemTest, AStoreAnotherProcessMadeIsAdoptedWithItsKey) {
    EXPECT_EQ(password("svc", "mine"), notFound);  // this process has read the empty home
    auto codes = NimbravaTest::runInChildProcesses(1, [](int) {
        NimbravaKeychainResetForTesting();
        return SecItemAdd(item("svc", "theirs", "1"), nullptr) == errSecSuccess ? 0 : 1;
    });
    ASSERT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(password("svc", "theirs"), "1");
    ASSERT_EQ(SecItemAdd(item("svc", "mine", "2"), nullptr), errSecSuccess);

    NimbravaKeychainResetForTesting();
    EXPECT_EQ(password("svc", "theirs"), "1");
    EXPECT_EQ(password("svc", "mine"), "2");
    EXPECT_TRUE(problems.empty());
}

TEST_F(SecItemTest, TwoProcessesAddingAtOnceLoseNothing) {
    constexpr int perProcess = 20;
    auto codes = NimbravaTest::runInChildProcesses(2, [](int process) {
        NimbravaKeychainResetForTesting();
        for (int i = 0; i < perProcess; ++i) {
            auto name = std::to_string(process) + "-" + std::to_string(i);
            if (SecItemAdd(item("svc", name, "pw" + name), nullptr) != errSecSuccess) return 1;
        }
        return 0;
    });
    ASSERT_EQ(codes, (std::vector<int>{0, 0}));
    EXPECT_EQ(storedPasswordCount(), 2u * perProcess);
    EXPECT_EQ(password("svc", "0-19"), "pw0-19");
    EXPECT_EQ(password("svc", "1-0"), "pw1-0");
    EXPECT_TRUE(problems.empty());
}

}  // namespace
