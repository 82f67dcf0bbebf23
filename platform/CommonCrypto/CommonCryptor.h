#pragma once
// Block ciphers in one call: AES (16, 24 or 32-byte keys), DES and triple DES, in CBC mode (the
// default) or ECB mode, with or without PKCS#7 padding.
//
// CCCrypt writes the result to dataOut and its length to *dataOutMoved. Without room for the whole
// result it writes nothing, answers kCCBufferTooSmall and puts the room needed in *dataOutMoved.
// A null iv in CBC mode is a zero vector; ECB ignores iv. Without padding the input must be a whole
// number of blocks (kCCAlignmentError otherwise); a decrypted result whose padding is wrong is
// kCCDecodeError. Single DES needs OpenSSL's legacy provider; where it is missing, DES answers
// kCCUnimplemented. Thread-safe.

#include <cstddef>
#include <cstdint>

using CCCryptorStatus = int32_t;
enum : CCCryptorStatus {
    kCCSuccess = 0,
    kCCParamError = -4300,
    kCCBufferTooSmall = -4301,
    kCCMemoryFailure = -4302,
    kCCAlignmentError = -4303,
    kCCDecodeError = -4304,
    kCCUnimplemented = -4305,
};

using CCOperation = uint32_t;
enum : CCOperation { kCCEncrypt = 0, kCCDecrypt = 1 };

using CCAlgorithm = uint32_t;
enum : CCAlgorithm {
    kCCAlgorithmAES128 = 0,  // any AES key size, despite the name
    kCCAlgorithmAES = 0,
    kCCAlgorithmDES = 1,
    kCCAlgorithm3DES = 2,
};

using CCOptions = uint32_t;
enum : CCOptions { kCCOptionPKCS7Padding = 0x0001, kCCOptionECBMode = 0x0002 };

enum : size_t {
    kCCKeySizeAES128 = 16,
    kCCKeySizeAES192 = 24,
    kCCKeySizeAES256 = 32,
    kCCKeySizeDES = 8,
    kCCKeySize3DES = 24,
};

enum : size_t { kCCBlockSizeAES128 = 16, kCCBlockSizeDES = 8, kCCBlockSize3DES = 8 };

extern "C" CCCryptorStatus CCCrypt(CCOperation op, CCAlgorithm alg, CCOptions options, const void* key,
                                   size_t keyLength, const void* iv, const void* dataIn, size_t dataInLength,
                                   void* dataOut, size_t dataOutAvailable, size_t* dataOutMoved);
