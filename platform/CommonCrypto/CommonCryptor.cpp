/*
 * Runs a whole encryption or decryption through OpenSSL's EVP interface. CCCrypt checks the
 * arguments, lets cipherFor pick the cipher and block size, checks the lengths, then works into a
 * private buffer and copies to the caller only on success. The ciphers come from a table filled
 * once and shared by all calls. The order of the checks decides which status a caller sees when
 * several things are wrong.
 */
#include "CommonCrypto/CommonCryptor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <mutex>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

namespace {

// Ciphers fetched once. Single DES lives in OpenSSL's legacy provider; loading a provider by hand
// switches off the automatic default one, so the default provider is loaded beside it.
struct Ciphers {
    EVP_CIPHER* aes[3][2] = {};  // [16, 24, 32-byte key][CBC, ECB]
    // Indexed like the last dimension of aes: 0 for CBC, 1 for ECB.
    EVP_CIPHER* des[2] = {};
    EVP_CIPHER* tripleDES[2] = {};
};

const Ciphers& ciphers() {
    static Ciphers table;
    static std::once_flag once;
    // Threads arriving during the first call wait here until the table is complete; afterwards it
    // is only read.
    std::call_once(once, [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        // A fetch yields null when no loaded provider offers the cipher. The entry stays null and
        // CCCrypt turns it into kCCUnimplemented.
        auto fetch = [](const char* name) { return EVP_CIPHER_fetch(nullptr, name, nullptr); };
        const char* aesNames[3][2] = {{"AES-128-CBC", "AES-128-ECB"},
                                      {"AES-192-CBC", "AES-192-ECB"},
                                      {"AES-256-CBC", "AES-256-ECB"}};
        for (int size = 0; size < 3; ++size)
            for (int mode = 0; mode < 2; ++mode) table.aes[size][mode] = fetch(aesNames[size][mode]);
        table.des[0] = fetch("DES-CBC");
        table.des[1] = fetch("DES-ECB");
        table.tripleDES[0] = fetch("DES-EDE3-CBC");
        table.tripleDES[1] = fetch("DES-EDE3-ECB");
    });
    return table;
}

// The cipher for the algorithm and key size, or kCCParamError for a key size the algorithm refuses.
CCCryptorStatus cipherFor(CCAlgorithm alg, size_t keyLength, bool ecb, const EVP_CIPHER** cipher, size_t* block) {
    const int mode = ecb ? 1 : 0;
    switch (alg) {
    // The block is 16 bytes for all three key sizes; only the table row depends on the key length.
    case kCCAlgorithmAES:
        *block = kCCBlockSizeAES128;
        if (keyLength == kCCKeySizeAES128) *cipher = ciphers().aes[0][mode];
        else if (keyLength == kCCKeySizeAES192) *cipher = ciphers().aes[1][mode];
        else if (keyLength == kCCKeySizeAES256) *cipher = ciphers().aes[2][mode];
        else return kCCParamError;
        return kCCSuccess;
    case kCCAlgorithmDES:
        *block = kCCBlockSizeDES;
        if (keyLength != kCCKeySizeDES) return kCCParamError;
        *cipher = ciphers().des[mode];
        return kCCSuccess;
    case kCCAlgorithm3DES:
        *block = kCCBlockSize3DES;
        if (keyLength != kCCKeySize3DES) return kCCParamError;
        *cipher = ciphers().tripleDES[mode];
        return kCCSuccess;
    default: return kCCParamError;
    }
}

// Lets unique_ptr free the context on every return path.
struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

extern "C" CCCryptorStatus CCCrypt(CCOperation op, CCAlgorithm alg, CCOptions options, const void* key,
                                   size_t keyLength, const void* iv, const void* dataIn, size_t dataInLength,
                                   void* dataOut, size_t dataOutAvailable, size_t* dataOutMoved) {
    // Cleared first, so every failure except kCCBufferTooSmall leaves a length of 0.
    if (dataOutMoved) *dataOutMoved = 0;
    if ((op != kCCEncrypt && op != kCCDecrypt) || (options & ~(kCCOptionPKCS7Padding | kCCOptionECBMode)) ||
        !key || (!dataIn && dataInLength > 0))
        return kCCParamError;
    const bool encrypt = op == kCCEncrypt;
    const bool padding = options & kCCOptionPKCS7Padding;
    const bool ecb = options & kCCOptionECBMode;

    const EVP_CIPHER* cipher = nullptr;
    size_t block = 0;
    if (auto status = cipherFor(alg, keyLength, ecb, &cipher, &block); status != kCCSuccess) return status;

    // Only padded encryption can take a partial last block, because the padding fills it up.
    if (dataInLength % block != 0 && (!padding || !encrypt)) return kCCAlignmentError;
    if (!encrypt && padding && dataInLength == 0) return kCCDecodeError;  // no block to carry the padding
    // PKCS#7 adds at least one byte, so a full last block is followed by a whole block of padding:
    // with AES, 16 bytes need 32, 20 also need 32, and 0 need 16. Decryption asks for room as
    // large as the input, although the unpadded result is shorter.
    const size_t needed = encrypt && padding ? (dataInLength / block + 1) * block : dataInLength;
    if (dataOutAvailable < needed) {
        if (dataOutMoved) *dataOutMoved = needed;
        return kCCBufferTooSmall;
    }
    // Tested after the room, so a caller can pass a null dataOut with no room and learn the size
    // needed.
    if (!dataOut && needed > 0) return kCCParamError;
    if (!cipher) return kCCUnimplemented;

    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context) return kCCMemoryFailure;
    // Long enough for the AES vector; DES and triple DES read just the first 8 bytes.
    unsigned char zeroVector[16] = {};
    const auto* vector = ecb ? nullptr : static_cast<const unsigned char*>(iv ? iv : zeroVector);
    if (!EVP_CipherInit_ex2(context.get(), cipher, static_cast<const unsigned char*>(key), vector, encrypt ? 1 : 0,
                            nullptr) ||
        !EVP_CIPHER_CTX_set_padding(context.get(), padding ? 1 : 0))
        return kCCParamError;

    // Through a buffer of our own: OpenSSL may hold back a block while decrypting, and the caller may
    // pass the same buffer for input and output.
    std::vector<unsigned char> out;
    try {
        // The extra block covers the padding on encryption and the room OpenSSL's update call may
        // ask for beyond the input length.
        out.resize(dataInLength + block);
    } catch (const std::bad_alloc&) {
        return kCCMemoryFailure;
    }
    size_t produced = 0;
    CCCryptorStatus status = kCCSuccess;
    const auto* in = static_cast<const unsigned char*>(dataIn);
    // EVP_CipherUpdate takes its length as an int, so large input goes in pieces of 1 GiB, which
    // fit. An input of 2.5 GiB takes three rounds: 1, 1 and 0.5.
    constexpr size_t chunk = size_t(1) << 30;
    for (size_t done = 0; done < dataInLength && status == kCCSuccess; done += chunk) {
        const int part = static_cast<int>(std::min(chunk, dataInLength - done));
        int written = 0;
        if (!EVP_CipherUpdate(context.get(), out.data() + produced, &written, in + done, part))
            status = kCCParamError;
        produced += static_cast<size_t>(written);
    }
    if (status == kCCSuccess) {
        int written = 0;
        // With padding, this step writes the last block when encrypting, and checks and strips the
        // padding when decrypting. A failure there while decrypting is therefore reported as
        // kCCDecodeError.
        if (EVP_CipherFinal_ex(context.get(), out.data() + produced, &written))
            produced += static_cast<size_t>(written);
        else
            status = encrypt ? kCCParamError : kCCDecodeError;
    }
    if (status == kCCSuccess) {
        // An empty result skips the copy, since dataOut may then be null.
        if (produced > 0) std::memmove(dataOut, out.data(), produced);
        if (dataOutMoved) *dataOutMoved = produced;
    }
    // The buffer may hold plaintext. OPENSSL_cleanse is used because a compiler may drop a plain
    // memset on memory about to be freed.
    OPENSSL_cleanse(out.data(), out.size());
    return status;
}
