/*
 * Takes paths apart and puts them together as plain text, without looking at the file system. Most
 * operations first fold the path, so that they can count on single slashes and no trailing slash
 * except in the root, and then cut at the last slash or at the extension's dot. Standardizing
 * expands the tilde first and then rebuilds the path from the segments it keeps.
 */
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"

namespace {

// Runs of slashes folded to one, the trailing slash dropped except for the root.
std::string folded(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        // Compares with the output rather than the input, so a run of any length leaves one slash:
        // "/a//b/" becomes "/a/b" and "//" becomes "/".
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// Where the last component of a folded path starts.
size_t lastComponentStart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot in a folded path, or npos.
size_t extensionDot(const std::string& path) {
    if (path == "/") return std::string::npos;
    size_t start = lastComponentStart(path);
    size_t dot = path.rfind('.');
    // The dot must lie inside the last component with text on both sides, so ".profile", "name."
    // and "a.b/c" have no extension. In "x.tar.gz" only the last dot counts.
    if (dot == std::string::npos || dot <= start || dot + 1 >= path.size()) return std::string::npos;
    return dot;
}

}  // namespace

namespace NSString {

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component) {
    // Without this case the added slash would turn a relative component into an absolute path.
    if (path.empty()) return folded(component);
    std::string joined(path);
    joined += '/';
    joined += component;
    return folded(joined);
}

std::string lastPathComponent(std::string_view path) {
    std::string p = folded(path);
    if (p == "/" || p.empty()) return p;
    return p.substr(lastComponentStart(p));
}

std::string pathExtension(std::string_view path) {
    std::string p = folded(path);
    size_t dot = extensionDot(p);
    return dot == std::string::npos ? std::string() : p.substr(dot + 1);
}

std::string stringByDeletingLastPathComponent(std::string_view path) {
    std::string p = folded(path);
    if (p == "/") return p;
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return {};
    // The slash of a top-level entry is the root itself and must stay: "/a" gives "/", while "a"
    // gives an empty string.
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

std::string stringByDeletingPathExtension(std::string_view path) {
    std::string p = folded(path);
    size_t dot = extensionDot(p);
    return dot == std::string::npos ? p : p.substr(0, dot);
}

// Gives nullopt when the extension holds a slash or the path has no name to extend. Folding first
// puts the extension on the name: "a/" with "txt" gives "a.txt".
std::optional<std::string> stringByAppendingPathExtension(std::string_view path, std::string_view extension) {
    if (extension.find('/') != std::string_view::npos) return std::nullopt;
    std::string p = folded(path);
    if (p.empty() || p == "/") return std::nullopt;
    return p + "." + std::string(extension);
}

std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    // The root is a component of its own, so "/a/b" gives "/", "a", "b".
    if (path.front() == '/') parts.emplace_back("/");
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        size_t start = i;
        while (i < path.size() && path[i] != '/') ++i;
        if (i > start) parts.emplace_back(path.substr(start, i - start));
    }
    // The count test keeps a path made only of slashes, such as "//", to a single "/".
    if (path.size() > 1 && path.back() == '/' && parts.size() > 1) parts.emplace_back("/");
    return parts;
}

std::string pathWithComponents(const std::vector<std::string>& components) {
    std::string joined;
    for (size_t k = 0; k < components.size(); ++k) {
        if (k) joined += '/';
        joined += components[k];
    }
    // Folding absorbs the extra slash after a leading "/" component: "/", "a", "b" is joined as
    // "//a/b" and becomes "/a/b".
    return folded(joined);
}

// A leading tilde counts as absolute even before it is expanded.
bool isAbsolutePath(std::string_view path) { return !path.empty() && (path.front() == '/' || path.front() == '~'); }

std::string stringByExpandingTildeInPath(std::string_view path) {
    // Only "~" and "~/..." are expanded; a form such as "~name/x" is folded and otherwise left as
    // it is.
    if (path.empty() || path.front() != '~' || (path.size() > 1 && path[1] != '/')) return folded(path);
    return folded(NSHomeDirectory() + std::string(path.substr(1)));
}

std::string stringByStandardizingPath(std::string_view path) {
    std::string expanded = stringByExpandingTildeInPath(path);
    bool absolute = !expanded.empty() && expanded.front() == '/';
    std::vector<std::string> kept;
    size_t i = 0;
    while (i < expanded.size()) {
        while (i < expanded.size() && expanded[i] == '/') ++i;
        size_t start = i;
        while (i < expanded.size() && expanded[i] != '/') ++i;
        std::string part = expanded.substr(start, i - start);
        if (part.empty() || part == ".") continue;
        // In an absolute path ".." removes the segment kept before it, and at the root it is
        // dropped: "/a/../../b" becomes "/b".
        if (part == ".." && absolute) {  // relative paths keep their ".." segments
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (size_t k = 0; k < kept.size(); ++k) {
        if (k) out += '/';
        out += kept[k];
    }
    return out;
}

}  // namespace NSString
