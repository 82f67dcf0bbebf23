/*
 * Maps the algorithm to an OpenSSL digest and makes a single HMAC call; nothing is returned, so
 * refused arguments show only as an untouched macOut.
 */
#include "CommonCrypto/CommonHMAC.h"

#include <climits>

#include <openssl/evp.h>
#include <openssl/hmac.h>

extern "C" void CCHmac(CCHmacAlgorithm algorithm, const void* key, size_t keyLength, const void* data,
                       size_t dataLength, void* macOut) {
    const EVP_MD* type = nullptr;
    switch (algorithm) {
    case kCCHmacAlgSHA1: type = EVP_sha1(); break;
    case kCCHmacAlgMD5: type = EVP_md5(); break;
    case kCCHmacAlgSHA256: type = EVP_sha256(); break;
    case kCCHmacAlgSHA512: type = EVP_sha512(); break;
    default: return;
    }
    // HMAC takes the key length as an int, hence the INT_MAX limit before the cast below.
    if (!macOut || (!key && keyLength > 0) || (!data && dataLength > 0) || keyLength > INT_MAX) return;
    static const unsigned char empty = 0;
    unsigned int length = 0;
    HMAC(type, key ? key : &empty, static_cast<int>(keyLength), data ? static_cast<const unsigned char*>(data) : &empty,
         dataLength, static_cast<unsigned char*>(macOut), &length);
}
