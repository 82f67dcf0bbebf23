/*
 * Splits a URI reference into percent-encoded parts, checks each against the characters its place
 * may hold, and joins parts into text again. parse() cuts from the outside in: scheme, fragment,
 * query, then authority, and what remains is the path. A failed check gives an empty optional, so
 * half-filled parts never leave it. Nothing is decoded, which lets string() write the parts
 * without escaping them. validString() refuses combinations whose text would split differently,
 * and resolve() combines two split references, using removeDotSegments() to tidy the paths it
 * builds.
 */
#include "Foundation/NSURLParts.h"

#include <cctype>

namespace {

// Where char is signed, a byte above 127 would reach isxdigit as a negative value, which is
// undefined; the cast prevents that.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isUnreserved(char c) { return isAlpha(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

// A "%" is refused here, because isValidEncoded consumes whole escapes before it asks about a
// character.
bool allowedIn(char c, NSURLParts::Part part) {
    if (isUnreserved(c) || isSubDelim(c)) return true;
    switch (part) {
    case NSURLParts::Part::User: return false;  // ":" separates the password
    case NSURLParts::Part::Password: return c == ':';
    case NSURLParts::Part::Host: return false;
    case NSURLParts::Part::Path: return c == ':' || c == '@' || c == '/';
    case NSURLParts::Part::Query:
    case NSURLParts::Part::Fragment: return c == ':' || c == '@' || c == '/' || c == '?';
    }
    return false;
}

bool validScheme(std::string_view s) {
    if (s.empty() || !isAlpha(s[0])) return false;
    for (char c : s)
        if (!(isAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.')) return false;
    return true;
}

// An IP literal between brackets: IPv6 (hex, ":", "." for an IPv4 tail) or "v" future forms.
bool validIPLiteral(std::string_view inner) {
    if (inner.empty()) return false;
    if (inner[0] == 'v' || inner[0] == 'V') {
        for (char c : inner.substr(1))
            if (!(isUnreserved(c) || isSubDelim(c) || c == ':')) return false;
        return inner.find('.') != std::string_view::npos;
    }
    if (inner.find(':') == std::string_view::npos) return false;
    for (char c : inner)
        if (!(isHex(c) || c == ':' || c == '.')) return false;
    return true;
}

// Takes the text after the colon; an empty one passes, and parseAuthority then leaves the port
// unset.
bool validPort(std::string_view port) {
    if (port.size() > 5) {
        // Leading zeros aside, more than five digits is past 65535.
        size_t first = port.find_first_not_of('0');
        // Nothing but zeros is port 0, however long. "0000080" goes on as "80", while "0123456"
        // still has six digits and fails.
        if (first == std::string_view::npos) return true;
        port = port.substr(first);
        if (port.size() > 5) return false;
    }
    // At most five characters are left, so the value cannot exceed 99999 and the sum cannot
    // overflow.
    long value = 0;
    for (char c : port) {
        if (!isAsciiDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return value <= 65535;
}

// Fills parts as it goes and may leave some set when it returns false; parse() then discards the
// whole object.
bool parseAuthority(std::string_view authority, NSURLParts& parts) {
    std::string_view hostPort = authority;
    // The last "@" ends the user info. In "a@b@host" the user would be "a@b", which fails the
    // check because a user may hold "@" only as "%40".
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        std::string_view userInfo = authority.substr(0, at);
        hostPort = authority.substr(at + 1);
        // Only the first colon separates, so "u:p:q" gives user "u" and password "p:q". Without a
        // colon, substr takes the whole text as the user and the password stays unset, which
        // differs from an empty one.
        size_t colon = userInfo.find(':');
        std::string_view user = userInfo.substr(0, colon);
        if (!NSURLParts::isValidEncoded(user, NSURLParts::Part::User)) return false;
        parts.user = std::string(user);
        if (colon != std::string_view::npos) {
            std::string_view password = userInfo.substr(colon + 1);
            if (!NSURLParts::isValidEncoded(password, NSURLParts::Part::Password)) return false;
            parts.password = std::string(password);
        }
    }
    std::string_view host, rest;
    // An IP literal holds colons of its own, so the port may be looked for only after the closing
    // bracket.
    if (!hostPort.empty() && hostPort[0] == '[') {
        size_t close = hostPort.find(']');
        if (close == std::string_view::npos || !validIPLiteral(hostPort.substr(1, close - 1))) return false;
        host = hostPort.substr(0, close + 1);
        rest = hostPort.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
    } else {
        size_t colon = hostPort.find(':');
        host = hostPort.substr(0, colon);
        // rest keeps its colon, as in the bracket case, so that both share the port code below.
        // "a:b:80" leaves ":b:80", whose port is refused for its letter.
        if (colon != std::string_view::npos) rest = hostPort.substr(colon);
        if (!NSURLParts::isValidEncoded(host, NSURLParts::Part::Host)) return false;
    }
    parts.host = std::string(host);
    if (!rest.empty()) {
        std::string_view port = rest.substr(1);
        if (!validPort(port)) return false;
        if (!port.empty()) parts.port = std::string(port);
    }
    return true;
}

}  // namespace

bool NSURLParts::isValidEncoded(std::string_view text, Part part) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 refuses it
            // before text[i + 2] is read.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
            continue;
        }
        if (!allowedIn(c, part)) return false;
    }
    return true;
}

std::optional<NSURLParts> NSURLParts::parse(std::string_view text) {
    NSURLParts parts;
    std::string_view rest = text;
    // Whichever delimiter comes first decides: "a:b/c" has scheme "a", "a/b:c" has none.
    // "localhost:80/x" therefore reads as scheme "localhost" with path "80/x".
    size_t delimiter = rest.find_first_of(":/?#");
    if (delimiter != std::string_view::npos && rest[delimiter] == ':') {
        // A colon before any "/", "?" or "#" must end a scheme; a relative path may not hold one
        // in its first segment.
        std::string_view scheme = rest.substr(0, delimiter);
        if (!validScheme(scheme)) return std::nullopt;
        parts.scheme = std::string(scheme);
        rest = rest.substr(delimiter + 1);
    }
    // The fragment goes before the query, since a "?" after "#" belongs to the fragment: "p#f?x"
    // has no query. A second "#" ends up inside the fragment and is refused there.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        std::string_view fragment = rest.substr(hash + 1);
        if (!isValidEncoded(fragment, Part::Fragment)) return std::nullopt;
        parts.fragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    if (size_t question = rest.find('?'); question != std::string_view::npos) {
        std::string_view query = rest.substr(question + 1);
        if (!isValidEncoded(query, Part::Query)) return std::nullopt;
        parts.query = std::string(query);
        rest = rest.substr(0, question);
    }
    // Query and fragment are already cut off, so only a "/" can end the authority: "//h?x=/y" has
    // host "h" and an empty path.
    if (rest.substr(0, 2) == "//") {
        size_t end = rest.find('/', 2);
        if (end == std::string_view::npos) end = rest.size();
        if (!parseAuthority(rest.substr(2, end - 2), parts)) return std::nullopt;
        rest = rest.substr(end);
    }
    if (!isValidEncoded(rest, Part::Path)) return std::nullopt;
    parts.path = std::string(rest);
    return parts;
}

std::string NSURLParts::string() const {
    std::string out;
    if (scheme) out += *scheme + ":";
    if (hasAuthority()) {
        out += "//";
        // A password without a user is still written, as ":secret@", so that it is read back as a
        // password.
        if (user || password) {
            out += user.value_or("");
            if (password) out += ":" + *password;
            out += "@";
        }
        out += host.value_or("");
        if (port) out += ":" + *port;
    }
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

std::optional<std::string> NSURLParts::validString() const {
    // Host "h" with path "p" would be written "//hp" and read back as host "hp".
    if (hasAuthority() && !path.empty() && path[0] != '/') return std::nullopt;
    // Such a path would be read back as an authority: "//x/y" would become host "x" with path
    // "/y".
    if (!hasAuthority() && path.substr(0, 2) == "//") return std::nullopt;
    if (!scheme && !hasAuthority()) {
        size_t colon = path.find(':'), slash = path.find('/');
        // Without a slash, slash is npos, the largest value, so a colon anywhere counts: "a:b" is
        // refused, "a/b:c" is not.
        if (colon != std::string::npos && colon < slash) return std::nullopt;
    }
    if (scheme && !validScheme(*scheme)) return std::nullopt;
    return string();
}

// Moves segments from in to out, dropping the dot ones. "/a/b/../c" first gives out "/a/b";
// "/../c" then cuts out to "/a" and leaves "/c", for "/a/c". Every branch shortens in, so the loop
// ends.
std::string NSURLParts::removeDotSegments(std::string_view input) {
    std::string in(input), out;
    while (!in.empty()) {
        if (in.compare(0, 3, "../") == 0) {
            in.erase(0, 3);
        } else if (in.compare(0, 2, "./") == 0) {
            in.erase(0, 2);
        } else if (in.compare(0, 3, "/./") == 0) {
            in.replace(0, 3, "/");
        } else if (in == "/.") {
            in = "/";
        } else if (in.compare(0, 4, "/../") == 0 || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            // The last segment goes together with its slash. With out already empty nothing is
            // removed, so "/../x" gives "/x" and cannot climb above the root.
            size_t slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // The search skips a leading slash, so the slash moves along with its segment and at
            // least one character is taken.
            size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            if (next == std::string::npos) next = in.size();
            out += in.substr(0, next);
            in.erase(0, next);
        }
    }
    return out;
}

NSURLParts NSURLParts::resolve(const NSURLParts& base, const NSURLParts& r) {
    NSURLParts t;
    auto copyAuthority = [&t](const NSURLParts& from) {
        t.user = from.user;
        t.password = from.password;
        t.host = from.host;
        t.port = from.port;
    };
    if (r.scheme) {
        t = r;
        t.path = removeDotSegments(r.path);
    } else {
        if (r.hasAuthority()) {
            copyAuthority(r);
            t.path = removeDotSegments(r.path);
            t.query = r.query;
        } else {
            if (r.path.empty()) {
                t.path = base.path;
                // Tests whether a query is present, not whether it has text: "#f" keeps the base's
                // query, while a bare "?" replaces it with an empty one.
                t.query = r.query ? r.query : base.query;
            } else {
                if (r.path[0] == '/') {
                    t.path = removeDotSegments(r.path);
                } else {
                    std::string merged;
                    if (base.hasAuthority() && base.path.empty()) {
                        merged = "/" + r.path;
                    } else {
                        // The reference replaces what follows the base's last slash: "/a/b" with
                        // "../d" merges to "/a/../d", which becomes "/d".
                        size_t slash = base.path.rfind('/');
                        merged = (slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1)) + r.path;
                    }
                    t.path = removeDotSegments(merged);
                }
                t.query = r.query;
            }
            copyAuthority(base);
        }
        t.scheme = base.scheme;
    }
    // The base's fragment is never inherited, even when the reference is empty.
    t.fragment = r.fragment;
    return t;
}
