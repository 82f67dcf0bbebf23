#pragma once
// One-shot message digests over a byte buffer. Each writes its digest to md (which must hold the
// digest length) and returns md; a null data pointer with a zero length digests the empty input.
// MD5 and SHA-1 are kept for the protocols that still ask for them, not for new security uses.

#include <cstdint>

using CC_LONG = uint32_t;

inline constexpr int CC_MD5_DIGEST_LENGTH = 16;
inline constexpr int CC_SHA1_DIGEST_LENGTH = 20;
inline constexpr int CC_SHA256_DIGEST_LENGTH = 32;
inline constexpr int CC_SHA512_DIGEST_LENGTH = 64;

extern "C" {
unsigned char* CC_MD5(const void* data, CC_LONG len, unsigned char* md);
unsigned char* CC_SHA1(const void* data, CC_LONG len, unsigned char* md);
unsigned char* CC_SHA256(const void* data, CC_LONG len, unsigned char* md);
unsigned char* CC_SHA512(const void* data, CC_LONG len, unsigned char* md);
}
