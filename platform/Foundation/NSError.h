#pragma once
// A failure as the design passes it to failure blocks: domain, code and user info. A value; an
// absent error is an empty std::optional or a null NSError* out-parameter.

#include <string>

#include "Foundation/PlistValue.h"

inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSUnderlyingErrorKey = "NSUnderlyingError";
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
// Errors that carry a platform status code (OSStatus) as their code.
inline constexpr const char* NSOSStatusErrorDomain = "NSOSStatusErrorDomain";

struct NSError {
    std::string domain;
    long code = 0;
    NSDictionary userInfo;

    static NSError errorWithDomain(std::string domain, long code, NSDictionary userInfo = {}) {
        return NSError{std::move(domain), code, std::move(userInfo)};
    }
    // The user info's description, else the platform's generic text.
    std::string localizedDescription() const;
    std::string description() const;
    bool operator==(const NSError&) const = default;
};

// Sets *out when the caller asked for the error (the platform's NSError** convention).
inline void NSErrorSet(NSError* out, NSError error) {
    if (out) *out = std::move(error);
}
