#pragma once
// The album's file operations on an account's folder below Documents (snapshots, recordings and whatever
// else the account kept there).

#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class SAPhotoOperationHelper : public NSObject {
public:
    // Deletes every file below Documents/<name>; the folders stay. A name that is empty, absolute or holds
    // "/", "\" or ".." deletes nothing (false), so no other folder can be reached through it.
    static bool clearAccountCaptureFilesWithPath(const std::string& name);
    // Appends the absolute path of every file below Documents/<relativePath> whose path ends in ".mp4" (lower
    // case), depth first; what data held stays in front. A path that is absolute or holds ".." adds nothing.
    static void getAccountCaptureFilesWithPath(const std::string& relativePath, std::vector<std::string>& data);
};
