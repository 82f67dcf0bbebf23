#pragma once
// Keyed message authentication (HMAC, RFC 2104) in one call. macOut must hold the digest length of
// the algorithm (CommonDigest.h). An unknown algorithm leaves macOut untouched.

#include <cstddef>
#include <cstdint>

using CCHmacAlgorithm = uint32_t;
enum : CCHmacAlgorithm {
    kCCHmacAlgSHA1 = 0,
    kCCHmacAlgMD5 = 1,
    kCCHmacAlgSHA256 = 2,
    kCCHmacAlgSHA512 = 4,
};

extern "C" void CCHmac(CCHmacAlgorithm algorithm, const void* key, size_t keyLength, const void* data,
                       size_t dataLength, void* macOut);
