/*
 * Takes a URL reference apart into parts and puts it together again, holding each text part
 * percent-encoded and the port as a number. Text enters through NSURLParts::parse(), and string()
 * hands the parts back to NSURLParts, whose verdict on the whole decides whether URL() and
 * URLRelativeToURL() have anything to build from. Plain setters encode what they are given, while
 * the percent-encoded ones check it and leave the part alone when it does not pass. The query item
 * methods keep no list of their own: they read from and write to the one query text.
 */
#include "Foundation/NSURLComponents.h"

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURLParts.h"

namespace {

using Part = NSURLParts::Part;

// An empty result can mean an absent part or one that does not decode; the percent-encoded
// accessor tells the two apart.
std::optional<std::string> decodedPart(const std::optional<std::string>& part) {
    if (!part) return std::nullopt;
    return NSString::stringByRemovingPercentEncoding(*part);
}

std::optional<std::string> encodedPart(const std::optional<std::string>& part, const NSCharacterSet& allowed) {
    if (!part) return std::nullopt;
    return NSString::stringByAddingPercentEncodingWithAllowedCharacters(*part, allowed);
}

// Absence passes, so a percent-encoded setter given an empty optional removes the part.
bool validPart(const std::optional<std::string>& part, Part kind) {
    return !part || NSURLParts::isValidEncoded(*part, kind);
}

// "&" and "=" are legal in a query but separate items and names, so a name must have them encoded:
// "a=b" becomes "a%3Db".
const NSCharacterSet& queryNameAllowed() {
    static const NSCharacterSet set = [] {
        NSCharacterSet s = NSCharacterSet::URLQueryAllowedCharacterSet();
        s.removeCharactersInString("&=");
        return s;
    }();
    return set;
}

// "=" may stay, since pieces are split at their first "=" only: name "x" with value "1=2" gives
// "x=1=2", which reads back the same.
const NSCharacterSet& queryValueAllowed() {
    static const NSCharacterSet set = [] {
        NSCharacterSet s = NSCharacterSet::URLQueryAllowedCharacterSet();
        s.removeCharactersInString("&");
        return s;
    }();
    return set;
}

// Decoded, or the text as it stands when it does not decode.
std::string decodedOrRaw(const std::string& text) {
    return NSString::stringByRemovingPercentEncoding(text).value_or(text);
}

}  // namespace

NSURLComponents::~NSURLComponents() = default;

std::shared_ptr<NSURLComponents> NSURLComponents::components() { return NSAlloc<NSURLComponents>(); }

std::shared_ptr<NSURLComponents> NSURLComponents::componentsWithString(std::string_view text) {
    auto components = NSAlloc<NSURLComponents>();
    return components->initWithString(text) ? components : nullptr;
}

std::shared_ptr<NSURLComponents> NSURLComponents::componentsWithURL(const std::shared_ptr<NSURL>& url,
                                                                    bool resolvingAgainstBaseURL) {
    if (!url) return nullptr;
    return componentsWithString(resolvingAgainstBaseURL ? url->absoluteString() : url->relativeString());
}

// All parts are replaced or, when the text does not parse, none: the check comes before the first
// assignment.
bool NSURLComponents::initWithString(std::string_view text) {
    auto parts = NSURLParts::parse(text);
    if (!parts) return false;
    _scheme = parts->scheme;
    _user = parts->user;
    _password = parts->password;
    _host = parts->host;
    _port.reset();
    // Holding the port as an int drops its spelling: ":080" is written back as ":80".
    if (parts->port) _port = NSString::intValue(*parts->port);
    _path = parts->path;
    _query = parts->query;
    _fragment = parts->fragment;
    return true;
}

// Setters judge a part by itself, so a bad combination, such as a host with the path "a", shows
// only here.
std::optional<std::string> NSURLComponents::string() const {
    NSURLParts parts;
    parts.scheme = _scheme;
    parts.user = _user;
    parts.password = _password;
    parts.host = _host;
    if (_port) parts.port = std::to_string(*_port);
    parts.path = _path;
    parts.query = _query;
    parts.fragment = _fragment;
    return parts.validString();
}

std::shared_ptr<NSURL> NSURLComponents::URL() const {
    auto text = string();
    return text ? NSURL::URLWithString(*text) : nullptr;
}

std::shared_ptr<NSURL> NSURLComponents::URLRelativeToURL(const std::shared_ptr<NSURL>& baseURL) const {
    auto text = string();
    return text ? NSURL::URLWithString(*text, baseURL) : nullptr;
}

void NSURLComponents::setScheme(std::optional<std::string> scheme) {
    if (scheme) {
        // The parser judges the name, and the comparison catches text it would split further:
        // "http:x" is parsed as "http:x:", whose scheme is "http", so the call is ignored.
        auto parsed = NSURLParts::parse(*scheme + ":");
        if (!parsed || parsed->scheme != scheme) return;
    }
    _scheme = std::move(scheme);
}

std::optional<std::string> NSURLComponents::user() const { return decodedPart(_user); }
void NSURLComponents::setUser(std::optional<std::string> user) {
    _user = encodedPart(user, NSCharacterSet::URLUserAllowedCharacterSet());
}
void NSURLComponents::setPercentEncodedUser(std::optional<std::string> user) {
    if (validPart(user, Part::User)) _user = std::move(user);
}

std::optional<std::string> NSURLComponents::password() const { return decodedPart(_password); }
void NSURLComponents::setPassword(std::optional<std::string> password) {
    _password = encodedPart(password, NSCharacterSet::URLPasswordAllowedCharacterSet());
}
void NSURLComponents::setPercentEncodedPassword(std::optional<std::string> password) {
    if (validPart(password, Part::Password)) _password = std::move(password);
}

std::optional<std::string> NSURLComponents::host() const { return decodedPart(_host); }
void NSURLComponents::setHost(std::optional<std::string> host) {
    _host = encodedPart(host, NSCharacterSet::URLHostAllowedCharacterSet());
}
void NSURLComponents::setPercentEncodedHost(std::optional<std::string> host) {
    if (!host) {
        _host.reset();
        return;
    }
    // A host is a registered name or a bracketed IP literal.
    auto parsed = NSURLParts::parse("//" + *host);
    // Text that reaches beyond the host comes back different: "a/b" gives the host "a" and is
    // ignored, and so is "a:80", whose port the parser takes off.
    if (parsed && parsed->host == host && !parsed->port && !parsed->user) _host = std::move(host);
}

void NSURLComponents::setPort(std::optional<int> port) {
    if (port && (*port < 0 || *port > 65535)) return;
    _port = port;
}

std::string NSURLComponents::path() const { return NSString::stringByRemovingPercentEncoding(_path).value_or(""); }
void NSURLComponents::setPath(std::string_view path) {
    // Unlike the path set of a URL, ";" stays as it is: it is legal in a path.
    static const NSCharacterSet allowed = [] {
        NSCharacterSet s = NSCharacterSet::URLPathAllowedCharacterSet();
        s.addCharactersInString(";");
        return s;
    }();
    _path = NSString::stringByAddingPercentEncodingWithAllowedCharacters(path, allowed);
}
void NSURLComponents::setPercentEncodedPath(std::string_view path) {
    if (NSURLParts::isValidEncoded(path, Part::Path)) _path = std::string(path);
}

std::optional<std::string> NSURLComponents::query() const { return decodedPart(_query); }
void NSURLComponents::setQuery(std::optional<std::string> query) {
    _query = encodedPart(query, NSCharacterSet::URLQueryAllowedCharacterSet());
}
void NSURLComponents::setPercentEncodedQuery(std::optional<std::string> query) {
    if (validPart(query, Part::Query)) _query = std::move(query);
}

std::optional<std::string> NSURLComponents::fragment() const { return decodedPart(_fragment); }
void NSURLComponents::setFragment(std::optional<std::string> fragment) {
    _fragment = encodedPart(fragment, NSCharacterSet::URLFragmentAllowedCharacterSet());
}
void NSURLComponents::setPercentEncodedFragment(std::optional<std::string> fragment) {
    if (validPart(fragment, Part::Fragment)) _fragment = std::move(fragment);
}

// "a=1&b&c=" gives "a" with "1", "b" with no value and "c" with an empty value, so setting the
// items again restores the same text.
std::optional<std::vector<NSURLQueryItem>> NSURLComponents::percentEncodedQueryItems() const {
    if (!_query) return std::nullopt;
    std::vector<NSURLQueryItem> items;
    // Splitting an empty text would give one empty piece, and so an item with an empty name.
    if (_query->empty()) return items;
    for (const auto& piece : NSString::componentsSeparatedByString(*_query, "&")) {
        size_t equals = piece.find('=');
        if (equals == std::string::npos) items.push_back({piece, std::nullopt});
        else items.push_back({piece.substr(0, equals), piece.substr(equals + 1)});
    }
    return items;
}

// Decoding comes after the split, so an encoded separator stays inside its item: "a%26b=1" is one
// item named "a&b". A name or value that does not decode, such as "%FF", is given as it stands.
std::optional<std::vector<NSURLQueryItem>> NSURLComponents::queryItems() const {
    auto items = percentEncodedQueryItems();
    if (!items) return items;
    for (auto& item : *items) {
        item.name = decodedOrRaw(item.name);
        if (item.value) item.value = decodedOrRaw(*item.value);
    }
    return items;
}

// An empty optional removes the query, while an empty list leaves one that is present but empty
// and reads back as an empty list.
void NSURLComponents::setQueryItems(std::optional<std::vector<NSURLQueryItem>> items) {
    if (!items) {
        _query.reset();
        return;
    }
    std::string query;
    for (size_t k = 0; k < items->size(); ++k) {
        const auto& item = (*items)[k];
        if (k) query += '&';
        query += NSString::stringByAddingPercentEncodingWithAllowedCharacters(item.name, queryNameAllowed());
        if (item.value)
            query += "=" + NSString::stringByAddingPercentEncodingWithAllowedCharacters(*item.value, queryValueAllowed());
    }
    _query = std::move(query);
}

void NSURLComponents::setPercentEncodedQueryItems(std::optional<std::vector<NSURLQueryItem>> items) {
    if (!items) {
        _query.reset();
        return;
    }
    // The new query is built aside and stored only after the last item passes, so one bad item
    // leaves the old query whole.
    std::string query;
    for (size_t k = 0; k < items->size(); ++k) {
        const auto& item = (*items)[k];
        // A raw "&" or, in a name, "=" is valid query text but would split differently when read
        // back; in a value "=" does no harm.
        bool valid = NSURLParts::isValidEncoded(item.name, Part::Query) && item.name.find_first_of("&=") == std::string::npos;
        if (item.value) valid = valid && NSURLParts::isValidEncoded(*item.value, Part::Query) &&
                                item.value->find('&') == std::string::npos;
        if (!valid) return;
        if (k) query += '&';
        query += item.name;
        if (item.value) query += "=" + *item.value;
    }
    _query = std::move(query);
}

std::string NSURLComponents::description() const {
    return "<NSURLComponents> " + string().value_or("(invalid)");
}
