/*
 * Four digest functions share one helper around OpenSSL's EVP_Digest and differ only in the hash
 * they pass; a null return means failure.
 */
#include "CommonCrypto/CommonDigest.h"

#include <openssl/evp.h>

namespace {
unsigned char* digest(const EVP_MD* type, const void* data, CC_LONG len, unsigned char* md) {
    if (!md || (!data && len > 0)) return nullptr;
    // Stands in for a null pointer when the length is 0, so OpenSSL gets a valid address from
    // which nothing is read.
    static const unsigned char empty = 0;
    if (!EVP_Digest(data ? data : &empty, len, md, nullptr, type, nullptr)) return nullptr;
    return md;
}
}  // namespace

extern "C" {
unsigned char* CC_MD5(const void* data, CC_LONG len, unsigned char* md) { return digest(EVP_md5(), data, len, md); }
unsigned char* CC_SHA1(const void* data, CC_LONG len, unsigned char* md) { return digest(EVP_sha1(), data, len, md); }
unsigned char* CC_SHA256(const void* data, CC_LONG len, unsigned char* md) {
    return digest(EVP_sha256(), data, len, md);
}
unsigned char* CC_SHA512(const void* data, CC_LONG len, unsigned char* md) {
    return digest(EVP_sha512(), data, len, md);
}
}
