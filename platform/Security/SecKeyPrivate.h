#pragma once
// Internal to the Security library: key references made from the DER the keychain keeps.

#include "Foundation/NSData.h"
#include "Security/SecKey.h"

// An RSA key from PKCS#1 DER: RSAPrivateKey when isPrivate, else RSAPublicKey. Nil when it does not parse.
SecKeyRef NimbravaSecKeyCreateWithPKCS1(const NSData& der, bool isPrivate);
