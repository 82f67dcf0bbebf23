/*
 * Runs the one-shot digest functions over known inputs and compares the result in hexadecimal. A
 * single loop serves all four, since they share one signature, and each must return the buffer it
 * was given. A second test covers null pointers.
 */
#include <gtest/gtest.h>

#include "CommonCrypto/CommonDigest.h"
#include "CryptoTestSupport.h"

using CryptoTest::hex;

namespace {

// `length` is the digest size in bytes, half the number of digits in `expected`.
struct DigestCase {
    const char* name;
    unsigned char* (*function)(const void*, CC_LONG, unsigned char*);
    int length;
    const char* input;
    const char* expected;
};

const DigestCase digestCases[] = {
    {"MD5 empty", CC_MD5, CC_MD5_DIGEST_LENGTH, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"MD5 abc", CC_MD5, CC_MD5_DIGEST_LENGTH, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"SHA1 empty", CC_SHA1, CC_SHA1_DIGEST_LENGTH, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"SHA1 abc", CC_SHA1, CC_SHA1_DIGEST_LENGTH, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"SHA256 empty", CC_SHA256, CC_SHA256_DIGEST_LENGTH, "",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"SHA256 abc", CC_SHA256, CC_SHA256_DIGEST_LENGTH, "abc",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"SHA512 abc", CC_SHA512, CC_SHA512_DIGEST_LENGTH, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e"
     "2a9ac94fa54ca49f"},
};

TEST(CommonDigest, KnownAnswers) {
    for (const auto& item : digestCases) {
        SCOPED_TRACE(item.name);
        // Sized for SHA-512, the longest digest in the table; only the first `length` bytes are
        // compared.
        unsigned char md[CC_SHA512_DIGEST_LENGTH] = {};
        std::string input = item.input;
        EXPECT_EQ(item.function(input.data(), static_cast<CC_LONG>(input.size()), md), md);
        EXPECT_EQ(hex(md, item.length), item.expected);
    }
}

TEST(CommonDigest, NullDataWithZeroLengthIsTheEmptyInput) {
    unsigned char md[CC_MD5_DIGEST_LENGTH] = {};
    // A null pointer is accepted when there is nothing to read and gives the same digest as "".
    // With a length of 3, or without an output buffer, the result is null.
    EXPECT_EQ(CC_MD5(nullptr, 0, md), md);
    EXPECT_EQ(hex(md, sizeof md), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CC_MD5(nullptr, 3, md), nullptr);
    EXPECT_EQ(CC_MD5("abc", 3, nullptr), nullptr);
}

}  // namespace
