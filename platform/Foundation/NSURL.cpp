/*
 * Holds a URL as its original text and two sets of parsed parts: _relative as written and
 * _resolved after merging with the base, one shared object when there is nothing to merge.
 * Accessors read _resolved, except those for the relative form, and percent-decode the path, host,
 * user and password on the way out. Editing methods copy _resolved, change the still-encoded path
 * and pass it to withParts, which writes it as text and parses that again. initWithString must
 * have succeeded before other calls, as they dereference the parts unchecked.
 */
#include "Foundation/NSURL.h"

#include <filesystem>

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURLParts.h"

namespace {

// Text that cannot be decoded comes back empty, the same as an absent part.
std::string decoded(const std::string& text) { return NSString::stringByRemovingPercentEncoding(text).value_or(""); }

// Takes off one slash at most and keeps the root: "/a/" gives "/a", "/" stays "/".
std::string withoutTrailingSlash(std::string path) {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string encodedPathPiece(std::string_view text) {
    return NSString::stringByAddingPercentEncodingWithAllowedCharacters(text, NSCharacterSet::URLPathAllowedCharacterSet());
}

// Where the last segment of an encoded path starts and ends (a trailing slash excluded).
std::pair<size_t, size_t> lastSegment(const std::string& path) {
    // For "/a/b/" the end moves from 5 to 4 and the slash before it is at 2, giving {3, 4}, the
    // "b". The root "/" gives {1, 1} and an empty path {0, 0}: equal ends mean there is no
    // segment.
    size_t end = path.size();
    if (end > 1 && path[end - 1] == '/') --end;
    size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (start > end) start = end;
    return {start, end};
}

}  // namespace

NSURL::~NSURL() = default;

std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text) {
    auto url = NSAlloc<NSURL>();
    return url->initWithString(text) ? url : nullptr;
}

std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text, const std::shared_ptr<NSURL>& baseURL) {
    auto url = NSAlloc<NSURL>();
    return url->initWithString(text, baseURL) ? url : nullptr;
}

bool NSURL::initWithString(std::string_view text, std::shared_ptr<NSURL> baseURL) {
    // Empty text is refused only without a base; with one it is a valid reference to the base
    // document.
    if (text.empty() && !baseURL) return false;
    auto parts = NSURLParts::parse(text);
    if (!parts) return false;
    _relativeString = std::string(text);
    _relative = std::make_shared<NSURLParts>(*parts);
    // A reference with its own scheme stands alone; the base is kept only to be reported.
    if (baseURL && !parts->scheme) {
        _resolved = std::make_shared<NSURLParts>(NSURLParts::resolve(*baseURL->_resolved, *parts));
    } else {
        _resolved = _relative;
    }
    _baseURL = std::move(baseURL);
    return true;
}

std::shared_ptr<NSURL> NSURL::fileURLWithPath(std::string_view path) {
    if (path.empty()) return nullptr;
    std::error_code error;
    // A trailing slash settles it without touching the disk. The error_code form does not throw on
    // a failed lookup, so a path that does not exist counts as a plain file.
    bool directory = path.back() == '/' || std::filesystem::is_directory(std::filesystem::path(std::string(path)), error);
    return fileURLWithPath(path, directory);
}

std::shared_ptr<NSURL> NSURL::fileURLWithPath(std::string_view path, bool isDirectory) {
    if (path.empty()) return nullptr;
    std::string absolute(path);
    // Expanded before the test for a leading "/", so a home path is not joined to the working
    // folder.
    if (absolute[0] == '~') absolute = NSString::stringByExpandingTildeInPath(absolute);
    if (absolute[0] != '/') {
        std::error_code error;
        std::string cwd = std::filesystem::current_path(error).string();
        absolute = NSString::stringByAppendingPathComponent(error ? "/" : cwd, absolute);
    }
    std::string folded = NSString::stringByAppendingPathComponent("/", absolute);  // folds "//", drops a trailing "/"
    // The root already ends with a slash and must not become "//".
    if (isDirectory && folded.back() != '/') folded += '/';
    return URLWithString("file://" + encodedPathPiece(folded));
}

std::string NSURL::absoluteString() const { return _resolved->string(); }

std::shared_ptr<NSURL> NSURL::absoluteURL() const {
    // Without a base the URL is its own absolute form. Dropping const is tolerable because a URL
    // does not change once made, but the object must be owned by a shared_ptr, or shared_from_this
    // throws.
    if (!_baseURL) return std::const_pointer_cast<NSURL>(std::static_pointer_cast<const NSURL>(shared_from_this()));
    // The resolved parts are what the absolute text reads as: shared, not read again.
    auto url = NSAlloc<NSURL>();
    url->_relativeString = absoluteString();
    url->_relative = url->_resolved = _resolved;
    return url;
}

std::string NSURL::scheme() const { return _resolved->scheme.value_or(""); }

// The brackets come off before decoding: "[::1]" has size 5, and substr(1, 3) leaves "::1".
std::string NSURL::host() const {
    std::string host = _resolved->host.value_or("");
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return decoded(host);
}

// A URL that names no port gives nullopt, not the default port of its scheme.
std::optional<int> NSURL::port() const {
    if (!_resolved->port) return std::nullopt;
    return NSString::intValue(*_resolved->port);
}

std::string NSURL::user() const { return decoded(_resolved->user.value_or("")); }
std::string NSURL::password() const { return decoded(_resolved->password.value_or("")); }
// Decoded first, then trimmed, so an encoded slash at the end goes too: "/a%2F" gives "/a".
std::string NSURL::path() const { return withoutTrailingSlash(decoded(_resolved->path)); }
std::string NSURL::relativePath() const { return withoutTrailingSlash(decoded(_relative->path)); }
std::string NSURL::query() const { return _resolved->query.value_or(""); }
std::string NSURL::fragment() const { return _resolved->fragment.value_or(""); }
std::string NSURL::percentEncodedPath() const { return _resolved->path; }

// Works on the decoded path, where an encoded slash looks like a separator: for "/x/a%2Fb" the
// last component is "b".
std::string NSURL::lastPathComponent() const { return NSString::lastPathComponent(path()); }
std::string NSURL::pathExtension() const { return NSString::pathExtension(path()); }
std::vector<std::string> NSURL::pathComponents() const { return NSString::pathComponents(path()); }

bool NSURL::isFileURL() const { return NSString::lowercaseString(scheme()) == "file"; }

// Looks at the encoded path because path() has already lost the trailing slash.
bool NSURL::hasDirectoryPath() const { return !_resolved->path.empty() && _resolved->path.back() == '/'; }

// Null when the parts do not form a valid URL. The result has no base, even when the edited URL
// had one, because the text is built from resolved parts.
std::shared_ptr<NSURL> NSURL::withParts(const NSURLParts& parts) const {
    auto text = parts.validString();
    return text ? URLWithString(*text) : nullptr;
}

std::shared_ptr<NSURL> NSURL::URLByAppendingPathComponent(std::string_view component) const {
    return URLByAppendingPathComponent(component, false);
}

std::shared_ptr<NSURL> NSURL::URLByAppendingPathComponent(std::string_view component, bool isDirectory) const {
    NSURLParts parts = *_resolved;
    std::string piece = encodedPathPiece(component);
    while (!piece.empty() && piece.front() == '/') piece.erase(0, 1);
    if (parts.path.empty()) {
        if (parts.hasAuthority()) parts.path = "/";
    } else if (parts.path.back() != '/') {
        parts.path += '/';
    }
    parts.path += piece;
    if (isDirectory && !parts.path.empty() && parts.path.back() != '/') parts.path += '/';
    return withParts(parts);
}

std::shared_ptr<NSURL> NSURL::URLByDeletingLastPathComponent() const {
    NSURLParts parts = *_resolved;
    if (parts.path.empty() || parts.path == "/") {
        parts.path = "/";
        return withParts(parts);
    }
    auto [start, end] = lastSegment(parts.path);
    // Erases to the end of the path, trailing slash included, so "/a/b" and "/a/b/" both become
    // "/a/".
    parts.path.erase(start);
    // A lone relative segment such as "b" leaves nothing, and "./" still names its folder.
    if (parts.path.empty()) parts.path = parts.hasAuthority() ? "/" : "./";
    return withParts(parts);
}

std::shared_ptr<NSURL> NSURL::URLByAppendingPathExtension(std::string_view extension) const {
    NSURLParts parts = *_resolved;
    auto [start, end] = lastSegment(parts.path);
    if (start >= end) return nullptr;
    // Inserted at the segment's end, before a trailing slash: "/a/b/" with "txt" becomes
    // "/a/b.txt/".
    parts.path.insert(end, "." + encodedPathPiece(extension));
    return withParts(parts);
}

std::shared_ptr<NSURL> NSURL::URLByDeletingPathExtension() const {
    NSURLParts parts = *_resolved;
    auto [start, end] = lastSegment(parts.path);
    size_t dot = parts.path.rfind('.', end == 0 ? 0 : end - 1);
    // The dot must lie inside the last segment with text on both sides: "a.tar.gz" becomes
    // "a.tar", while ".profile", "a." and a dot in an earlier folder name are left alone.
    if (dot != std::string::npos && dot > start && dot + 1 < end) parts.path.erase(dot, end - dot);
    return withParts(parts);
}

std::shared_ptr<NSURL> NSURL::standardizedURL() const {
    NSURLParts parts = *_resolved;
    parts.path = NSURLParts::removeDotSegments(parts.path);
    return withParts(parts);
}

std::string NSURL::description() const {
    if (!_baseURL) return _relativeString;
    return _relativeString + " -- " + _baseURL->absoluteString();
}

// Compares the texts along the whole chain of bases, so a relative URL and its absoluteURL() are
// not equal although both load the same address.
bool NSURL::isEqualToURL(const NSURL& other) const {
    if (_relativeString != other._relativeString) return false;
    if (!_baseURL || !other._baseURL) return !_baseURL && !other._baseURL;
    return _baseURL->isEqualToURL(*other._baseURL);
}

bool NSURL::isEqual(const std::shared_ptr<const NSObject>& other) const {
    auto url = std::dynamic_pointer_cast<const NSURL>(other);
    return url && isEqualToURL(*url);
}

// Agrees with isEqual: equal texts on equal bases resolve to the same absolute text. Unequal URLs
// may share a hash.
size_t NSURL::hash() const { return std::hash<std::string>()(absoluteString()); }
