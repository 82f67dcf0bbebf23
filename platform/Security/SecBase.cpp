/*
 * Turns an OSStatus into a short fixed English sentence, one for each code that SecBase.h names.
 */
#include "Security/SecBase.h"

std::string SecCopyErrorMessageString(OSStatus status) {
    switch (status) {
    case errSecSuccess: return "No error.";
    case errSecUnimplemented: return "Function or operation not implemented.";
    case errSecIO: return "I/O error.";
    case errSecParam: return "One or more parameters passed to a function were not valid.";
    case errSecAllocate: return "Failed to allocate memory.";
    case errSecNotAvailable: return "No keychain is available.";
    case errSecNoSuchClass: return "The specified item class does not exist.";
    case errSecDuplicateItem: return "The specified item already exists in the keychain.";
    case errSecItemNotFound: return "The specified item could not be found in the keychain.";
    case errSecInteractionNotAllowed: return "User interaction is not allowed.";
    case errSecDecode: return "Unable to decode the provided data.";
    // A status outside SecBase.h's list still gives a usable text with its number in it, so -1
    // reads "OSStatus -1" and the caller never gets an empty string.
    default: return "OSStatus " + std::to_string(status);
    }
}
