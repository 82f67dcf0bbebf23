#pragma once
// Internal to the Foundation library: URI references split into their parts (RFC 3986), shared by
// NSURL and NSURLComponents. Every part is kept percent-encoded, exactly as written.

#include <optional>
#include <string>
#include <string_view>

struct NSURLParts {
    std::optional<std::string> scheme;
    std::optional<std::string> user, password;
    std::optional<std::string> host;  // set (maybe empty) exactly when there is an authority ("//")
    std::optional<std::string> port;  // the digits as written
    std::string path;
    std::optional<std::string> query, fragment;

    bool hasAuthority() const { return host || user || password || port; }

    // A URI reference by RFC 3986, strictly: empty optional for characters a URL may not hold
    // (blanks, non-ASCII, "<>\"{}|\\^`", a second "#"), a "%" without two hex digits, a bad scheme
    // or port (ports above 65535 included), or an unclosed "[". The empty text is a valid (empty)
    // reference.
    static std::optional<NSURLParts> parse(std::string_view text);
    // The reference written back: scheme ":" "//" authority path "?" query "#" fragment.
    std::string string() const;
    // Empty optional when the parts cannot form a reference that reads back the same (a path
    // without "/" after an authority, "//" opening a path without one, ":" in the first segment
    // of a relative path).
    std::optional<std::string> validString() const;

    // RFC 3986 section 5.2: the reference resolved against an absolute base.
    static NSURLParts resolve(const NSURLParts& base, const NSURLParts& reference);
    static std::string removeDotSegments(std::string_view path);

    // Character classes of RFC 3986 for checking percent-encoded parts.
    enum class Part { User, Password, Host, Path, Query, Fragment };
    static bool isValidEncoded(std::string_view text, Part part);
};
