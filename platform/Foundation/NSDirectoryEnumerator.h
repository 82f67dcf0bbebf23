#pragma once
// A lazy walk below a folder (NSFileManager::enumeratorAtPath): each call of nextObject gives the next
// path relative to the folder, a folder before its contents, links listed but not followed. Entries
// that cannot be read are skipped. Not thread-safe: one walker at a time.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class NSDirectoryEnumerator : public NSObject {
public:
    NSDirectoryEnumerator();
    ~NSDirectoryEnumerator() override;
    // An enumerator of nothing when the path is not a readable folder.
    void initWithPath(const std::string& path);

    // The next relative path, or the empty text (nil) once the walk is over.
    std::string nextObject();
    // Everything left, in walk order.
    std::vector<std::string> allObjects();
    // Do not descend into the folder that nextObject just gave.
    void skipDescendants();
    // Depth of the last path given: 1 for the folder's own entries.
    NSUInteger level() const { return _level; }
    // Attributes of the last path given (NSFileManager::attributesOfItemAtPath).
    NSDictionary fileAttributes() const;

private:
    struct Walk;
    std::unique_ptr<Walk> _walk;
    std::string _root;
    std::string _current;
    NSUInteger _level = 0;
};
