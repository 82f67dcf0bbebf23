#pragma once
// A fixed 1024-bit RSA key for tests, and blocks opened or sealed with the bare RSA operation (no padding),
// so that tests can hand the code PKCS#1 v1.5 blocks with exactly the padding bytes they choose.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace RSATest {

inline const std::string privatePEM = R"(-----BEGIN RSA PRIVATE KEY-----
MIICXQIBAAKBgQDq61Qt+1ApjyaYmIaupp8vfVvccgDzg6+qLPXpugojdt8ruxJk
rXIISmNwvyUICV9oW8h7+RsZ7TtBw8mZ+SPvBTnUFBgzRuwq/UoSjOy5CnvXVjxm
7mD11bGIyWi9UKzfoROlKPm3Ui+IEOWGxxD0zNkmo1BQsbKt8KlKo6G0wQIDAQAB
AoGBANuGEWHuqNhNNyn9zk3C0pqUMJVty0nD0xHZdet1uCev25iH9gYyto7cxNQF
Ktu5tnhU3KJNBHBT6b3o8al60YGtyjWjywUemWXT+wDxU8mjL+iUXwVoAYlENdLx
pTshJCiAdEDROTEx7PlvcKscyG0F9AE0JYHrnSHHTbtMDKcJAkEA/8MMrQaMqOUX
h3M6YRiA2Qiihe1ko82rIWGOLxSDjIPE6eQ5abype9Yob/HrmjGYHTLI+E/HNJov
b5/y2Trz0wJBAOsjT/NzskPGu8noHOZPa70RiuPSvACO0nWlyLG4Z1Hg6jTpilbm
9295p74jCkCQGV4bmOIX5TilTOrc59KHHJsCQG6XNnnypQu606u8BXhKkhxGgZAL
kELMAb1TY5mz8xXlPFYuWyz/aQGlHqMZJljsLOwjM4c7Z9W0/eH0dZu8xAUCQH9Y
F4Osw/2q0qcNmyEsIBg8OPEbfw/6SYbHq0J8sRAJ9C2F0ZMw8Q6hXzQ9O98ta1+p
KIpCELU16MtFqhM9c0MCQQDczhXro69PUu6iaMlRHlGLKbfCXIehthqrh4Ys3TCP
pYvlalXwiSHGjXY51KnvXFY2UO56LZ45Fiuw6eVrneyd
-----END RSA PRIVATE KEY-----
)";

inline const std::string publicPEM = R"(-----BEGIN PUBLIC KEY-----
MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQDq61Qt+1ApjyaYmIaupp8vfVvc
cgDzg6+qLPXpugojdt8ruxJkrXIISmNwvyUICV9oW8h7+RsZ7TtBw8mZ+SPvBTnU
FBgzRuwq/UoSjOy5CnvXVjxm7mD11bGIyWi9UKzfoROlKPm3Ui+IEOWGxxD0zNkm
o1BQsbKt8KlKo6G0wQIDAQAB
-----END PUBLIC KEY-----
)";

constexpr size_t blockSize = 128;

inline std::shared_ptr<EVP_PKEY> loadKey(bool isPrivate) {
    const std::string& pem = isPrivate ? privatePEM : publicPEM;
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    EVP_PKEY* key = isPrivate ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr)
                              : PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

// One block of the bare operation: the public key's to seal what the private key opens, the private key's to
// make what the public key recovers. Empty when the block does not fit the modulus.
inline std::vector<uint8_t> raw(const std::vector<uint8_t>& block, bool withPrivateKey) {
    auto key = loadKey(withPrivateKey);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr), EVP_PKEY_CTX_free);
    std::vector<uint8_t> out(blockSize);
    size_t length = out.size();
    int ready = withPrivateKey ? EVP_PKEY_sign_init(context.get()) : EVP_PKEY_encrypt_init(context.get());
    if (ready <= 0 || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) <= 0) return {};
    int done = withPrivateKey ? EVP_PKEY_sign(context.get(), out.data(), &length, block.data(), block.size())
                              : EVP_PKEY_encrypt(context.get(), out.data(), &length, block.data(), block.size());
    if (done <= 0) return {};
    out.resize(length);
    return out;
}

// A whole block: lead, type, the padding bytes, then (when separated) a zero byte, then the message; the message
// is cut or the padding repeated so that the block is one modulus long.
struct Block {
    uint8_t lead = 0x00, type = 0x02;
    std::vector<uint8_t> padding;  // repeated to fill; at least one byte
    bool separated = true;
    std::vector<uint8_t> message;
};

inline std::vector<uint8_t> build(const Block& b) {
    std::vector<uint8_t> block = {b.lead, b.type};
    const size_t fill = blockSize - 2 - (b.separated ? 1 : 0) - b.message.size();
    for (size_t i = 0; i < fill; ++i) block.push_back(b.padding[i % b.padding.size()]);
    if (b.separated) block.push_back(0);
    block.insert(block.end(), b.message.begin(), b.message.end());
    return block;
}

// The key's PKCS#1 DER, as the keychain and SecKeyCreateWithData take it.
inline std::vector<uint8_t> der(bool isPrivate) {
    auto key = loadKey(isPrivate);
    unsigned char* out = nullptr;
    int length = isPrivate ? i2d_PrivateKey(key.get(), &out) : i2d_PublicKey(key.get(), &out);
    std::vector<uint8_t> bytes(out, out + std::max(length, 0));
    OPENSSL_free(out);
    return bytes;
}

// Blocks with right and wrong padding. Sealed by the public key, a block is for the private key to open
// (type 2, non-zero padding); made by the private key, for the public key to recover (type 1, FF padding).
struct PaddingCase {
    const char* name;
    bool forPrivateKey;
    Block block;
    bool accepted;
};

inline std::vector<PaddingCase> paddingCases() {
    const std::vector<uint8_t> text = {'h', 'i', 0, '!'};
    const std::vector<uint8_t> random = {0x5a, 0x13, 0xc7, 0x81, 0x2e, 0x99, 0x04, 0xd6, 0x7b};
    auto sized = [](size_t n) { return std::vector<uint8_t>(n, 'm'); };
    return {
        {"type 2", true, {0x00, 0x02, random, true, text}, true},
        {"type 2, empty message", true, {0x00, 0x02, random, true, {}}, true},
        {"type 2, eight padding bytes", true, {0x00, 0x02, random, true, sized(blockSize - 11)}, true},
        {"type 2, seven padding bytes", true, {0x00, 0x02, random, true, sized(blockSize - 10)}, false},
        {"type 2 without separator", true, {0x00, 0x02, random, false, {}}, false},
        {"type 2, leading byte not zero", true, {0x01, 0x02, random, true, text}, false},
        {"type 1 for the private key", true, {0x00, 0x01, {0xff}, true, text}, false},
        {"type 3", true, {0x00, 0x03, random, true, text}, false},
        {"type 1", false, {0x00, 0x01, {0xff}, true, text}, true},
        {"type 1, eight padding bytes", false, {0x00, 0x01, {0xff}, true, sized(blockSize - 11)}, true},
        {"type 1, seven padding bytes", false, {0x00, 0x01, {0xff}, true, sized(blockSize - 10)}, false},
        {"type 1, a padding byte not FF", false, {0x00, 0x01, {0xff, 0xff, 0xff, 0xfe}, true, text}, false},
        {"type 1 without separator", false, {0x00, 0x01, {0xff}, false, {}}, false},
        {"type 2 for the public key", false, {0x00, 0x02, random, true, text}, false},
    };
}

// The block as the other half of the key receives it.
inline std::vector<uint8_t> seal(const PaddingCase& c) { return raw(build(c.block), !c.forPrivateKey); }

}  // namespace RSATest
