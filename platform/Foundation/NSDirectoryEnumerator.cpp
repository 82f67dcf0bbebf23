/*
 * Walks a folder tree one entry at a time, advancing the iterator at the start of the next call
 * rather than after giving a result. That delay lets a skip request still act on the folder just
 * given. The last relative path is kept and joined to the root when attributes are asked for. The
 * walk state is freed at the end, after which further calls return the empty text.
 */
#include "Foundation/NSDirectoryEnumerator.h"

#include <filesystem>

#include "Foundation/NSFileManager.h"

namespace fs = std::filesystem;

struct NSDirectoryEnumerator::Walk {
    fs::recursive_directory_iterator it;
    size_t prefixLength = 0;
    // The iterator still stands on the entry last given, so skipDescendants can act on it.
    bool advancePending = false;
};

NSDirectoryEnumerator::NSDirectoryEnumerator() = default;
NSDirectoryEnumerator::~NSDirectoryEnumerator() = default;

void NSDirectoryEnumerator::initWithPath(const std::string& path) {
    _root = path;
    std::error_code code;
    fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, code);
    if (code) return;
    _walk = std::make_unique<Walk>();
    _walk->it = std::move(it);
    // Appending an empty component adds a separator only if one is missing: "/a/b" and "/a/b/"
    // both give 5, so "/a/b/c" becomes "c".
    _walk->prefixLength = (fs::path(path) / "").string().size();
}

std::string NSDirectoryEnumerator::nextObject() {
    if (!_walk) return {};
    auto& walk = *_walk;
    if (walk.advancePending) {
        walk.advancePending = false;
        std::error_code code;
        walk.it.increment(code);
        // An error while advancing ends the whole walk, by way of the end iterator tested below.
        if (code) walk.it = fs::recursive_directory_iterator();
    }
    if (walk.it == fs::recursive_directory_iterator()) {
        _walk.reset();
        _current.clear();
        return {};
    }
    std::string full = walk.it->path().string();
    _current = full.size() > walk.prefixLength ? full.substr(walk.prefixLength) : full;
    _level = static_cast<NSUInteger>(walk.it.depth()) + 1;
    walk.advancePending = true;
    return _current;
}

std::vector<std::string> NSDirectoryEnumerator::allObjects() {
    std::vector<std::string> paths;
    for (auto path = nextObject(); !path.empty(); path = nextObject()) paths.push_back(std::move(path));
    return paths;
}

void NSDirectoryEnumerator::skipDescendants() {
    if (_walk && _walk->advancePending) _walk->it.disable_recursion_pending();
}

NSDictionary NSDirectoryEnumerator::fileAttributes() const {
    if (_current.empty()) return {};
    return NSFileManager::defaultManager()->attributesOfItemAtPath((fs::path(_root) / _current).string());
}
