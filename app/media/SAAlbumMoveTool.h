#pragma once
// Moves the album of earlier installations, kept per login account in Documents/<account>/NIMBRAVA_*, into
// the per-user album folders (Documents/<user>/SASS_Capture and SASS_Video). Run off the main thread after
// each profile; items that cannot move stay for the next run and nothing unmoved is deleted.

#include <string>

class SAAlbumMoveTool {
public:
    // The four old folders, in order, for the signed-in profile.
    static void oldMoveToNewAlbum();
    // The same for a user id and account read beforehand: the profile is the main thread's, the move is not.
    static void oldMoveToNewAlbum(const std::string& user, const std::string& account);
    // One old folder into the picture (isVideo NO) or the video folder of the signed-in user.
    static void moveAlbumName(const std::string& name, bool withIsVideo);
    static void moveAlbumName(const std::string& name, bool withIsVideo, const std::string& user, const std::string& account);
    // The signed-in user's folder name (the profile's id, else the stored one) and account.
    static std::string currentUser();
    static std::string currentAccount();
    static bool isExistDirectoryForPath(const std::string& path);
    static bool createDirectoryForPath(const std::string& path);
};
