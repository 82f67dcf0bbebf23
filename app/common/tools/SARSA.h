#pragma once
// RSA with PEM keys, PKCS#1 v1.5 throughout. A PEM key becomes a key reference straight from its DER
// bytes; nothing is stored in the keychain. Long data goes in chunks: block size - 11 bytes of plain
// text, one block of cipher text each. Every operation answers nothing for missing or malformed input,
// a block with wrong padding, or when the cipher fails. Keys never reach a log. Any thread.

#include <optional>
#include <string>

#include "Foundation/NSData.h"
#include "Security/SecKey.h"

class SARSA {
public:
    // The obscuring of the Wi-Fi password in the provisioning QR code (obfuscation, not encryption: the cameras
    // hold the same key): the UTF-8 bytes XOR the 64-byte key (repeating, zero bytes kept), as standard Base64
    // with padding. The key is the setting "wifiCodeKey"; nothing when it is not 64 letters and digits. An empty
    // text gives an empty text.
    static std::optional<std::string> base64MyselfWithString(const std::string& str);
    static std::optional<std::string> base64MyselfWithString(const std::string& str, const std::string& key);

    // Base64 of the encrypted UTF-8 bytes.
    static std::optional<std::string> encryptStringPublicKey(const std::string& str, const std::string& pubKey);
    static std::optional<std::string> encryptStringPrivateKey(const std::string& str, const std::string& privKey);
    // Base64 (characters outside the alphabet skipped), decrypted, read as UTF-8.
    static std::optional<std::string> decryptStringPublicKey(const std::string& str, const std::string& pubKey);
    static std::optional<std::string> decryptStringPrivateKey(const std::string& str, const std::string& privKey);

    // With the public key: encryption. With the private key: the raw PKCS#1 signature of each chunk.
    static std::optional<NSData> encryptDataPublicKey(const NSData& data, const std::string& pubKey);
    static std::optional<NSData> encryptDataPrivateKey(const NSData& data, const std::string& privKey);
    // Opens what the other half made: the public key what the private key signed, and the reverse.
    static std::optional<NSData> decryptDataPublicKey(const NSData& data, const std::string& pubKey);
    static std::optional<NSData> decryptDataPrivateKey(const NSData& data, const std::string& privKey);

    static std::optional<NSData> encryptData(const NSData& data, const SecKeyRef& keyRef, bool isSign);
    static std::optional<NSData> decryptData(const NSData& data, const SecKeyRef& keyRef);

    // A SubjectPublicKeyInfo ("BEGIN PUBLIC KEY"), as a public key reference.
    static SecKeyRef addPublicKey(const std::string& key);
    // A PKCS#1 ("BEGIN RSA PRIVATE KEY") or PKCS#8 ("BEGIN PRIVATE KEY") private key, as its reference.
    static SecKeyRef addPrivateKey(const std::string& key);

    // The PKCS#1 RSAPublicKey inside DER of a SubjectPublicKeyInfo of the rsaEncryption algorithm.
    static std::optional<NSData> stripPublicKeyHeader(const NSData& d_key);
    // The contents of the OCTET STRING at byte 22 of a PKCS#8 PrivateKeyInfo (the PKCS#1 key).
    static std::optional<NSData> stripPrivateKeyHeader(const NSData& d_key);
};
