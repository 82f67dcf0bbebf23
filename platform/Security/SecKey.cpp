/*
 * Loads RSA keys from PKCS#1 bytes and runs RSA operations on them through OpenSSL.
 * SecKeyCreateWithData and the keychain both make keys through NimbravaSecKeyCreateWithPKCS1,
 * which hands out a shared SecKey that owns the OpenSSL key. Encrypting, decrypting and signing
 * all go through run, which checks the arguments, sets the padding, works in a scratch buffer and
 * copies out only a finished result. The length pointer works both ways: it gives the room in the
 * output buffer on entry and the bytes written on success.
 */
#include "Security/SecKey.h"

#include <vector>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "Security/SecItem.h"
#include "Security/SecKeyPrivate.h"

// Owns the EVP_PKEY and frees it once, with the last SecKeyRef; copying is deleted because two
// owners would free it twice. isPrivate records the class it was loaded as, which decides what run
// and SecKeyDecrypt allow.
class SecKey {
public:
    SecKey(EVP_PKEY* key, bool isPrivate) : _key(key), _isPrivate(isPrivate) {}
    ~SecKey() { EVP_PKEY_free(_key); }
    SecKey(const SecKey&) = delete;
    SecKey& operator=(const SecKey&) = delete;

    EVP_PKEY* key() const { return _key; }
    bool isPrivate() const { return _isPrivate; }
    size_t blockSize() const { return size_t(EVP_PKEY_get_size(_key)); }

private:
    EVP_PKEY* _key;
    bool _isPrivate;
};

namespace {

struct KeyContextDeleter {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_PKEY_CTX, KeyContextDeleter>;

// Recover is the public-key side of Sign: it undoes the private-key operation and gives back the
// data that was signed.
enum class Operation { Encrypt, Decrypt, Sign, Recover };

int opensslPadding(SecPadding padding) {
    switch (padding) {
        case kSecPaddingNone: return RSA_NO_PADDING;
        case kSecPaddingPKCS1: return RSA_PKCS1_PADDING;
        case kSecPaddingOAEP: return RSA_PKCS1_OAEP_PADDING;
        default: return -1;
    }
}

OSStatus run(const SecKeyRef& key, Operation operation, SecPadding padding, const uint8_t* in, size_t inLength,
             uint8_t* out, size_t* outLength) {
    if (!key || !outLength || (!in && inLength) || !out) return errSecParam;
    const int mode = opensslPadding(padding);
    if (mode < 0) return errSecParam;
    const size_t block = key->blockSize();
    // Room for a whole block is asked even when the result will be shorter: a 2048-bit key needs
    // 256 bytes to decrypt a message of 3.
    if (*outLength < block) return errSecParam;
    if (operation == Operation::Sign && (!key->isPrivate() || padding == kSecPaddingOAEP)) return errSecParam;

    Context context(EVP_PKEY_CTX_new_from_pkey(nullptr, key->key(), nullptr));
    if (!context) return errSecAllocate;
    int ready = 0;
    switch (operation) {
        case Operation::Encrypt: ready = EVP_PKEY_encrypt_init(context.get()); break;
        case Operation::Decrypt: ready = EVP_PKEY_decrypt_init(context.get()); break;
        // No digest is set on the context, so Sign works on the caller's bytes as they are; any
        // hashing comes before this call.
        case Operation::Sign: ready = EVP_PKEY_sign_init(context.get()); break;
        case Operation::Recover: ready = EVP_PKEY_verify_recover_init(context.get()); break;
    }
    if (ready <= 0 || EVP_PKEY_CTX_set_rsa_padding(context.get(), mode) <= 0) return errSecParam;
#if OPENSSL_VERSION_NUMBER >= 0x30200000L
    // From 3.2 OpenSSL answers a block with bad type 2 padding with a made-up message instead of an error; the
    // platform, and every caller here, expects the error.
    if (operation == Operation::Decrypt && padding == kSecPaddingPKCS1 &&
        EVP_PKEY_CTX_ctrl_str(context.get(), "rsa_pkcs1_implicit_rejection", "0") <= 0)
        return errSecParam;
#endif

    // The scratch buffer keeps out untouched when the operation fails; it is wiped on both ways
    // out because it can hold plaintext.
    std::vector<uint8_t> result(block);
    size_t written = result.size();
    int done = 0;
    switch (operation) {
        case Operation::Encrypt: done = EVP_PKEY_encrypt(context.get(), result.data(), &written, in, inLength); break;
        case Operation::Decrypt: done = EVP_PKEY_decrypt(context.get(), result.data(), &written, in, inLength); break;
        case Operation::Sign: done = EVP_PKEY_sign(context.get(), result.data(), &written, in, inLength); break;
        case Operation::Recover:
            done = EVP_PKEY_verify_recover(context.get(), result.data(), &written, in, inLength);
            break;
    }
    if (done <= 0) {
        OPENSSL_cleanse(result.data(), result.size());
        return (operation == Operation::Decrypt || operation == Operation::Recover) ? errSecDecode : errSecParam;
    }
    // Unpadded RSA gives back a whole block with the message at its right end, so leading zeros
    // are dropped: 256 bytes ending in 3 message bytes, the first not zero, give skip 253 and
    // *outLength 3. An all-zero block gives length 0.
    size_t skip = 0;
    if (padding == kSecPaddingNone && (operation == Operation::Decrypt || operation == Operation::Recover))
        while (skip < written && result[skip] == 0) ++skip;
    std::copy(result.begin() + long(skip), result.begin() + long(written), out);
    *outLength = written - skip;
    OPENSSL_cleanse(result.data(), result.size());
    return errSecSuccess;
}

}  // namespace

SecKeyRef NimbravaSecKeyCreateWithPKCS1(const NSData& der, bool isPrivate) {
    if (der.isEmpty()) return nullptr;
    // d2i moves the pointer it is given, hence the separate cursor. Until the SecKey is made the
    // key has no owner, so the refusal below frees it by hand.
    const unsigned char* cursor = der.bytes();
    EVP_PKEY* key = isPrivate ? d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &cursor, long(der.length()))
                              : d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, long(der.length()));
    if (!key) return nullptr;
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA || EVP_PKEY_get_size(key) <= 0) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return std::make_shared<SecKey>(key, isPrivate);
}

SecKeyRef SecKeyCreateWithData(const NSData& keyData, const NSDictionary& attributes, NSError* error) {
    auto refuse = [&](OSStatus status) -> SecKeyRef {
        if (error) *error = NSError::errorWithDomain(NSOSStatusErrorDomain, status);
        return nullptr;
    };
    auto text = [&](const char* name) {
        auto found = attributes.find(name);
        return found == attributes.end() ? std::string() : found->second.stringValue();
    };
    const std::string keyClass = text(kSecAttrKeyClass);
    if (text(kSecAttrKeyType) != kSecAttrKeyTypeRSA ||
        (keyClass != kSecAttrKeyClassPublic && keyClass != kSecAttrKeyClassPrivate))
        return refuse(errSecParam);
    auto key = NimbravaSecKeyCreateWithPKCS1(keyData, keyClass == kSecAttrKeyClassPrivate);
    return key ? key : refuse(errSecDecode);
}

size_t SecKeyGetBlockSize(const SecKeyRef& key) { return key ? key->blockSize() : 0; }

OSStatus SecKeyEncrypt(const SecKeyRef& key, SecPadding padding, const uint8_t* plainText, size_t plainTextLength,
                       uint8_t* cipherText, size_t* cipherTextLength) {
    return run(key, Operation::Encrypt, padding, plainText, plainTextLength, cipherText, cipherTextLength);
}

OSStatus SecKeyDecrypt(const SecKeyRef& key, SecPadding padding, const uint8_t* cipherText, size_t cipherTextLength,
                       uint8_t* plainText, size_t* plainTextLength) {
    // A public key undoes a signature here instead of decrypting, and OAEP has no such use. A null
    // key passes this test and is refused in run.
    if (key && padding == kSecPaddingOAEP && !key->isPrivate()) return errSecParam;
    return run(key, key && key->isPrivate() ? Operation::Decrypt : Operation::Recover, padding, cipherText,
               cipherTextLength, plainText, plainTextLength);
}

OSStatus SecKeyRawSign(const SecKeyRef& key, SecPadding padding, const uint8_t* dataToSign, size_t dataToSignLength,
                       uint8_t* signature, size_t* signatureLength) {
    return run(key, Operation::Sign, padding, dataToSign, dataToSignLength, signature, signatureLength);
}
