#pragma once
// RSA keys of the keychain and the raw operations on them, in the platform's C shape.
//
// A key reference comes from the keychain (SecItemCopyMatching or SecItemAdd with kSecReturnRef,
// SecItem.h) or straight from the key's bytes (SecKeyCreateWithData); it holds a public or a private
// RSA key and is freed with its last reference. The
// operations take and fill caller buffers: *outLength is the buffer's size on the way in and the bytes
// written on the way out; a buffer smaller than the key's block gives errSecParam. Keys never reach a
// log. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Security/SecBase.h"

class SecKey;
using SecKeyRef = std::shared_ptr<SecKey>;

using SecPadding = uint32_t;
enum : SecPadding {
    kSecPaddingNone = 0,
    kSecPaddingPKCS1 = 1,  // PKCS#1 v1.5: block type 2 to encrypt, type 1 to sign (no digest info)
    kSecPaddingOAEP = 2,
};

// A key from the bytes the keychain keeps (PKCS#1 DER: RSAPublicKey or RSAPrivateKey), without the keychain.
// attributes give kSecAttrKeyType (kSecAttrKeyTypeRSA) and kSecAttrKeyClass (public or private). Nil, and
// *error when asked (NSOSStatusErrorDomain: errSecParam for other attributes, errSecDecode for bytes that are
// no such key), otherwise.
SecKeyRef SecKeyCreateWithData(const NSData& keyData, const NSDictionary& attributes, NSError* error = nullptr);

// The modulus length in bytes (256 for a 2048-bit key); 0 for nil.
size_t SecKeyGetBlockSize(const SecKeyRef& key);

// The public-key operation. PKCS1 takes up to block size - 11 bytes; None exactly one block.
OSStatus SecKeyEncrypt(const SecKeyRef& key, SecPadding padding, const uint8_t* plainText, size_t plainTextLength,
                       uint8_t* cipherText, size_t* cipherTextLength);
// One block in. With a private key the private-key operation, with a public key the public one (which
// recovers what the private key signed). PKCS1 checks and removes the padding: block type 2 for the
// private key, type 1 for the public one, errSecDecode for any other block; None gives the raw block
// without its leading zero bytes, as the platform did.
OSStatus SecKeyDecrypt(const SecKeyRef& key, SecPadding padding, const uint8_t* cipherText, size_t cipherTextLength,
                       uint8_t* plainText, size_t* plainTextLength);
// The private-key operation on the data as given: PKCS1 pads it as block type 1 (up to block size - 11
// bytes), None takes exactly one block. A public key gives errSecParam.
OSStatus SecKeyRawSign(const SecKeyRef& key, SecPadding padding, const uint8_t* dataToSign, size_t dataToSignLength,
                       uint8_t* signature, size_t* signatureLength);
