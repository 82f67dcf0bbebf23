#include "common/tools/SAPathComponent.h"

#include "Foundation/NSPathUtilities.h"

bool SAIsSafePathComponent(std::string_view component) { return NimbravaIsSafePathComponent(component); }

bool SAIsSafeRelativePath(std::string_view path) {
    if (path.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) return false;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}
