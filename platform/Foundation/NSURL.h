#pragma once
// URLs as the platform of this age parsed them: a text is a URL only when it is a valid URI
// reference by RFC 3986 (no blanks, no unencoded non-ASCII, "%" only before two hex digits), else
// URLWithString gives nullptr. A URL is immutable; share it freely between threads.
//
// Parts come back as texts, empty when absent (the platform's nil); path, host, user and password are
// percent-decoded, query and fragment as written. Relative URLs keep their base; their parts read
// from the resolved (absolute) URL, as on the platform.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSObject.h"

struct NSURLParts;

class NSURL : public NSObject {
public:
    // nullptr for text that is not a valid URL reference, and for the empty text.
    static std::shared_ptr<NSURL> URLWithString(std::string_view text);
    // The text read relative to the base (RFC 3986 resolution); nullptr when the text is invalid.
    static std::shared_ptr<NSURL> URLWithString(std::string_view text, const std::shared_ptr<NSURL>& baseURL);
    // "file://" and the percent-encoded absolute path (a relative path is taken from the working
    // folder). A folder gets a trailing slash: asked for, or found on the disk when not said.
    // nullptr for the empty path.
    static std::shared_ptr<NSURL> fileURLWithPath(std::string_view path);
    static std::shared_ptr<NSURL> fileURLWithPath(std::string_view path, bool isDirectory);
    // The two-step form: false when the text is not a valid URL reference.
    bool initWithString(std::string_view text, std::shared_ptr<NSURL> baseURL = nullptr);
    ~NSURL() override;

    const std::string& relativeString() const { return _relativeString; }
    std::string absoluteString() const;
    const std::shared_ptr<NSURL>& baseURL() const { return _baseURL; }
    std::shared_ptr<NSURL> absoluteURL() const;

    std::string scheme() const;
    std::string host() const;  // without the brackets of an IPv6 literal
    std::optional<int> port() const;
    std::string user() const;
    std::string password() const;
    // Decoded, without a trailing slash (except the root "/"); empty when it does not decode to UTF-8.
    std::string path() const;
    std::string relativePath() const;  // the same, of the relative part alone
    std::string query() const;
    std::string fragment() const;
    std::string percentEncodedPath() const;  // as written, trailing slash kept

    std::string lastPathComponent() const;
    std::string pathExtension() const;
    std::vector<std::string> pathComponents() const;  // "/", then the segments
    bool isFileURL() const;
    bool hasDirectoryPath() const;  // the path ends with "/"

    // The component is percent-encoded and added to the path before any query and fragment.
    std::shared_ptr<NSURL> URLByAppendingPathComponent(std::string_view component) const;
    std::shared_ptr<NSURL> URLByAppendingPathComponent(std::string_view component, bool isDirectory) const;
    std::shared_ptr<NSURL> URLByDeletingLastPathComponent() const;
    // nullptr when the path has no last component to extend.
    std::shared_ptr<NSURL> URLByAppendingPathExtension(std::string_view extension) const;
    std::shared_ptr<NSURL> URLByDeletingPathExtension() const;
    // The path with "." and ".." segments removed.
    std::shared_ptr<NSURL> standardizedURL() const;

    std::string description() const override;  // the relative text, and " -- base" for a relative URL
    // Equal when the relative texts and the bases are equal.
    bool isEqual(const std::shared_ptr<const NSObject>& other) const override;
    bool isEqualToURL(const NSURL& other) const;
    size_t hash() const override;

private:
    std::shared_ptr<NSURL> withParts(const NSURLParts& parts) const;

    std::string _relativeString;
    std::shared_ptr<NSURL> _baseURL;
    std::shared_ptr<const NSURLParts> _relative;  // as written
    std::shared_ptr<const NSURLParts> _resolved;  // against the base
};

inline bool operator==(const NSURL& a, const NSURL& b) { return a.isEqualToURL(b); }
