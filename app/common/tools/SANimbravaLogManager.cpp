/*
 * Turns each log text into one append: the names are checked and joined to a path, the folder is
 * made on demand, and the masked text is written, synced and closed within the call. No descriptor
 * or buffer outlives the call, so the shared object carries no state.
 */
#include "common/tools/SANimbravaLogManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "Foundation/NSFileManager.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIDevice.h"
#include "common/tools/SAPathComponent.h"
#include "common/tools/SASecretMasking.h"

std::shared_ptr<SANimbravaLogManager> SANimbravaLogManager::sharedManager() {
    static std::once_flag once;
    static std::shared_ptr<SANimbravaLogManager> shared;
    // Concurrent first calls wait here and all get the same object.
    std::call_once(once, [] { shared = NSNew<SANimbravaLogManager>(); });
    return shared;
}

std::string SANimbravaLogManager::maskedSecrets(const std::string& text) {
    // Codes stay readable: the request log's entries carry the reply's own code, masked before they get here.
    return SASecretMasking::maskedText(text, false);
}

void SANimbravaLogManager::redirectLogToDocumentsWithMainDirect(const std::string& mainDirect,
                                                                const std::string& subDirect,
                                                                const std::string& thirdDirect,
                                                                const std::string& fileName,
                                                                const std::string& content) {
    if (UIDevice::currentDevice()->model() == "Simulator") return;
    // The names come from code and dates, but they are never allowed to leave the documents folder.
    for (const std::string* part : {&mainDirect, &subDirect, &thirdDirect, &fileName})
        if (!SAIsSafePathComponent(*part)) return;
    std::string documents = lvPathDocument();
    if (documents.empty()) return;
    std::string folder = documents + "/" + mainDirect + "/" + subDirect + "/" + thirdDirect;
    auto files = NSFileManager::defaultManager();
    bool isFolder = false;
    if (!files->fileExistsAtPath(folder, &isFolder) || !isFolder) {
        // The result is not looked at: when the folder cannot be made, the open below fails and
        // ends the call.
        files->createDirectoryAtPath(folder, true, {}, nullptr);
    }
    std::string path = folder + "/" + fileName + ".log";
    // O_APPEND puts each write at the file's current end, so earlier entries stay; a new file is
    // readable and writable by its owner only.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Masking can change the length, so the size is taken from the masked text.
    std::string bytes = maskedSecrets(content);
    const char* data = bytes.data();
    size_t left = bytes.size();
    // A write may take fewer bytes than asked: with 1000 left and 600 written, data moves on by
    // 600 and 400 remain. An error or 0 ends the loop with the entry cut short.
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written <= 0) break;
        data += written;
        left -= static_cast<size_t>(written);
    }
    ::fsync(fd);
    ::close(fd);
}
