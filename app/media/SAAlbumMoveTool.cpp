#include "media/SAAlbumMoveTool.h"

#include "Foundation/NSError.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "account/SAUserInfoModel.h"
#include "common/tools/SAVideoTool.h"
#include "network/SAUserInfo.h"

namespace {

// Only a folder that could be read and holds nothing: a listing that fails says nothing about its content.
bool albumFolderIsEmpty(const std::string& path) {
    NSError error;
    const auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(path, &error);
    return error.domain.empty() && names.empty();
}

}  // namespace

std::string SAAlbumMoveTool::currentUser() {
    auto model = SAUserInfo::userInfo()->userInfoModel();
    if (model && !model->userId.empty()) return model->userId;
    PlistValue stored = NSUserDefaults::standardUserDefaults()->objectForKey("SA_USERID_KEY");
    return stored.isNull() ? std::string() : stored.stringValue();
}

std::string SAAlbumMoveTool::currentAccount() {
    auto model = SAUserInfo::userInfo()->userInfoModel();
    return model ? model->account : std::string();
}

void SAAlbumMoveTool::oldMoveToNewAlbum() { oldMoveToNewAlbum(currentUser(), currentAccount()); }

void SAAlbumMoveTool::oldMoveToNewAlbum(const std::string& user, const std::string& account) {
    moveAlbumName("NIMBRAVA_Capture", false, user, account);
    moveAlbumName("NIMBRAVA_Video", true, user, account);
    // Downloads are clips and go to the video folder, downloaded photos to the picture folder (earlier versions
    // did the reverse): a clip under SASS_Capture shows as a broken picture, and the video tab lists only ".mp4".
    moveAlbumName("NIMBRAVA_Download", true, user, account);
    moveAlbumName("NIMBRAVA_Download_Photos", false, user, account);
}

void SAAlbumMoveTool::moveAlbumName(const std::string& name, bool withIsVideo) {
    moveAlbumName(name, withIsVideo, currentUser(), currentAccount());
}

void SAAlbumMoveTool::moveAlbumName(const std::string& name, bool withIsVideo, const std::string& user,
                                    const std::string& account) {
    // Both names come from the service: each must stay one folder below Documents.
    if (!SAVideoTool::isSafePathComponent(user) || !SAVideoTool::isSafePathComponent(account)) return;
    const std::string documents = lvPathDocument();
    const std::string old = documents + "/" + account + "/" + name;
    if (!isExistDirectoryForPath(old)) return;
    auto manager = NSFileManager::defaultManager();
    const auto entries = manager->contentsOfDirectoryAtPath(old);
    const std::string destination = documents + "/" + user + "/" + (withIsVideo ? "SASS_Video" : "SASS_Capture");
    if (!createDirectoryForPath(destination)) return;
    for (const auto& entry : entries) {
        const std::string source = old + "/" + entry, target = destination + "/" + entry;
        if (!isExistDirectoryForPath(target)) {
            manager->moveItemAtPath(source, target);  // a failure leaves it for the next run
            continue;
        }
        if (!isExistDirectoryForPath(source)) continue;
        for (const auto& file : manager->contentsOfDirectoryAtPath(source))
            if (!withIsVideo || file.ends_with(".mp4")) manager->moveItemAtPath(source + "/" + file, target + "/" + file);
    }
    // Only what the moves emptied goes. Nothing moves into the old folder, so an empty folder stays empty
    // until it is removed, even while another run works on it.
    for (const auto& entry : manager->contentsOfDirectoryAtPath(old)) {
        const std::string day = old + "/" + entry;
        if (isExistDirectoryForPath(day) && albumFolderIsEmpty(day)) manager->removeItemAtPath(day);
    }
    if (albumFolderIsEmpty(old)) manager->removeItemAtPath(old);
}

bool SAAlbumMoveTool::isExistDirectoryForPath(const std::string& path) {
    bool folder = false;
    return !path.empty() && NSFileManager::defaultManager()->fileExistsAtPath(path, &folder) && folder;
}

bool SAAlbumMoveTool::createDirectoryForPath(const std::string& path) {
    if (path.empty()) return false;
    if (isExistDirectoryForPath(path)) return true;
    return NSFileManager::defaultManager()->createDirectoryAtPath(path, true);
}
