/*
 * Prepares and starts voice recordings in a private folder. createScratchFile obtains the folder
 * from scratchFolder and reserves an empty file in it, whose path then goes to startRecorder. An
 * empty path stands for failure along this chain, and startRecorder and discard both accept it.
 */
#include "alarm/sounds/SAAlarmRecording.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "common/categories/NSDate+Extension.h"

namespace AlarmRecording {

NSDictionary settings(int64_t sampleRate) {
    return {{AVFormatIDKey, PlistValue(int64_t(kAudioFormatMPEG4AAC))},
            {AVSampleRateKey, PlistValue(sampleRate)},
            {AVNumberOfChannelsKey, PlistValue(int64_t(1))},
            {AVLinearPCMBitDepthKey, PlistValue(int64_t(16))},
            {AVLinearPCMIsBigEndianKey, PlistValue(false)},
            {AVLinearPCMIsFloatKey, PlistValue(false)},
            {AVEncoderAudioQualityKey, PlistValue(int64_t(AVAudioQualityMin))}};
}

std::string scratchFolder() {
    const std::string folder = NSHomeDirectory() + "/Library/Caches/AlarmRecordings";
    NSFileManager::defaultManager()->createDirectoryAtPath(NSHomeDirectory() + "/Library/Caches", true);
    // An existing folder is fine at this point, since the checks below decide whether it can be
    // used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // Another user's folder or a link in its place would hand the voice to someone else.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return {};
    // mkdir leaves the mode of an existing folder alone, so wider permissions are narrowed here or
    // the folder is refused.
    if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return {};
    return folder;
}

std::string createScratchFile() {
    const std::string folder = scratchFolder();
    if (folder.empty()) return {};
    // Only a name that is already taken leads to another try; other errors end the search at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        unsigned char bytes[16];
        if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) return {};
        std::string name;
        // Two hex digits a byte make a 32-character name.
        for (unsigned char byte : bytes) name += NSString::stringWithFormat("%02x", unsigned(byte));
        const std::string path = folder + "/" + name + ".aac";
        // O_EXCL makes the call fail on an existing entry, links included, so a file already there
        // is never reused.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

void discard(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

// A null result leaves the file at path in place, so removing it stays with the caller.
AVAudioRecorder::Ptr startRecorder(const std::string& path, int64_t sampleRate,
                                   std::weak_ptr<AVAudioRecorderDelegate> delegate) {
    if (path.empty()) return nullptr;
    auto recorder = NSNew<AVAudioRecorder>();
    if (!recorder->initWithURL(NSURL::fileURLWithPath(path), settings(sampleRate))) return nullptr;
    recorder->setMeteringEnabled(true);
    recorder->setDelegate(std::move(delegate));
    // The session category is set before record(), which needs a session that allows input.
    AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryRecord);
    if (recorder->record()) return recorder;
    // The delegate is detached so that a recorder that failed to start does not report to the
    // page.
    recorder->setDelegate({});
    return nullptr;
}

std::string defaultName(const std::string& prefix) {
    // At 14:05:09 the prefix "Alarm" gives "Alarm-140509".
    return NSString::stringWithFormat("%@-%@", prefix, NSDateExtension::stringWithFormat(NSDate::date(), "HHmmss"));
}

}  // namespace AlarmRecording
