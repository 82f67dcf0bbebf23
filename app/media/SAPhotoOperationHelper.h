#pragma once
// The album's file operations on an account's folder below Documents (snapshots, recordings and whatever
// else the account kept there).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

#include "UIKit/Forward.h"

class SAPhotoOperationHelper : public NSObject {
public:
    // Deletes every file below Documents/<name>; the folders stay. A name that is empty, absolute or holds
    // "/", "\" or ".." deletes nothing (false), so no other folder can be reached through it.
    static bool clearAccountCaptureFilesWithPath(const std::string& name);
    // Appends the absolute path of every file below Documents/<relativePath> whose path ends in ".mp4" (lower
    // case), depth first; what data held stays in front. A path that is absolute or holds ".." adds nothing.
    static void getAccountCaptureFilesWithPath(const std::string& relativePath, std::vector<std::string>& data);
    // Documents/<relativePath> by day: each day folder's name with its file names, newest first; below a path
    // ending in "SASS_Video" only ".mp4" names. Days without names are absent; the map's own order is no day
    // order (sortPhotoForDayArr). A path that is absolute or leaves Documents gives nothing.
    static std::map<std::string, std::vector<std::string>> getAllFileNamesWithPath(const std::string& relativePath);
    // Day names ("20240517", "2024-05-17"), newest first.
    static std::vector<std::string> sortPhotoForDayArr(std::vector<std::string> days);
    // File names, newest first by the number before the first "." (after a leading "P" or "V").
    static std::vector<std::string> sortPhotoArr(std::vector<std::string> names);
    // Documents/<dirName>/<timeStr>/<name>; the day folder is made when missing, the file never. "" when a
    // part could leave Documents.
    static std::string getPicLocalPath(const std::string& name, const std::string& dirName, const std::string& timeStr);
    // Documents/<path>, made with its intermediate folders when no folder is there yet; "" when the path could
    // leave Documents.
    static std::string creatDirectoryAtDocumentPath(const std::string& path);
    // The frame at 0.1 s of the video file, decoded on every call; nil when it cannot be read. Writes nothing.
    static std::shared_ptr<UIImage> getRecordVideoThumImagePath(const std::string& path);
    // Removes what is at the absolute path, a folder with all it holds; a missing path changes nothing.
    static void deleteFileWithPath(const std::string& path);
};
