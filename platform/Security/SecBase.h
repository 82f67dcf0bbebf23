#pragma once
// Result codes of the keychain functions (SecItem.h), as the platform numbers them.

#include <cstdint>
#include <string>

#include "Foundation/NSError.h"  // NSOSStatusErrorDomain

using OSStatus = int32_t;

enum : OSStatus {
    errSecSuccess = 0,
    errSecUnimplemented = -4,
    errSecIO = -36,
    errSecParam = -50,
    errSecAllocate = -108,
    errSecNotAvailable = -25291,
    errSecNoSuchClass = -25294,
    errSecDuplicateItem = -25299,
    errSecItemNotFound = -25300,
    errSecInteractionNotAllowed = -25308,
    errSecDecode = -26275,
};

// A short English text for a status (never holds item contents).
std::string SecCopyErrorMessageString(OSStatus status);
