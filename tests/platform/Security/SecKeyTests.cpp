/*
 * Exercises RSA keys in two ways: as keychain items, and as objects made straight from their
 * bytes. In the keychain tests a new pair goes in through SecItemAdd, comes back as a reference
 * from SecItemCopyMatching, and that reference drives the encrypt, decrypt and sign calls. The
 * same helper builds the attributes for adding and for querying, so an item and its query agree.
 * Keychain state lives outside the fixture, which therefore resets it around each test and points
 * it at a temporary home. The last two tests need neither, since they use fixed key bytes.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "Security/SecItem.h"
#include "RSATestKey.h"
#include "Security/SecKey.h"
#include "support/TestSupport.h"

namespace {

// A fresh RSA pair as the keychain keeps keys: PKCS#1 DER of each half.
struct KeyPair {
    NSData publicDER, privateDER;
};

// With a null output pointer the i2d calls allocate the buffer themselves and return its length,
// so each buffer is released with OPENSSL_free once its NSData has been made.
KeyPair makeKeyPair(unsigned bits) {
    EVP_PKEY* key = EVP_RSA_gen(bits);
    KeyPair pair;
    unsigned char* out = nullptr;
    int length = i2d_PublicKey(key, &out);
    pair.publicDER = NSData::dataWithBytes(out, NSUInteger(length));
    OPENSSL_free(out);
    // Back to null, or i2d_PrivateKey would write into the buffer just freed instead of allocating
    // its own.
    out = nullptr;
    length = i2d_PrivateKey(key, &out);
    pair.privateDER = NSData::dataWithBytes(out, NSUInteger(length));
    OPENSSL_free(out);
    EVP_PKEY_free(key);
    return pair;
}

// Returned by value, so callers turn it into an item by adding kSecValueData, or into a query by
// adding a kSecReturn flag. Tag, type and class together pick out one key.
NSDictionary keyItem(const std::string& tag, const char* keyClass) {
    return {{kSecClass, kSecClassKey},
            {kSecAttrKeyType, kSecAttrKeyTypeRSA},
            {kSecAttrApplicationTag, NSData::dataWithString(tag)},
            {kSecAttrKeyClass, keyClass}};
}

class SecKeyTest : public testing::Test {
protected:
    // The home member is constructed before SetUp and destroyed after TearDown, so both resets run
    // while the temporary home is in place.
    void SetUp() override { NimbravaKeychainResetForTesting(); }
    void TearDown() override { NimbravaKeychainResetForTesting(); }

    // Adds the key, then fetches it with a second dictionary that carries no key data. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value; a failed fetch
    // shows up as a null reference, which a caller has to test itself.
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
    // Encrypt, decrypt and raw sign share one signature, so one helper runs them all. The length
    // goes in as the buffer's capacity and comes back as the number of bytes written.
    static std::vector<uint8_t> apply(OSStatus (*operation)(const SecKeyRef&, SecPadding, const uint8_t*, size_t,
                                                            uint8_t*, size_t*),
                                      const SecKeyRef& key, SecPadding padding, const std::vector<uint8_t>& in,
                                      OSStatus expected = errSecSuccess) {
        std::vector<uint8_t> out(SecKeyGetBlockSize(key));
        size_t length = out.size();
        EXPECT_EQ(operation(key, padding, in.data(), in.size(), out.data(), &length), expected);
        // When a failure is expected the length is not relied on and the result is empty.
        out.resize(expected == errSecSuccess ? length : 0);
        return out;
    }

    NimbravaTest::ScopedTemporaryHome home;
    // 1024 bits make the 128-byte blocks the tests count on. Each test gets its own fixture object
    // and so its own pair.
    KeyPair pair = makeKeyPair(1024);
};

// Holds a zero byte on purpose: padding ends at the first zero after the filler, and later zeros
// must survive as part of the message.
const std::vector<uint8_t> message = {'h', 'e', 'l', 'l', 'o', 0, 1, 2};

TEST_F(SecKeyTest, PublicEncryptionOpensWithThePrivateKey) {
    auto publicKey = store("tag.pub", kSecAttrKeyClassPublic, pair.publicDER);
    auto privateKey = store("tag.priv", kSecAttrKeyClassPrivate, pair.privateDER);
    ASSERT_TRUE(publicKey && privateKey);
    // 1024 / 8 = 128; a null key has block size 0.
    EXPECT_EQ(SecKeyGetBlockSize(publicKey), 128u);
    EXPECT_EQ(SecKeyGetBlockSize(nullptr), 0u);

    auto cipher = apply(SecKeyEncrypt, publicKey, kSecPaddingPKCS1, message);
    EXPECT_EQ(cipher.size(), 128u);
    EXPECT_EQ(apply(SecKeyDecrypt, privateKey, kSecPaddingPKCS1, cipher), message);
    // Without padding removal: the block type 2 block, its leading zero dropped.
    auto raw = apply(SecKeyDecrypt, privateKey, kSecPaddingNone, cipher);
    // The full block is 0, 2, then 117 nonzero filler bytes, 0 and the 8 message bytes: 128 in
    // all, 127 without the leading zero.
    ASSERT_EQ(raw.size(), 127u);
    EXPECT_EQ(raw[0], 2);
    EXPECT_TRUE(std::equal(message.begin(), message.end(), raw.end() - long(message.size())));

    // The 11 bytes are the 0 and 2 in front, at least eight of filler, and the closing zero, so
    // 117 is the longest message that fits.
    apply(SecKeyEncrypt, publicKey, kSecPaddingPKCS1, std::vector<uint8_t>(118), errSecParam);  // over 128 - 11
    // A 1024-bit modulus has its top bit set, so a block of sevens is below it and is refused
    // neither for size nor for range. What it decrypts to practically never starts with 0, 2,
    // hence a decode error and not a parameter error.
    apply(SecKeyDecrypt, privateKey, kSecPaddingPKCS1, std::vector<uint8_t>(128, 7), errSecDecode);
}

TEST_F(SecKeyTest, RawSignaturesRecoverWithThePublicKey) {
    auto publicKey = store("tag.pub", kSecAttrKeyClassPublic, pair.publicDER);
    auto privateKey = store("tag.priv", kSecAttrKeyClassPrivate, pair.privateDER);
    // No digest is involved: the message itself is padded and signed, which is why the public key
    // can give it back below.
    auto signature = apply(SecKeyRawSign, privateKey, kSecPaddingPKCS1, message);
    EXPECT_EQ(signature.size(), 128u);
    EXPECT_EQ(apply(SecKeyDecrypt, publicKey, kSecPaddingPKCS1, signature), message);
    auto raw = apply(SecKeyDecrypt, publicKey, kSecPaddingNone, signature);
    ASSERT_EQ(raw.size(), 127u);
    // Signatures use block type 1, whose filler is all 0xff, where encryption uses type 2 with
    // random nonzero filler.
    EXPECT_EQ(raw[0], 1);
    EXPECT_EQ(raw[1], 0xff);

    // Signing takes the private half; a public key is a parameter error.
    apply(SecKeyRawSign, publicKey, kSecPaddingPKCS1, message, errSecParam);
    // Ten bytes cannot hold a 128-byte signature, so the call must refuse and not write a part of
    // it.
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
    // Same tag, type and class as the item just added, hence a duplicate.
    EXPECT_EQ(SecItemAdd(attributes, nullptr), errSecDuplicateItem);
    auto privateAttributes = keyItem("RSAUtil_PubKey", kSecAttrKeyClassPrivate);  // same tag, other class
    privateAttributes[kSecValueData] = pair.privateDER;
    EXPECT_EQ(SecItemAdd(privateAttributes, nullptr), errSecSuccess);
    // A password beside the keys, to show at the end that deleting keys leaves it alone.
    ASSERT_EQ(SecItemAdd({{kSecClass, kSecClassGenericPassword},
                          {kSecAttrService, "svc"},
                          {kSecValueData, NSData::dataWithString("pw")}},
                         nullptr),
              errSecSuccess);

    PlistValue found;
    auto query = keyItem("RSAUtil_PubKey", kSecAttrKeyClassPublic);
    // With attributes and data both asked for, the result is a dictionary that holds the data
    // under kSecValueData. The password query below asks for data alone and gets the bare data.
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
    // The key is still found after this, so a reset does not erase stored items; the lookup below
    // has to read them again.
    NimbravaKeychainResetForTesting();
    auto query = keyItem("tag.priv", kSecAttrKeyClassPrivate);
    query[kSecReturnRef] = true;
    SecKeyRef key;
    ASSERT_EQ(SecItemCopyMatching(query, &key), errSecSuccess);
    EXPECT_EQ(SecKeyGetBlockSize(key), 128u);
    const std::string file = NimbravaTest::readFile(NimbravaKeychainStorePath());
    // The first 40 bytes run past the DER headers into the random modulus, so a match could not be
    // chance. The next check looks for the same start as base64, where 40 characters stand for 30
    // bytes, in case the store is a text format.
    EXPECT_EQ(file.find(pair.privateDER.string().substr(0, 40)), std::string::npos);
    EXPECT_EQ(file.find(NSData(pair.privateDER).base64EncodedStringWithOptions().substr(0, 40)), std::string::npos);
}

TEST_F(SecKeyTest, AnUpdateMustLeaveAKeyThatLoads) {
    store("t", kSecAttrKeyClassPublic, pair.publicDER);
    // Data that is no key is refused and the item stays, as the next update still finds it under
    // the same tag.
    EXPECT_EQ(SecItemUpdate(keyItem("t", kSecAttrKeyClassPublic), {{kSecValueData, NSData::dataWithString("junk")}}),
              errSecDecode);
    auto bigger = makeKeyPair(2048);
    EXPECT_EQ(SecItemUpdate(keyItem("t", kSecAttrKeyClassPublic), {{kSecValueData, bigger.publicDER}}), errSecSuccess);
    auto query = keyItem("t", kSecAttrKeyClassPublic);
    query[kSecReturnRef] = true;
    SecKeyRef key;
    ASSERT_EQ(SecItemCopyMatching(query, &key), errSecSuccess);
    // 2048 / 8 = 256, so the reference comes from the new data and not from the 1024-bit key
    // stored first.
    EXPECT_EQ(SecKeyGetBlockSize(key), 256u);
}

TEST_F(SecKeyTest, RefusedKeyRequests) {
    struct Case {
        const char* name;
        NSDictionary attributes;
        OSStatus expected;
    };
    // Takes the dictionary by value, so the data is added to a copy.
    auto withData = [](NSDictionary attributes, const NSData& data) {
        attributes[kSecValueData] = data;
        return attributes;
    };
    // Each of these adds must fail without storing anything: the store call after the loop uses
    // tag "t" again and would otherwise meet a duplicate.
    const Case adds[] = {
        {"not a key", withData(keyItem("t", kSecAttrKeyClassPublic), NSData::dataWithString("junk")), errSecDecode},
        {"private data as public", withData(keyItem("t", kSecAttrKeyClassPublic), pair.privateDER), errSecDecode},
        {"no data", keyItem("t", kSecAttrKeyClassPrivate), errSecDecode},
        {"symmetric", withData({{kSecClass, kSecClassKey}, {kSecAttrKeyType, kSecAttrKeyTypeRSA},
                                {kSecAttrKeyClass, kSecAttrKeyClassSymmetric}}, pair.publicDER), errSecUnimplemented},
        {"other type", withData({{kSecClass, kSecClassKey}, {kSecAttrKeyType, "73"},
                                 {kSecAttrKeyClass, kSecAttrKeyClassPublic}}, pair.publicDER), errSecUnimplemented},
        {"service on a key", withData([&] {
             // Built in a lambda called on the spot, because the extra attribute has to be set
             // inside the table's initialiser.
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
    // The result may go to a PlistValue or to a SecKeyRef, and the return flags have to suit the
    // one passed.
    PlistValue value;
    EXPECT_EQ(SecItemCopyMatching(query, &value), errSecParam);  // a reference is no property-list value
    SecKeyRef key;
    // Data cannot be delivered through a key reference, so asking for both is refused.
    auto asksData = query;
    asksData[kSecReturnData] = true;
    EXPECT_EQ(SecItemCopyMatching(asksData, &key), errSecParam);
    EXPECT_EQ(SecItemCopyMatching(keyItem("t", kSecAttrKeyClassPublic), &key), errSecParam);  // no kSecReturnRef
    auto missing = keyItem("other", kSecAttrKeyClassPublic);
    missing[kSecReturnRef] = true;
    EXPECT_EQ(SecItemCopyMatching(missing, &key), errSecItemNotFound);
    // None of the refused or failed lookups above may have set the reference.
    EXPECT_EQ(key, nullptr);
}

// Passes no error object, so a failure shows only as a null key, which the callers assert on
// first.
SecKeyRef fixedKey(bool isPrivate) {
    auto bytes = RSATest::der(isPrivate);
    return SecKeyCreateWithData(NSData(std::move(bytes)), {{kSecAttrKeyType, kSecAttrKeyTypeRSA},
                                                           {kSecAttrKeyClass, isPrivate ? kSecAttrKeyClassPrivate
                                                                                        : kSecAttrKeyClassPublic}});
}

TEST(SecKey, KeysMadeFromTheirBytesWorkWithoutTheKeychain) {
    auto publicKey = fixedKey(false), privateKey = fixedKey(true);
    ASSERT_TRUE(publicKey && privateKey);
    EXPECT_EQ(SecKeyGetBlockSize(publicKey), RSATest::blockSize);
    std::vector<uint8_t> cipher(RSATest::blockSize), plain(RSATest::blockSize);
    size_t cipherLength = cipher.size(), plainLength = plain.size();
    ASSERT_EQ(SecKeyEncrypt(publicKey, kSecPaddingPKCS1, message.data(), message.size(), cipher.data(), &cipherLength),
              errSecSuccess);
    // Each length starts as its buffer's capacity; the one written by encryption is the input size
    // here, and the plaintext is cut to the one written by decryption.
    ASSERT_EQ(SecKeyDecrypt(privateKey, kSecPaddingPKCS1, cipher.data(), cipherLength, plain.data(), &plainLength),
              errSecSuccess);
    EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + long(plainLength)), message);

    // A symmetric class is a parameter error here, while SecItemAdd answers errSecUnimplemented
    // for it. Bytes that do not parse as the stated half, empty ones included, are decode errors.
    struct Case {
        const char* name;
        NSData bytes;
        NSDictionary attributes;
        OSStatus expected;
    } refused[] = {
        {"no type", NSData(RSATest::der(false)), {{kSecAttrKeyClass, kSecAttrKeyClassPublic}}, errSecParam},
        {"symmetric", NSData(RSATest::der(false)),
         {{kSecAttrKeyType, kSecAttrKeyTypeRSA}, {kSecAttrKeyClass, kSecAttrKeyClassSymmetric}}, errSecParam},
        {"private bytes as public", NSData(RSATest::der(true)),
         {{kSecAttrKeyType, kSecAttrKeyTypeRSA}, {kSecAttrKeyClass, kSecAttrKeyClassPublic}}, errSecDecode},
        {"junk", NSData::dataWithString("junk"),
         {{kSecAttrKeyType, kSecAttrKeyTypeRSA}, {kSecAttrKeyClass, kSecAttrKeyClassPrivate}}, errSecDecode},
        {"nothing", NSData(), {{kSecAttrKeyType, kSecAttrKeyTypeRSA}, {kSecAttrKeyClass, kSecAttrKeyClassPrivate}},
         errSecDecode},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // New for each case, so a code left by an earlier one cannot satisfy the checks.
        NSError error;
        EXPECT_EQ(SecKeyCreateWithData(c.bytes, c.attributes, &error), nullptr);
        EXPECT_EQ(error.domain, NSOSStatusErrorDomain);
        EXPECT_EQ(error.code, c.expected);
    }
}

// Fixed blocks with chosen padding, sealed by the bare RSA operation: only right padding of the right type opens.
TEST(SecKey, PKCS1DecryptionRefusesWrongPadding) {
    auto publicKey = fixedKey(false), privateKey = fixedKey(true);
    ASSERT_TRUE(publicKey && privateKey);
    for (const auto& c : RSATest::paddingCases()) {
        SCOPED_TRACE(c.name);
        auto sealed = RSATest::seal(c);
        ASSERT_EQ(sealed.size(), RSATest::blockSize);
        std::vector<uint8_t> out(RSATest::blockSize);
        size_t length = out.size();
        // Each case says which half opens it, so blocks are tried against the private and the
        // public key by the same loop.
        OSStatus status = SecKeyDecrypt(c.forPrivateKey ? privateKey : publicKey, kSecPaddingPKCS1, sealed.data(),
                                        sealed.size(), out.data(), &length);
        // Wrong padding must be a decode error. The assertion also stops the test before the
        // length of a failed call is used.
        ASSERT_EQ(status, c.accepted ? errSecSuccess : errSecDecode);
        if (c.accepted) {
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + long(length)), c.block.message);
        }
    }
}

}  // namespace
