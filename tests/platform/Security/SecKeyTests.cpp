#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "Security/SecItem.h"
#include "Security/SecKey.h"
#include "support/TestSupport.h"

namespace {

// A fresh RSA pair as the keychain keeps keys: PKCS#1 DER of each half.
struct KeyPair {
    NSData publicDER, privateDER;
};

KeyPair makeKeyPair(unsigned bits) {
    EVP_PKEY* key = EVP_RSA_gen(bits);
    KeyPair pair;
    unsigned char* out = nullptr;
    int length = i2d_PublicKey(key, &out);
    pair.publicDER = NSData::dataWithBytes(out, NSUInteger(length));
    OPENSSL_free(out);
    out = nullptr;
    length = i2d_PrivateKey(key, &out);
    pair.privateDER = NSData::dataWithBytes(out, NSUInteger(length));
    OPENSSL_free(out);
    EVP_PKEY_free(key);
    return pair;
}

NSDictionary keyItem(const std::string& tag, const char* keyClass) {
    return {{kSecClass, kSecClassKey},
            {kSecAttrKeyType, kSecAttrKeyTypeRSA},
            {kSecAttrApplicationTag, NSData::dataWithString(tag)},
            {kSecAttrKeyClass, keyClass}};
}

class SecKeyTest : public testing::Test {
protected:
    void SetUp() override { NimbravaKeychainResetForTesting(); }
    void TearDown() override { NimbravaKeychainResetForTesting(); }

    SecKeyRef store(const std::string& tag, const char* keyClass, const NSData& der) {
        auto attributes = keyItem(tag, keyClass);
        attributes[kSecValueData] = der;
        EXPECT_EQ(SecItemAdd(attributes, nullptr), errSecSuccess);
        auto query = keyItem(tag, keyClass);
        query[kSecReturnRef] = true;
        SecKeyRef key;
        EXPECT_EQ(SecItemCopyMatching(query, &key), errSecSuccess);
        return key;
    }
    static std::vector<uint8_t> apply(OSStatus (*operation)(const SecKeyRef&, SecPadding, const uint8_t*, size_t,
                                                            uint8_t*, size_t*),
                                      const SecKeyRef& key, SecPadding padding, const std::vector<uint8_t>& in,
                                      OSStatus expected = errSecSuccess) {
        std::vector<uint8_t> out(SecKeyGetBlockSize(key));
        size_t length = out.size();
        EXPECT_EQ(operation(key, padding, in.data(), in.size(), out.data(), &length), expected);
        out.resize(expected == errSecSuccess ? length : 0);
        return out;
    }

    NimbravaTest::ScopedTemporaryHome home;
    KeyPair pair = makeKeyPair(1024);
};

const std::vector<uint8_t> message = {'h', 'e', 'l', 'l', 'o', 0, 1, 2};

TEST_F(SecKeyTest, PublicEncryptionOpensWithThePrivateKey) {
    auto publicKey = store("tag.pub", kSecAttrKeyClassPublic, pair.publicDER);
    auto privateKey = store("tag.priv", kSecAttrKeyClassPrivate, pair.privateDER);
    ASSERT_TRUE(publicKey && privateKey);
    EXPECT_EQ(SecKeyGetBlockSize(publicKey), 128u);
    EXPECT_EQ(SecKeyGetBlockSize(nullptr), 0u);

    auto cipher = apply(SecKeyEncrypt, publicKey, kSecPaddingPKCS1, message);
    EXPECT_EQ(cipher.size(), 128u);
    EXPECT_EQ(apply(SecKeyDecrypt, privateKey, kSecPaddingPKCS1, cipher), message);
    // Without padding removal: the block type 2 block, its leading zero dropped.
    auto raw = apply(SecKeyDecrypt, privateKey, kSecPaddingNone, cipher);
    ASSERT_EQ(raw.size(), 127u);
    EXPECT_EQ(raw[0], 2);
    EXPECT_TRUE(std::equal(message.begin(), message.end(), raw.end() - long(message.size())));

    apply(SecKeyEncrypt, publicKey, kSecPaddingPKCS1, std::vector<uint8_t>(118), errSecParam);  // over 128 - 11
    apply(SecKeyDecrypt, privateKey, kSecPaddingPKCS1, std::vector<uint8_t>(128, 7), errSecDecode);
}

TEST_F(SecKeyTest, RawSignaturesRecoverWithThePublicKey) {
    auto publicKey = store("tag.pub", kSecAttrKeyClassPublic, pair.publicDER);
    auto privateKey = store("tag.priv", kSecAttrKeyClassPrivate, pair.privateDER);
    auto signature = apply(SecKeyRawSign, privateKey, kSecPaddingPKCS1, message);
    EXPECT_EQ(signature.size(), 128u);
    EXPECT_EQ(apply(SecKeyDecrypt, publicKey, kSecPaddingPKCS1, signature), message);
    auto raw = apply(SecKeyDecrypt, publicKey, kSecPaddingNone, signature);
    ASSERT_EQ(raw.size(), 127u);
    EXPECT_EQ(raw[0], 1);
    EXPECT_EQ(raw[1], 0xff);

    apply(SecKeyRawSign, publicKey, kSecPaddingPKCS1, message, errSecParam);
    std::vector<uint8_t> small(10);
    size_t length = small.size();
    EXPECT_EQ(SecKeyRawSign(privateKey, kSecPaddingPKCS1, message.data(), message.size(), small.data(), &length),
              errSecParam);
    EXPECT_EQ(SecKeyEncrypt(nullptr, kSecPaddingPKCS1, message.data(), message.size(), small.data(), &length),
              errSecParam);
}

TEST_F(SecKeyTest, KeyItemsAreNamedByTagTypeAndClassAndKeptApartFromPasswords) {
    auto attributes = keyItem("RSAUtil_PubKey", kSecAttrKeyClassPublic);
    attributes[kSecValueData] = pair.publicDER;
    ASSERT_EQ(SecItemAdd(attributes, nullptr), errSecSuccess);
    EXPECT_EQ(SecItemAdd(attributes, nullptr), errSecDuplicateItem);
    auto privateAttributes = keyItem("RSAUtil_PubKey", kSecAttrKeyClassPrivate);  // same tag, other class
    privateAttributes[kSecValueData] = pair.privateDER;
    EXPECT_EQ(SecItemAdd(privateAttributes, nullptr), errSecSuccess);
    ASSERT_EQ(SecItemAdd({{kSecClass, kSecClassGenericPassword},
                          {kSecAttrService, "svc"},
                          {kSecValueData, NSData::dataWithString("pw")}},
                         nullptr),
              errSecSuccess);

    PlistValue found;
    auto query = keyItem("RSAUtil_PubKey", kSecAttrKeyClassPublic);
    query[kSecReturnAttributes] = true;
    query[kSecReturnData] = true;
    ASSERT_EQ(SecItemCopyMatching(query, &found), errSecSuccess);
    EXPECT_EQ(found[kSecValueData].dataValue(), pair.publicDER);
    EXPECT_EQ(found[kSecAttrApplicationTag].dataValue(), NSData::dataWithString("RSAUtil_PubKey"));
    EXPECT_EQ(found[kSecClass].stringValue(), kSecClassKey);

    // The tag given as text is the same tag.
    NSDictionary byText = {{kSecClass, kSecClassKey}, {kSecAttrApplicationTag, "RSAUtil_PubKey"}};
    EXPECT_EQ(SecItemDelete(byText), errSecSuccess);  // both classes
    EXPECT_EQ(SecItemDelete(byText), errSecItemNotFound);
    PlistValue password;
    EXPECT_EQ(SecItemCopyMatching({{kSecClass, kSecClassGenericPassword}, {kSecReturnData, true}}, &password),
              errSecSuccess);
    EXPECT_EQ(password.dataValue().string(), "pw");
}

TEST_F(SecKeyTest, KeysSurviveAReloadAndAreNotInTheStoreInTheClear) {
    store("tag.priv", kSecAttrKeyClassPrivate, pair.privateDER);
    NimbravaKeychainResetForTesting();
    auto query = keyItem("tag.priv", kSecAttrKeyClassPrivate);
    query[kSecReturnRef] = true;
    SecKeyRef key;
    ASSERT_EQ(SecItemCopyMatching(query, &key), errSecSuccess);
    EXPECT_EQ(SecKeyGetBlockSize(key), 128u);
    const std::string file = NimbravaTest::readFile(NimbravaKeychainStorePath());
    EXPECT_EQ(file.find(pair.privateDER.string().substr(0, 40)), std::string::npos);
    EXPECT_EQ(file.find(NSData(pair.privateDER).base64EncodedStringWithOptions().substr(0, 40)), std::string::npos);
}

TEST_F(SecKeyTest, AnUpdateMustLeaveAKeyThatLoads) {
    store("t", kSecAttrKeyClassPublic, pair.publicDER);
    EXPECT_EQ(SecItemUpdate(keyItem("t", kSecAttrKeyClassPublic), {{kSecValueData, NSData::dataWithString("junk")}}),
              errSecDecode);
    auto bigger = makeKeyPair(2048);
    EXPECT_EQ(SecItemUpdate(keyItem("t", kSecAttrKeyClassPublic), {{kSecValueData, bigger.publicDER}}), errSecSuccess);
    auto query = keyItem("t", kSecAttrKeyClassPublic);
    query[kSecReturnRef] = true;
    SecKeyRef key;
    ASSERT_EQ(SecItemCopyMatching(query, &key), errSecSuccess);
    EXPECT_EQ(SecKeyGetBlockSize(key), 256u);
}

TEST_F(SecKeyTest, RefusedKeyRequests) {
    struct Case {
        const char* name;
        NSDictionary attributes;
        OSStatus expected;
    };
    auto withData = [](NSDictionary attributes, const NSData& data) {
        attributes[kSecValueData] = data;
        return attributes;
    };
    const Case adds[] = {
        {"not a key", withData(keyItem("t", kSecAttrKeyClassPublic), NSData::dataWithString("junk")), errSecDecode},
        {"private data as public", withData(keyItem("t", kSecAttrKeyClassPublic), pair.privateDER), errSecDecode},
        {"no data", keyItem("t", kSecAttrKeyClassPrivate), errSecDecode},
        {"symmetric", withData({{kSecClass, kSecClassKey}, {kSecAttrKeyType, kSecAttrKeyTypeRSA},
                                {kSecAttrKeyClass, kSecAttrKeyClassSymmetric}}, pair.publicDER), errSecUnimplemented},
        {"other type", withData({{kSecClass, kSecClassKey}, {kSecAttrKeyType, "73"},
                                 {kSecAttrKeyClass, kSecAttrKeyClassPublic}}, pair.publicDER), errSecUnimplemented},
        {"service on a key", withData([&] {
             auto item = keyItem("t", kSecAttrKeyClassPublic);
             item[kSecAttrService] = "svc";
             return item;
         }(), pair.publicDER), errSecParam},
        {"tag on a password", {{kSecClass, kSecClassGenericPassword}, {kSecAttrApplicationTag, "t"}}, errSecParam},
    };
    for (const auto& c : adds) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SecItemAdd(c.attributes, nullptr), c.expected);
    }
    store("t", kSecAttrKeyClassPublic, pair.publicDER);
    auto query = keyItem("t", kSecAttrKeyClassPublic);
    query[kSecReturnRef] = true;
    PlistValue value;
    EXPECT_EQ(SecItemCopyMatching(query, &value), errSecParam);  // a reference is no property-list value
    SecKeyRef key;
    auto asksData = query;
    asksData[kSecReturnData] = true;
    EXPECT_EQ(SecItemCopyMatching(asksData, &key), errSecParam);
    EXPECT_EQ(SecItemCopyMatching(keyItem("t", kSecAttrKeyClassPublic), &key), errSecParam);  // no kSecReturnRef
    auto missing = keyItem("other", kSecAttrKeyClassPublic);
    missing[kSecReturnRef] = true;
    EXPECT_EQ(SecItemCopyMatching(missing, &key), errSecItemNotFound);
    EXPECT_EQ(key, nullptr);
}

}  // namespace
