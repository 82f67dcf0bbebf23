#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "Security/SecItem.h"
#include "platform/Security/RSATestKey.h"
#include "common/tools/SARSA.h"
#include "support/TestSupport.h"

namespace {

// An RSA pair in the forms a server hands out: PEM of the public key (SubjectPublicKeyInfo), of the
// private key as PKCS#1 and as PKCS#8, and the DER of each.
struct PemPair {
    std::string publicPEM, pkcs1PEM, pkcs8PEM;
    NSData spkiDER, publicPKCS1DER, pkcs8DER, privatePKCS1DER;
};

std::string drain(BIO* bio) {
    char* bytes = nullptr;
    long length = BIO_get_mem_data(bio, &bytes);
    std::string text(bytes, size_t(length));
    BIO_free(bio);
    return text;
}

template <class Encode> NSData der(Encode encode) {
    unsigned char* out = nullptr;
    int length = encode(&out);
    NSData data = NSData::dataWithBytes(out, NSUInteger(length));
    OPENSSL_free(out);
    return data;
}

PemPair makePair(unsigned bits) {
    EVP_PKEY* key = EVP_RSA_gen(bits);
    PemPair pair;
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    pair.publicPEM = drain(bio);
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    pair.pkcs1PEM = drain(bio);
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    pair.pkcs8PEM = drain(bio);
    pair.spkiDER = der([&](unsigned char** out) { return i2d_PUBKEY(key, out); });
    pair.publicPKCS1DER = der([&](unsigned char** out) { return i2d_PublicKey(key, out); });
    pair.privatePKCS1DER = der([&](unsigned char** out) { return i2d_PrivateKey(key, out); });
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
    pair.pkcs8DER = der([&](unsigned char** out) { return i2d_PKCS8_PRIV_KEY_INFO(info, out); });
    PKCS8_PRIV_KEY_INFO_free(info);
    EVP_PKEY_free(key);
    return pair;
}

class SARSATest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        pair = new PemPair(makePair(1024));
        other = new PemPair(makePair(1024));
    }
    static void TearDownTestSuite() {
        delete pair;
        delete other;
    }
    void SetUp() override { NimbravaKeychainResetForTesting(); }
    void TearDown() override { NimbravaKeychainResetForTesting(); }

    NimbravaTest::ScopedTemporaryHome home;
    static PemPair* pair;
    static PemPair* other;
};

PemPair* SARSATest::pair = nullptr;
PemPair* SARSATest::other = nullptr;

TEST_F(SARSATest, TextsRoundTripBothWaysWithEitherPrivateKeyForm) {
    const std::string shortText = "device password 1234";
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "第" + std::to_string(i) + "段 chunked; ";  // several 117-byte chunks
    for (const auto* privatePEM : {&pair->pkcs1PEM, &pair->pkcs8PEM}) {
        SCOPED_TRACE(privatePEM == &pair->pkcs1PEM ? "PKCS#1" : "PKCS#8");
        for (const auto& text : {shortText, longText}) {
            auto sealed = SARSA::encryptStringPublicKey(text, pair->publicPEM);
            ASSERT_TRUE(sealed);
            const size_t chunks = (text.size() + 116) / 117;
            EXPECT_EQ(NSData::initWithBase64EncodedString(*sealed)->length(), chunks * 128);
            EXPECT_EQ(SARSA::decryptStringPrivateKey(*sealed, *privatePEM), text);

            auto signed_ = SARSA::encryptStringPrivateKey(text, *privatePEM);
            ASSERT_TRUE(signed_);
            EXPECT_EQ(SARSA::decryptStringPublicKey(*signed_, pair->publicPEM), text);
        }
    }
}

TEST_F(SARSATest, BinaryDataKeepsItsZeroBytes) {
    NSData data;
    for (int i = 0; i < 300; ++i) data.mutableVector().push_back(uint8_t(i % 7 == 0 ? 0 : i));
    auto sealed = SARSA::encryptDataPublicKey(data, pair->publicPEM);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(SARSA::decryptDataPrivateKey(*sealed, pair->pkcs8PEM), data);
}

TEST_F(SARSATest, TheWrongKeyMissingInputAndBadKeysGiveNothing) {
    auto sealed = SARSA::encryptStringPublicKey("secret", pair->publicPEM);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(SARSA::decryptStringPrivateKey(*sealed, other->pkcs8PEM), std::nullopt);
    EXPECT_EQ(SARSA::decryptStringPublicKey(*sealed, pair->publicPEM), std::nullopt);  // not a signature
    EXPECT_EQ(SARSA::encryptStringPublicKey("x", ""), std::nullopt);
    EXPECT_EQ(SARSA::encryptDataPublicKey(NSData(), pair->publicPEM), std::nullopt);
    EXPECT_EQ(SARSA::decryptDataPrivateKey(NSData::dataWithString("short"), pair->pkcs8PEM), std::nullopt);
    EXPECT_EQ(SARSA::encryptStringPublicKey("x", "-----BEGIN PUBLIC KEY-----\nbm90IGEga2V5\n-----END PUBLIC KEY-----"),
              std::nullopt);
    EXPECT_EQ(SARSA::encryptStringPublicKey("x", pair->pkcs8PEM), std::nullopt);  // a private key as public
    EXPECT_EQ(SARSA::addPrivateKey("-----BEGIN RSA PRIVATE KEY-----\nAAAA\n-----END RSA PRIVATE KEY-----"), nullptr);
    EXPECT_EQ(SARSA::encryptData(NSData::dataWithString("x"), nullptr, false), std::nullopt);
    EXPECT_EQ(SARSA::decryptData(NSData::dataWithString("x"), nullptr), std::nullopt);
}

TEST_F(SARSATest, PemBodiesReadWithAnyLineEndsAndNoKeyIsStored) {
    std::string crlf;
    for (char c : pair->publicPEM) crlf += c == '\n' ? std::string("\r\n\t ") : std::string(1, c);
    auto first = SARSA::addPublicKey(crlf);
    ASSERT_TRUE(first);
    EXPECT_EQ(SecKeyGetBlockSize(first), 128u);
    // The bare Base64 without markers reads too.
    std::string bare = pair->publicPEM.substr(pair->publicPEM.find('\n') + 1);
    bare = bare.substr(0, bare.find("-----END"));
    EXPECT_TRUE(SARSA::addPublicKey(bare));
    EXPECT_TRUE(SARSA::addPrivateKey(pair->pkcs8PEM));

    PlistValue stored;
    NSDictionary query = {{kSecClass, kSecClassKey}, {kSecReturnData, true}, {kSecMatchLimit, kSecMatchLimitAll}};
    EXPECT_EQ(SecItemCopyMatching(query, &stored), errSecItemNotFound);
}

// Each thread seals and opens with its own pair at the same time; neither ever holds the other's key.
TEST_F(SARSATest, ThreadsWithDifferentKeysKeepTheirOwn) {
    const PemPair* pairs[] = {pair, other};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (const PemPair* mine : pairs)
        threads.emplace_back([&, mine] {
            for (int i = 0; i < 25; ++i) {
                const std::string text = "message " + std::to_string(i);
                auto sealed = SARSA::encryptStringPublicKey(text, mine->publicPEM);
                if (!sealed || SARSA::decryptStringPrivateKey(*sealed, mine->pkcs1PEM) != text) ++wrong;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

// Fixed blocks with chosen padding bytes, made with the bare RSA operation: wrong padding gives nothing.
TEST_F(SARSATest, BlocksWithWrongPaddingGiveNothing) {
    for (const auto& c : RSATest::paddingCases()) {
        SCOPED_TRACE(c.name);
        NSData sealed(RSATest::seal(c));
        ASSERT_EQ(sealed.length(), RSATest::blockSize);
        auto opened = c.forPrivateKey ? SARSA::decryptDataPrivateKey(sealed, RSATest::privatePEM)
                                      : SARSA::decryptDataPublicKey(sealed, RSATest::publicPEM);
        if (c.accepted)
            EXPECT_EQ(opened, NSData(c.block.message));
        else
            EXPECT_EQ(opened, std::nullopt);
    }
}

NSData bytesOf(std::initializer_list<int> values) {
    NSData data;
    for (int value : values) data.mutableVector().push_back(uint8_t(value));
    return data;
}

NSData concat(NSData a, const NSData& b) {
    a.appendData(b);
    return a;
}

TEST_F(SARSATest, PublicKeyHeaderStripping) {
    EXPECT_EQ(SARSA::stripPublicKeyHeader(pair->spkiDER), pair->publicPKCS1DER);
    const NSData oid = bytesOf({0x30, 0x0d, 0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01, 0x05, 0x00});
    struct Case {
        const char* name;
        NSData der;
        std::optional<NSData> stripped;
    } cases[] = {
        {"empty", NSData(), std::nullopt},
        {"not a sequence", bytesOf({0x31, 0x05}), std::nullopt},
        {"sequence only", bytesOf({0x30}), std::nullopt},
        {"long length running off", bytesOf({0x30, 0x84, 0x01}), std::nullopt},
        {"algorithm cut short", concat(bytesOf({0x30, 0x10}), oid.subdataWithRange(0, 9)), std::nullopt},
        {"another algorithm", concat(bytesOf({0x30, 0x10}), bytesOf({0x30, 0x0d, 0x06, 0x09, 0x2a, 0x86, 0x48, 0x86,
                                                                     0xf7, 0x0d, 0x01, 0x01, 0x05, 0x05, 0x00})),
         std::nullopt},
        {"no bit string", concat(concat(bytesOf({0x30, 0x14}), oid), bytesOf({0x04, 0x02, 0x00, 0x01})), std::nullopt},
        {"no length after the tag", concat(concat(bytesOf({0x30, 0x14}), oid), bytesOf({0x03})), std::nullopt},
        {"unused bits", concat(concat(bytesOf({0x30, 0x14}), oid), bytesOf({0x03, 0x02, 0x01, 0xaa})), std::nullopt},
        {"no unused-bits byte", concat(concat(bytesOf({0x30, 0x14}), oid), bytesOf({0x03, 0x02})), std::nullopt},
        {"short form", concat(concat(bytesOf({0x30, 0x14}), oid), bytesOf({0x03, 0x03, 0x00, 0xaa, 0xbb})),
         bytesOf({0xaa, 0xbb})},
        {"long forms", concat(concat(bytesOf({0x30, 0x82, 0x00, 0x16}), oid), bytesOf({0x03, 0x81, 0x03, 0x00, 0xcc})),
         bytesOf({0xcc})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SARSA::stripPublicKeyHeader(c.der), c.stripped);
    }
}

TEST_F(SARSATest, PrivateKeyHeaderStripping) {
    EXPECT_EQ(SARSA::stripPrivateKeyHeader(pair->pkcs8DER), pair->privatePKCS1DER);
    NSData header(std::vector<uint8_t>(22, 0x30));
    struct Case {
        const char* name;
        NSData der;
        std::optional<NSData> stripped;
    } cases[] = {
        {"empty", NSData(), std::nullopt},
        {"shorter than the header", header, std::nullopt},
        {"no octet string", concat(header, bytesOf({0x03, 0x01, 0xaa})), std::nullopt},
        {"no length", concat(header, bytesOf({0x04})), std::nullopt},
        {"short form", concat(header, bytesOf({0x04, 0x02, 0xaa, 0xbb, 0xcc})), bytesOf({0xaa, 0xbb})},
        {"long form", concat(header, bytesOf({0x04, 0x82, 0x00, 0x01, 0xdd})), bytesOf({0xdd})},
        {"length bytes running off", concat(header, bytesOf({0x04, 0x84, 0x00})), std::nullopt},
        {"contents shorter than their length", concat(header, bytesOf({0x04, 0x05, 0xaa})), std::nullopt},
        {"huge long-form length", concat(header, bytesOf({0x04, 0x88, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SARSA::stripPrivateKeyHeader(c.der), c.stripped);
    }
}

}  // namespace
