/*
 * Locates, lists and reads stored alarm sounds. A sample rate or account id selects a folder,
 * ensureFolder creates it when needed, and listSounds returns the playable entries in it. For
 * sending, base64ForUpload encodes what readSoundForUpload accepts. An empty folder string means
 * that no folder is available, and both ensureFolder and listSounds take it without touching the
 * disk.
 */
#include "alarm/sounds/SAAlarmSoundFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "account/SAUserInfoModel.h"
#include "common/tools/CommonFunc.h"
#include "network/SAUserInfo.h"

namespace {

// Must match the length of kSoundExtension, otherwise the comparison in isSoundEntry could never
// succeed.
constexpr std::size_t kExtensionLength = 4;  // ".aac"

// A slash would add a path level, and a NUL would cut the path short once it is passed on as a C
// string.
bool safeFolderWord(const std::string& word) {
    return !word.empty() && word != "." && word != ".." && word.find('/') == std::string::npos &&
           word.find('\0') == std::string::npos;
}

}  // namespace

long SAAlarmSoundFiles::alarmSoundSampleRate(const NSDictionary& deviceInfoDic, bool isBelongtoNVR) {
    const PlistValue* holder = nullptr;
    // holder points into this local value, so it has to live until the rate has been read.
    PlistValue top(deviceInfoDic);
    if (isBelongtoNVR) {
        const PlistValue& all = top["all"];
        if (!all.isArray() || all.arrayValue().empty()) return 0;
        // Behind an NVR only the first entry of "all" is consulted.
        holder = &all.arrayValue().front();
    } else {
        holder = &top;
    }
    const PlistValue& rate = (*holder)["AlarmSoundSampleRate"];
    if (!rate.isNumber() && !rate.isString()) return 0;
    const long value = static_cast<long>(rate.integerValue());
    // Zero means unknown; missing, non-numeric and negative rates all end up there.
    return value > 0 ? value : 0;
}

// Everything but exactly 8000 maps to 16, including the 0 that alarmSoundSampleRate gives for an
// unknown rate.
int SAAlarmSoundFiles::sampleRateMark(long sampleRate) { return sampleRate == 8000 ? 8 : 16; }

std::string SAAlarmSoundFiles::secondGenerationFolder(int mark) {
    return lvPathDocument() + (mark == 8 ? "/NimbravaAlarmRecord8K" : "/NimbravaAlarmRecord16K");
}

std::string SAAlarmSoundFiles::accountUserId() {
    // The loaded account model wins; the stored id serves while there is no model or its id is
    // empty. With neither, the result is "", which cloudFolder turns into no folder.
    if (auto model = SAUserInfo::userInfo()->userInfoModel(); model && !model->userId.empty()) return model->userId;
    const PlistValue stored = NSUserDefaults::standardUserDefaults()->objectForKey("SA_USERID_KEY");
    return stored.isString() || stored.isNumber() ? stored.stringValue() : std::string();
}

bool SAAlarmSoundFiles::is8kAudio(const std::string& deviceSn, const std::string& channelId) {
    // The alarm output page keeps the channel's audio-out record under "%@_sound_%@".
    const auto record = NSUserDefaults::standardUserDefaults()->dictionaryForKey(deviceSn + "_sound_" + channelId);
    // Without a record or a rate the answer is false, so the 16k folder is the default.
    if (!record) return false;
    const auto rate = record->find("sampleRate");
    return rate != record->end() && !rate->second.isNull() && rate->second.integerValue() == 8000;
}

std::string SAAlarmSoundFiles::cloudFolder(bool is8k) { return cloudFolder(accountUserId(), is8k); }

std::string SAAlarmSoundFiles::cloudFolder(const std::string& userId, bool is8k) {
    // The id becomes part of a folder name: one that could leave Documents names no folder at all.
    if (!safeFolderWord(userId)) return "";
    // For the id "42" the two folders are "42_NimbravaAlarmRecord" and
    // "42_NimbravaAlarmRecord16k".
    return lvPathDocument() + "/" + userId + (is8k ? "_NimbravaAlarmRecord" : "_NimbravaAlarmRecord16k");
}

// True only when the folder was there beforehand. A folder created just now also gives false, so
// false must not be read as an error.
bool SAAlarmSoundFiles::ensureFolder(const std::string& folder) {
    if (folder.empty()) return false;
    auto manager = NSFileManager::defaultManager();
    bool isFolder = false;
    if (manager->fileExistsAtPath(folder, &isFolder) && isFolder) return true;
    manager->createDirectoryAtPath(folder, true);  // a failure shows as an empty list
    return false;
}

bool SAAlarmSoundFiles::isSoundEntry(const std::string& entry) {
    // The strict size test rejects a bare ".aac", which would have an empty stem; the comparison
    // is case-sensitive.
    return entry.size() > kExtensionLength && entry.compare(entry.size() - kExtensionLength, kExtensionLength,
                                                            kSoundExtension) == 0;
}

std::string SAAlarmSoundFiles::stem(const std::string& entry) {
    return isSoundEntry(entry) ? entry.substr(0, entry.size() - kExtensionLength) : std::string();
}

std::vector<std::string> SAAlarmSoundFiles::listSounds(const std::string& folder) {
    if (folder.empty()) return {};
    auto manager = NSFileManager::defaultManager();
    std::vector<std::pair<double, std::string>> found;
    for (const auto& name : manager->contentsOfDirectoryAtPath(folder)) {
        if (!isSoundEntry(name)) continue;
        const PlistValue attributes(manager->attributesOfItemAtPath(folder + "/" + name));
        // A link could point anywhere and a folder cannot be played or sent: regular files only.
        if (attributes[NSFileType].stringValue() != NSFileTypeRegular) continue;
        found.emplace_back(attributes[NSFileCreationDate].dateValue().timeIntervalSince1970(), name);
    }
    // Pairs sort by creation time, oldest first, and by name where times are equal, which keeps
    // the order stable between calls.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    names.reserve(found.size());
    for (auto& item : found) names.push_back(std::move(item.second));
    return names;
}

std::optional<NSData> SAAlarmSoundFiles::readSoundForUpload(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // O_NONBLOCK keeps the open from hanging on a pipe with no writer; the regular-file test below
    // then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<NSData> result;
    // Checking the open descriptor rather than the path ensures that the file tested is the one
    // read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::size_t>(info.st_size) <= kMaxSoundFileBytes) {
        // Read one byte past the limit, so a file that grew since fstat is refused too.
        std::string bytes(kMaxSoundFileBytes + 1, '\0');
        std::size_t total = 0;
        bool failed = false;
        // read may return fewer bytes than asked for, so the loop goes on until end of file or a
        // full buffer.
        while (total < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + total, bytes.size() - total);
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0) break;
            total += static_cast<std::size_t>(got);
        }
        // A failed read drops what was gathered, so a partial sound is never returned. An empty
        // file still counts as a result, with zero bytes.
        if (!failed && total <= kMaxSoundFileBytes) result = NSData::dataWithBytes(bytes.data(), total);
    }
    ::close(fd);
    return result;
}

std::optional<std::string> SAAlarmSoundFiles::base64ForUpload(const std::string& path) {
    auto data = readSoundForUpload(path);
    // Refusal is passed on as nullopt, which keeps it distinct from the encoding of an empty file.
    if (!data) return std::nullopt;
    return CommonFunc::base64EncodedStringFrom(*data);
}
