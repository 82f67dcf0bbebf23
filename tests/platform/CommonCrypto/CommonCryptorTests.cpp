/*
 * Checks CCCrypt by running it through a small helper that owns the output buffer and hands back
 * status, bytes and reported count together. A table of known answers is run in both directions,
 * and padded round trips cover the lengths around the block edges. The other tests pin down the
 * refusals, the size reported for a short buffer, work in place and calls from several threads.
 * The last one needs a process of its own, because it changes which ciphers can be loaded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "CommonCrypto/CommonCryptor.h"
#include "CryptoTestSupport.h"

using CryptoTest::hex;
using CryptoTest::unhex;

namespace {

// Outcome of one call. `bytes` is filled only on success, while `moved` is kept whatever the
// status, because a call refused for lack of room reports the needed size there.
struct Result {
    CCCryptorStatus status;
    std::string bytes;
    size_t moved;
};

// Runs CCCrypt with exactly `room` bytes of output. An absent vector is passed as a null pointer.
// CCCrypt takes no length for the vector, so the caller must supply at least one block of the
// cipher in use.
Result crypt(CCOperation op, CCAlgorithm alg, CCOptions options, const std::string& key,
             const std::optional<std::string>& iv, const std::string& input, size_t room) {
    std::string out(room, '\0');
    // An unlikely starting value, so that a call that never sets the count is noticed by the tests
    // that check it.
    size_t moved = 12345;
    auto status = CCCrypt(op, alg, options, key.data(), key.size(), iv ? iv->data() : nullptr, input.data(),
                          input.size(), out.data(), out.size(), &moved);
    // The count is used as a length only on success. After kCCBufferTooSmall it is the size
    // needed, and resizing to it would produce zero bytes that the cipher never wrote.
    out.resize(status == kCCSuccess ? moved : 0);
    return {status, out, moved};
}

// Room for any padded result: padding adds at most one block, which is 16 bytes for AES and 8 for
// DES and 3DES. A 33 byte text under AES becomes 48 bytes and has room for 49.
Result crypt(CCOperation op, CCAlgorithm alg, CCOptions options, const std::string& key,
             const std::optional<std::string>& iv, const std::string& input) {
    return crypt(op, alg, options, key, iv, input, input.size() + 16);
}

// One row of the table. `iv` is empty where a null vector is to be passed, and `cipher` is
// lower-case hexadecimal, as hex() writes it. Keys and texts are raw bytes, either plain
// characters or digits turned into bytes by unhex().
struct KnownAnswer {
    const char* name;
    CCAlgorithm alg;
    CCOptions options;
    std::string key;
    std::optional<std::string> iv;
    std::string plain;
    const char* cipher;
};

// NIST SP 800-38A F.2.1, FIPS-197 C.1 and the classic DES "Now is t" vector; the padded cases were
// made with the openssl command line.
const std::vector<KnownAnswer>& knownAnswers() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::vector<KnownAnswer> cases = {
        {"AES-128-CBC NIST, no padding", kCCAlgorithmAES, 0, unhex("2b7e151628aed2a6abf7158809cf4f3c"),
         unhex("000102030405060708090a0b0c0d0e0f"), unhex("6bc1bee22e409f96e93d7e117393172a"),
         "7649abac8119b246cee98e9b12e9197d"},
        {"AES-128-ECB FIPS-197, no padding", kCCAlgorithmAES, kCCOptionECBMode,
         unhex("000102030405060708090a0b0c0d0e0f"), std::nullopt, unhex("00112233445566778899aabbccddeeff"),
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"AES-128-CBC PKCS7", kCCAlgorithmAES128, kCCOptionPKCS7Padding, "0123456789abcdef", "fedcba9876543210",
         "Nimbrava camera 01", "f94428e0819763fadd5c07988663aa12ce363c05e6c3a5719d5d1ae602a69382"},
        {"AES-128-CBC PKCS7, whole block adds a padding block", kCCAlgorithmAES128, kCCOptionPKCS7Padding,
         "0123456789abcdef", "fedcba9876543210", "exactly16bytes!!",
         "783f8623d38f9f0075f828a9cde51e12660907b2f531bb7f7186df076144bbd9"},
        {"AES-192-CBC PKCS7", kCCAlgorithmAES128, kCCOptionPKCS7Padding, "0123456789abcdefghijklmn",
         "fedcba9876543210", "hello", "0d885fbe2d3c8d446043515302753eb5"},
        {"AES-256-CBC PKCS7, null vector is zero", kCCAlgorithmAES128, kCCOptionPKCS7Padding,
         "0123456789abcdef0123456789ABCDEF", std::nullopt, "hello", "c7a117314c7a68412b3db9b12fa5902d"},
        {"DES-ECB, no padding", kCCAlgorithmDES, kCCOptionECBMode, unhex("0123456789abcdef"), std::nullopt,
         "Now is t", "3fa40e8a984d4815"},
        {"DES-ECB PKCS7", kCCAlgorithmDES, kCCOptionPKCS7Padding | kCCOptionECBMode, "nimbrava", std::nullopt,
         "device password", "a8c5290d2ccb6549b471757ea924ac80"},
        {"DES-CBC PKCS7", kCCAlgorithmDES, kCCOptionPKCS7Padding, "nimbrava", "12345678", "hello",
         "6212bb54f613aa54"},
        {"3DES-CBC PKCS7", kCCAlgorithm3DES, kCCOptionPKCS7Padding, "0123456789abcdefghijklmn", "12345678",
         "Nimbrava camera 01", "a3e4a65e40fb9c042c9af33fd0c3ffbac8b9d84a24513f48"},
        {"3DES-ECB PKCS7", kCCAlgorithm3DES, kCCOptionPKCS7Padding | kCCOptionECBMode, "0123456789abcdefghijklmn",
         std::nullopt, "hello", "c6428f944ad80cf4"},
    };
    return cases;
}

TEST(CommonCryptor, KnownAnswersBothWays) {
    for (const auto& item : knownAnswers()) {
        SCOPED_TRACE(item.name);
        // The default room suits the unpadded rows too, where the output is as long as the input.
        auto encrypted = crypt(kCCEncrypt, item.alg, item.options, item.key, item.iv, item.plain);
        ASSERT_EQ(encrypted.status, kCCSuccess);
        EXPECT_EQ(hex(encrypted.bytes), item.cipher);
        EXPECT_EQ(encrypted.moved, encrypted.bytes.size());
        // Decrypts the cipher text from the table and not the one just produced, so a mistake made
        // alike in both directions cannot cancel itself out.
        auto decrypted = crypt(kCCDecrypt, item.alg, item.options, item.key, item.iv, unhex(item.cipher));
        ASSERT_EQ(decrypted.status, kCCSuccess);
        EXPECT_EQ(decrypted.bytes, item.plain);
    }
}

// Lengths 0 to 33 fall on both sides of the edges at 8, 16, 24 and 32, with CBC and ECB for each
// of four ciphers and key sizes. Length 0 matters as well: it has to give one block that is all
// padding.
TEST(CommonCryptor, PaddedRoundTripsOfEveryLengthAroundTheBlocks) {
    struct Setting {
        CCAlgorithm alg;
        std::string key;
        size_t block;
    };
    // Each key has exactly the length its cipher needs; two AES sizes and both 8 byte block
    // ciphers are covered.
    const Setting settings[] = {{kCCAlgorithmAES, std::string(16, 'k'), 16},
                                {kCCAlgorithmAES, std::string(32, 'k'), 16},
                                {kCCAlgorithmDES, std::string(8, 'k'), 8},
                                {kCCAlgorithm3DES, std::string(24, 'k'), 8}};
    for (const auto& setting : settings)
        for (CCOptions mode : {CCOptions(0), CCOptions(kCCOptionECBMode)})
            for (size_t length = 0; length <= 33; ++length) {
                // Names the combination in a failure message, since the same assertions run for 4
                // * 2 * 34 = 272 of them.
                SCOPED_TRACE(testing::Message() << "alg " << setting.alg << " key " << setting.key.size()
                                                << " mode " << mode << " length " << length);
                std::string plain(length, '\0');
                // Gives every position its own value, from 1 up to 32 * 7 + 1 = 225, so a lost,
                // repeated or swapped byte shows in the comparison.
                for (size_t i = 0; i < length; ++i) plain[i] = static_cast<char>(i * 7 + 1);
                auto options = mode | kCCOptionPKCS7Padding;
                // The vector is 16 bytes long, enough for either block size, and it is passed in
                // ECB mode too.
                auto encrypted = crypt(kCCEncrypt, setting.alg, options, setting.key, "0123456789abcdef", plain);
                ASSERT_EQ(encrypted.status, kCCSuccess);
                // PKCS#7 always adds between one byte and a whole block. With 16 byte blocks, 15
                // bytes give (0 + 1) * 16 = 16, and 16 bytes give (1 + 1) * 16 = 32.
                EXPECT_EQ(encrypted.bytes.size(), (length / setting.block + 1) * setting.block);
                auto decrypted = crypt(kCCDecrypt, setting.alg, options, setting.key, "0123456789abcdef",
                                       encrypted.bytes);
                ASSERT_EQ(decrypted.status, kCCSuccess);
                EXPECT_EQ(decrypted.bytes, plain);
            }
}

TEST(CommonCryptor, BufferTooSmallWritesNothingAndReportsTheRoomNeeded) {
    const std::string key = "0123456789abcdef";
    // The 18 byte text pads to 32 bytes, so room for 31 is one short and 32 is just enough. The
    // count reported with the refusal is the size to retry with.
    auto encrypt = crypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, std::nullopt,
                         "Nimbrava camera 01", 31);
    EXPECT_EQ(encrypt.status, kCCBufferTooSmall);
    EXPECT_EQ(encrypt.moved, 32u);
    auto exact = crypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, std::nullopt,
                       "Nimbrava camera 01", 32);
    EXPECT_EQ(exact.status, kCCSuccess);

    // The size asked for is that of the whole cipher text, 32, and not of the 18 bytes inside: how
    // much is padding is known only after decrypting.
    auto decrypt = crypt(kCCDecrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, std::nullopt, exact.bytes, 8);
    EXPECT_EQ(decrypt.status, kCCBufferTooSmall);
    EXPECT_EQ(decrypt.moved, 32u);

    // A null output with no room serves as a question about the size. Five bytes pad to one DES
    // block, so the answer is 8.
    size_t moved = 0;
    EXPECT_EQ(CCCrypt(kCCEncrypt, kCCAlgorithmDES, kCCOptionPKCS7Padding, "nimbrava", 8, nullptr, "hello", 5,
                      nullptr, 0, &moved),
              kCCBufferTooSmall);
    EXPECT_EQ(moved, 8u);
}

TEST(CommonCryptor, WrongPaddingOnDecryptIsADecodeError) {
    const std::string key = "0123456789abcdef";
    // A block whose last byte (0x00, then 0x11) can never end a valid PKCS#7 padding.
    for (char last : {'\x00', '\x11'}) {
        std::string block(15, 'a');
        block += last;
        // Encrypted without the padding option, so the 16 bytes go in as they are and the padded
        // decryption below finds the chosen last byte at the end. Valid values there run from 1 to
        // 16.
        auto raw = crypt(kCCEncrypt, kCCAlgorithmAES, 0, key, std::nullopt, block);
        ASSERT_EQ(raw.status, kCCSuccess);
        EXPECT_EQ(crypt(kCCDecrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, std::nullopt, raw.bytes).status,
                  kCCDecodeError);
    }
    // Padded cipher text holds at least one block, so empty input has no padding to remove and is
    // an error, not an empty text.
    EXPECT_EQ(crypt(kCCDecrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, std::nullopt, "").status,
              kCCDecodeError);
}

// Each row differs from a valid call in one respect and names the status it must give. The lengths
// are stored apart from the data because the rows share one key and one input.
TEST(CommonCryptor, RefusedParameters) {
    struct Case {
        const char* name;
        CCOperation op;
        CCAlgorithm alg;
        CCOptions options;
        size_t keyLength;
        size_t inputLength;
        CCCryptorStatus expected;
    };
    const Case cases[] = {
        {"AES key of 15 bytes", kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, 15, 5, kCCParamError},
        {"AES key of 64 bytes", kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, 64, 5, kCCParamError},
        {"DES key of 16 bytes", kCCEncrypt, kCCAlgorithmDES, kCCOptionPKCS7Padding, 16, 5, kCCParamError},
        {"3DES key of 16 bytes", kCCDecrypt, kCCAlgorithm3DES, kCCOptionPKCS7Padding, 16, 8, kCCParamError},
        {"unknown algorithm", kCCEncrypt, 42, kCCOptionPKCS7Padding, 16, 5, kCCParamError},
        {"unknown operation", 7, kCCAlgorithmAES, kCCOptionPKCS7Padding, 16, 5, kCCParamError},
        {"unknown option", kCCEncrypt, kCCAlgorithmAES, 0x10, 16, 5, kCCParamError},
        {"no padding, encrypt 15 bytes", kCCEncrypt, kCCAlgorithmAES, 0, 16, 15, kCCAlignmentError},
        {"no padding, decrypt 9 bytes of DES", kCCDecrypt, kCCAlgorithmDES, kCCOptionECBMode, 8, 9,
         kCCAlignmentError},
        {"padding, decrypt 17 bytes", kCCDecrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, 16, 17, kCCAlignmentError},
    };
    // Longer than or equal to every length in the table, so the calls stay within the strings even
    // with a 64 byte key.
    const std::string key(64, 'k'), input(32, 'x');
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Large enough for each of these inputs, so lack of room cannot be the reason for a
        // refusal.
        char out[64];
        // Starts at a value other than 0, so the check below proves that a refused call clears the
        // count.
        size_t moved = 99;
        EXPECT_EQ(CCCrypt(item.op, item.alg, item.options, key.data(), item.keyLength, nullptr, input.data(),
                          item.inputLength, out, sizeof out, &moved),
                  item.expected);
        EXPECT_EQ(moved, 0u);
    }
    char out[16];
    size_t moved = 0;
    // A null key, and then null input, each with a length of 16, are refused.
    EXPECT_EQ(CCCrypt(kCCEncrypt, kCCAlgorithmAES, 0, nullptr, 16, nullptr, input.data(), 16, out, 16, &moved),
              kCCParamError);
    EXPECT_EQ(CCCrypt(kCCEncrypt, kCCAlgorithmAES, 0, key.data(), 16, nullptr, nullptr, 16, out, 16, &moved),
              kCCParamError);
}

TEST(CommonCryptor, InputAndOutputMayShareTheBuffer) {
    std::string buffer = "Nimbrava camera 01";
    // Grows the buffer to the padded size. The message length is passed as 18, so the zero bytes
    // added here are not encrypted as text.
    buffer.resize(32);
    size_t moved = 0;
    ASSERT_EQ(CCCrypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, "0123456789abcdef", 16, "fedcba9876543210",
                      buffer.data(), 18, buffer.data(), buffer.size(), &moved),
              kCCSuccess);
    // The same key, vector and text as in the known-answer table, so the result must equal the one
    // written to a separate buffer.
    EXPECT_EQ(hex(buffer.substr(0, moved)), "f94428e0819763fadd5c07988663aa12ce363c05e6c3a5719d5d1ae602a69382");
}

TEST(CommonCryptor, ConcurrentCallsAgree) {
    std::vector<std::thread> threads;
    // Sized before the threads start and not changed after, so each thread can write its own
    // element without a lock.
    std::vector<std::string> results(8);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] {
            // Odd threads use DES and even ones 3DES, so different ciphers are first used at about
            // the same moment.
            auto alg = i % 2 ? kCCAlgorithmDES : kCCAlgorithm3DES;
            std::string key = i % 2 ? "nimbrava" : "0123456789abcdefghijklmn";
            for (int round = 0; round < 50; ++round)
                results[i] = hex(crypt(kCCEncrypt, alg, kCCOptionPKCS7Padding, key, "12345678", "hello").bytes);
        });
    // The results may be read only after all threads have been joined.
    for (auto& thread : threads) thread.join();
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], i % 2 ? "6212bb54f613aa54" : "dc23059571476414") << i;
}

// Runs in a fresh process (the cipher table is fetched once per process) with no OpenSSL modules folder,
// so the legacy provider cannot load: single DES must refuse cleanly while AES and 3DES still work.
TEST(CommonCryptorDeathTest, WithoutTheLegacyProviderDESIsUnimplemented) {
    // This style runs the test binary afresh for the child, where a plain fork would inherit
    // ciphers already fetched by earlier tests. The variable is set inside the child, so the other
    // tests keep their environment, and the child reports its three checks through the exit code.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("OPENSSL_MODULES", "/nonexistent-openssl-modules", 1);
            bool ok = crypt(kCCEncrypt, kCCAlgorithmDES, kCCOptionPKCS7Padding, "nimbrava", std::nullopt, "hello")
                              .status == kCCUnimplemented &&
                      crypt(kCCEncrypt, kCCAlgorithm3DES, kCCOptionPKCS7Padding, "0123456789abcdefghijklmn",
                            std::nullopt, "hello")
                              .status == kCCSuccess &&
                      crypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, "0123456789abcdef", std::nullopt,
                            "hello")
                              .status == kCCSuccess;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
