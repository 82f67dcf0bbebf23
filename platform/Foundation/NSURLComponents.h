#pragma once
// A URL taken apart, to read or build one piece by piece. Each part is kept percent-encoded; the
// plain accessors decode and encode (with the platform's allowed set of that part), the
// percentEncoded... ones take and give the text as it stands in the URL. An absent part is an empty
// optional (the platform's nil), which differs from an empty one ("http://a?" has an empty query).
//
// Setting a percent-encoded part that is not valid percent-encoded text for that part (the platform
// raised an exception) changes nothing. Not for concurrent changes; one thread at a time.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/NSURL.h"

struct NSURLQueryItem {
    std::string name;
    std::optional<std::string> value;  // empty optional: the name alone, no "="

    static NSURLQueryItem queryItemWithName(std::string name, std::optional<std::string> value) {
        return {std::move(name), std::move(value)};
    }
    bool operator==(const NSURLQueryItem&) const = default;
};

class NSURLComponents : public NSObject {
public:
    static std::shared_ptr<NSURLComponents> components();  // every part absent, the path empty
    // nullptr when the text is not a valid URL reference (the rules of NSURL; the empty text is valid).
    static std::shared_ptr<NSURLComponents> componentsWithString(std::string_view text);
    // The URL's parts; with resolvingAgainstBaseURL those of its absolute form, else of its relative text.
    static std::shared_ptr<NSURLComponents> componentsWithURL(const std::shared_ptr<NSURL>& url,
                                                              bool resolvingAgainstBaseURL);
    bool initWithString(std::string_view text);
    ~NSURLComponents() override;

    // nullptr when the parts do not make a URL: a path not starting with "/" after a host, a path
    // starting with "//" without one, or the empty reference.
    std::shared_ptr<NSURL> URL() const;
    std::shared_ptr<NSURL> URLRelativeToURL(const std::shared_ptr<NSURL>& baseURL) const;
    // The text of the URL; empty optional in the cases where URL() is nullptr (the empty text aside).
    std::optional<std::string> string() const;

    std::optional<std::string> scheme() const { return _scheme; }
    void setScheme(std::optional<std::string> scheme);  // ignored unless a valid scheme (or absent)

    // Decoded reads give an empty optional (path: "") when the part does not decode to UTF-8.
    std::optional<std::string> user() const;
    void setUser(std::optional<std::string> user);
    std::optional<std::string> percentEncodedUser() const { return _user; }
    void setPercentEncodedUser(std::optional<std::string> user);

    std::optional<std::string> password() const;
    void setPassword(std::optional<std::string> password);
    std::optional<std::string> percentEncodedPassword() const { return _password; }
    void setPercentEncodedPassword(std::optional<std::string> password);

    std::optional<std::string> host() const;
    void setHost(std::optional<std::string> host);
    std::optional<std::string> percentEncodedHost() const { return _host; }
    void setPercentEncodedHost(std::optional<std::string> host);

    std::optional<int> port() const { return _port; }
    void setPort(std::optional<int> port);  // ignored for values outside 0-65535

    std::string path() const;
    void setPath(std::string_view path);
    const std::string& percentEncodedPath() const { return _path; }
    void setPercentEncodedPath(std::string_view path);

    std::optional<std::string> query() const;
    void setQuery(std::optional<std::string> query);
    std::optional<std::string> percentEncodedQuery() const { return _query; }
    void setPercentEncodedQuery(std::optional<std::string> query);

    std::optional<std::string> fragment() const;
    void setFragment(std::optional<std::string> fragment);
    std::optional<std::string> percentEncodedFragment() const { return _fragment; }
    void setPercentEncodedFragment(std::optional<std::string> fragment);

    // The query split at "&" and each piece at its first "=", names and values decoded ("+" stays
    // "+"); an empty optional when there is no query. Setting encodes names and values with the
    // query-allowed set, and also "&" in both and "=" in names, so that they read back the same; "+"
    // is left as it is, as on the platform.
    std::optional<std::vector<NSURLQueryItem>> queryItems() const;
    void setQueryItems(std::optional<std::vector<NSURLQueryItem>> items);
    std::optional<std::vector<NSURLQueryItem>> percentEncodedQueryItems() const;
    void setPercentEncodedQueryItems(std::optional<std::vector<NSURLQueryItem>> items);  // ignored when not valid

    std::string description() const override;

private:
    std::optional<std::string> _scheme, _user, _password, _host;
    std::optional<int> _port;
    std::string _path;
    std::optional<std::string> _query, _fragment;
};
