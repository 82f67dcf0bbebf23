/*
 * Checks device stream and recording headers, splits the devices' texts, and looks up cloud
 * numbers in a list file. The header readers go through a few gates: kindOfWord and startsWithCode
 * recognise "QZS", and IsFILE_HEADER_EX guarantees the size and mark that the fixed offsets depend
 * on. Text splitting is left to SAOneRecevieTools, and the methods here decide what a repeated
 * name means. The list file is read by qmvNumberWithLog, split by listEntries and searched by
 * checkQmvNumberIsInQmvNumbers, which also guards the append. The class has no data members, so
 * the calls share no state in memory.
 */
#include "network/devicelink/QZCNimbravaNetworkGeneralHelper.h"

#include <cstring>
#include <regex>

#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSPredicate.h"
#include "Foundation/NSString.h"
#include "Foundation/PlistValue.h"
#include "network/devicelink/SAOneRecevieTools.h"

namespace {

constexpr uint8_t kStartCode[3] = {'Q', 'Z', 'S'};
constexpr uint8_t kHeaderMark[3] = {'N', 'B', 'X'};
constexpr uint8_t kCarriesStartCode = 10;
constexpr const char* kListFile = "qmvnumber.md";

// Joins the bytes one by one, so an unaligned offset such as 6 works and the host's byte order
// does not matter. Each byte is widened before its shift because a top byte of 128 or more would
// not fit a signed int. The caller must have checked that four bytes are there. 80 07 00 00 (hex)
// gives 1920.
uint32_t word32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
uint16_t word16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

bool startsWithCode(const uint8_t* buffer, size_t size, size_t at) {
    return buffer && size >= at + 3 && std::memcmp(buffer + at, kStartCode, 3) == 0;
}

// The kind of a "QZS" kind word, or nothing for another word.
std::optional<uint8_t> kindOfWord(uint32_t word) {
    // The letters fill the low three bytes and the kind the top one: 0x0A535A51 is "QZS" with kind
    // 10.
    if ((word & 0xFFFFFF) != (uint32_t('Q') | uint32_t('Z') << 8 | uint32_t('S') << 16)) return std::nullopt;
    return uint8_t(word >> 24);
}

// "A1|B2|" gives "A1" and "B2"; the empty piece after the last bar is dropped, as are those
// between doubled bars. The loop must stop when no bar is found, since npos + 1 wraps to 0 and
// would start over.
std::vector<std::string> listEntries(const std::string& content) {
    std::vector<std::string> entries;
    size_t at = 0;
    while (at <= content.size()) {
        const size_t bar = content.find('|', at);
        const std::string entry = content.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        if (!entry.empty()) entries.push_back(entry);
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return entries;
}

}  // namespace

std::shared_ptr<QZCNimbravaNetworkGeneralHelper>
QZCNimbravaNetworkGeneralHelper::shareQZCNimbravaNetworkGeneralHelper() {
    // A local static is built once even when threads race for it. The shared_ptr matters as well:
    // writeDataToFile calls shared_from_this.
    static const auto shared = std::make_shared<QZCNimbravaNetworkGeneralHelper>();
    return shared;
}

bool QZCNimbravaNetworkGeneralHelper::IsFILE_HEADER_EX(const uint8_t* buffer, size_t dwSize) const {
    // The size test covers every offset the header readers use, the furthest being the frame count
    // at bytes 62 to 65. They need no further bounds checks after a YES.
    return buffer && dwSize >= kExtendedHeaderSize && std::memcmp(buffer + 34, kHeaderMark, 3) == 0;
}

bool QZCNimbravaNetworkGeneralHelper::isKindOfBufInStartCode(const uint8_t* buffer, size_t size) const {
    return startsWithCode(buffer, size, 0);
}

bool QZCNimbravaNetworkGeneralHelper::checkDeviceIsNvrDevice(const uint8_t* buffer, size_t size) const {
    // The code at 2 needs only five bytes, so the sixth is checked separately before buffer[5] is
    // read.
    return startsWithCode(buffer, size, 2) && size >= 6 && buffer[5] == ' ';
}

bool QZCNimbravaNetworkGeneralHelper::checkConnectVideoInExistStartCode(uint32_t kind, const uint8_t* buffer_O,
                                                                        size_t buffer_O_size) const {
    if (kindOfWord(kind) == kCarriesStartCode) return true;
    return IsFILE_HEADER_EX(buffer_O, buffer_O_size);
}

bool QZCNimbravaNetworkGeneralHelper::checkConnectDeviceEncodModel(uint32_t kind) const {
    // A word without "QZS" is taken as the kind itself, so both 4 and 0x04535A51 answer NO.
    const uint32_t value = kindOfWord(kind).value_or(kind);
    return value != 4 && value != 9;
}

bool QZCNimbravaNetworkGeneralHelper::checkVideoDataIsH264(const uint8_t* buffer, size_t size) const {
    // With fewer than four bytes there is no kind to read, and the data counts as H.264.
    if (!buffer || size < 4) return true;
    return checkConnectDeviceEncodModel(word32(buffer));
}

double QZCNimbravaNetworkGeneralHelper::getPlayVideoframeFrate(uint32_t kind, const uint8_t* buffer_O,
                                                               size_t buffer_O_size, int* nAudioType,
                                                               int* wVideoCodecID) const {
    // This early return leaves nAudioType and wVideoCodecID untouched, so a caller that reads them
    // afterwards must have set them beforehand.
    if (kindOfWord(kind) == kCarriesStartCode || !IsFILE_HEADER_EX(buffer_O, buffer_O_size)) return kDefaultFrameRate;
    if (nAudioType) *nAudioType = buffer_O[54];
    if (wVideoCodecID) *wVideoCodecID = buffer_O[40];
    // 30000 over 1001 gives about 29.97; the cast to double below keeps the fraction that an
    // integer division would lose.
    const uint16_t numerator = word16(buffer_O + 50), denominator = word16(buffer_O + 52);
    // A header without a rate (either part 0) has none of its own: a rate of 0 would divide later.
    return numerator && denominator ? double(numerator) / denominator : kDefaultFrameRate;
}

long long QZCNimbravaNetworkGeneralHelper::getRemotePlaybackTotalFrameAndframeFrate(const uint8_t* buffer,
                                                                                    size_t buffer_O_size,
                                                                                    int* videoWidth, int* videoHeight,
                                                                                    double* dFrameRate) const {
    // These values stand for a "QZS" stream, a null buffer and one too short for either layout.
    int width = 0, height = 0;
    double rate = kDefaultFrameRate;
    long long total = 0;
    if (IsFILE_HEADER_EX(buffer, buffer_O_size)) {
        width = int(word32(buffer + 6));
        height = int(word32(buffer + 10));
        // Kind 0 is no "QZS" word, so the header alone decides the rate.
        rate = getPlayVideoframeFrate(0, buffer, buffer_O_size, nullptr, nullptr);
        total = word32(buffer + 62);
    } else if (!isKindOfBufInStartCode(buffer, buffer_O_size) && buffer && buffer_O_size >= 8) {
        // Without a header the size comes first: 8 bytes suffice for width and height, while the
        // count needs 12. With 8 to 11 bytes the count stays 0.
        width = int(word32(buffer));
        height = int(word32(buffer + 4));
        if (buffer_O_size > 11) total = word32(buffer + 8);
    }
    if (videoWidth) *videoWidth = width;
    if (videoHeight) *videoHeight = height;
    if (dFrameRate) *dFrameRate = rate;
    return total;
}

void QZCNimbravaNetworkGeneralHelper::getQmvGroupStrAndQmvNumberByQmvNumberString(const std::string& text,
                                                                                  std::string* strQmvgroup,
                                                                                  long long* nQmvNumber) const {
    std::string group, digits;
    for (char c : text) (c >= '0' && c <= '9' ? digits : group) += c;
    if (strQmvgroup) *strQmvgroup = group;
    if (nQmvNumber) {
        // Only letters are dropped here, so signs and other marks stay in both results: "AB123"
        // gives "AB" and 123, while "A-12" gives the group "A-" and the numeric text "-12".
        std::string numeric;
        for (char c : text)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) numeric += c;
        *nQmvNumber = NSString::longLongValue(numeric);
    }
}

bool QZCNimbravaNetworkGeneralHelper::predicateQMVIsLegal(const std::string& text) const {
    static const std::regex shape("[A-Za-z]{1,4}[1-9][0-9]{0,9}");
    // Longer than four letters and ten digits cannot be one; the pattern is not run on long texts.
    if (text.size() > 14 || !std::regex_match(text, shape)) return false;
    // The match guarantees a digit, so the search ends inside the text. At most ten digits follow,
    // which a long long holds, so stoll cannot overflow. "AB2147483647" passes and "AB2147483648"
    // does not.
    size_t digits = 0;
    while (digits < text.size() && !(text[digits] >= '0' && text[digits] <= '9')) ++digits;
    return std::stoll(text.substr(digits)) <= 2147483647LL;
}

bool QZCNimbravaNetworkGeneralHelper::judgeLegalWithPredicateString(const std::string& pattern,
                                                                    const std::string& text) const {
    // Given as an argument, the pattern cannot be mistaken for predicate syntax, even with quotes
    // in it.
    auto predicate = NSPredicate::predicateWithFormat("SELF MATCHES %@", pattern);
    return predicate && predicate->evaluateWithObject(PlistValue(text));
}

QZCNimbravaNetworkGeneralHelper::Items QZCNimbravaNetworkGeneralHelper::convertpBufferToMDictionary(
    std::string_view text) const {
    return SAOneRecevieTools::convertpBufferToMDictionary(text);
}

QZCNimbravaNetworkGeneralHelper::Items QZCNimbravaNetworkGeneralHelper::convertpBufferNoUtf8ToMDictionary(
    std::string_view text) const {
    Items dictionary;
    // Assignment lets the last of several equal names win.
    for (auto& [name, value] : SAOneRecevieTools::items(text, SAOneRecevieTools::InvalidValue::Empty))
        dictionary[name] = std::move(value);
    return dictionary;
}

std::string QZCNimbravaNetworkGeneralHelper::findBufferInExitValueToByKey(std::string_view text,
                                                                          std::string_view nameBuffer) const {
    // Device buffers may carry bytes after a terminating zero; the search stops at the first one.
    // Without a zero the whole view is used.
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    // An empty key would match at position 0 and return the first value of the text.
    if (nameBuffer.empty()) return {};
    const size_t at = text.find(nameBuffer);
    if (at == std::string_view::npos) return {};
    const auto found = SAOneRecevieTools::items(text.substr(at));
    return found.empty() ? std::string() : found.front().second;
}

std::vector<QZCNimbravaNetworkGeneralHelper::Items> QZCNimbravaNetworkGeneralHelper::convertAccountBufferToArray(
    std::string_view text) const {
    std::vector<Items> list;
    Items current;
    for (auto& [name, value] : SAOneRecevieTools::items(text, SAOneRecevieTools::InvalidValue::Empty)) {
        // A repeated name closes the record: "name=a;pwd=1;name=b;pwd=2;" gives two dictionaries.
        // The exchange hands over the finished one and leaves an empty one to fill.
        if (current.count(name)) list.push_back(std::exchange(current, {}));
        current[name] = std::move(value);
    }
    // No repeat follows the last record, so it is added here; a text without items gives an empty
    // list.
    if (!current.empty()) list.push_back(std::move(current));
    return list;
}

void QZCNimbravaNetworkGeneralHelper::writeDataToFile(const std::string& text, int fileType) {
    if (fileType < 0 || fileType > 4) return;
    // The instance must be owned by a shared_ptr, as the shared one is. The block holds it and its
    // own copy of the text, because the caller's string may be gone when the queue runs.
    auto self = std::static_pointer_cast<QZCNimbravaNetworkGeneralHelper>(shared_from_this());
    dispatch_async(dispatch_get_global_queue(QOS_CLASS_DEFAULT, 0), [self, text, fileType] {
        // No file is ever opened for these.
        if (fileType == 4) self->writeQmvNumberHandleDataToFile(text, nullptr);
        else self->writeHandleDataToFile(text, nullptr);
    });
}

void QZCNimbravaNetworkGeneralHelper::writeHandleDataToFile(const std::string&, std::FILE*) {}

void QZCNimbravaNetworkGeneralHelper::writeQmvNumberHandleDataToFile(const std::string& text, std::FILE* handleType) {
    // A text containing "|" would later be read back as two entries. The duplicate check comes
    // last because it reads the whole list file.
    if (!handleType || text.empty() || text.find('|') != std::string::npos || checkQmvNumberIsInQmvNumbers(text))
        return;
    const std::string entry = text + "|";
    std::fseek(handleType, 0, SEEK_END);
    std::fwrite(entry.data(), 1, entry.size(), handleType);
    // The duplicate check reads the file by its path, not through this handle, so an entry still
    // in the buffer would be missed by the next call.
    std::fflush(handleType);
}

bool QZCNimbravaNetworkGeneralHelper::checkQmvNumberIsInQmvNumbers(const std::string& text) const {
    for (const auto& entry : listEntries(qmvNumberWithLog()))
        if (NSString::caseInsensitiveCompare(entry, text) == NSOrderedSame) return true;
    return false;
}

std::string QZCNimbravaNetworkGeneralHelper::qmvNumberWithLog() const {
    // A missing or unreadable file reads as an empty list, so no number is found in it.
    return NSString::stringWithContentsOfFile(getDocumentpathAtFileName(kListFile), NSUTF8StringEncoding)
        .value_or(std::string());
}

std::string QZCNimbravaNetworkGeneralHelper::getDocumentpathAtFileName(const std::string& name) const {
    const auto folders = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    return NSString::stringByAppendingPathComponent(folders.empty() ? std::string() : folders.front(), name);
}

std::optional<NSDate> QZCNimbravaNetworkGeneralHelper::strHoursConvertDateHours(const std::string& text) const {
    auto formatter = NSNew<NSDateFormatter>();
    // Only hour and minute are parsed; the day is the formatter's default, so the result is useful
    // as a time of day only.
    formatter->setDateFormat("HH:mm");
    return formatter->dateFromString(text);
}

std::string QZCNimbravaNetworkGeneralHelper::DateHoursConvertStrHours(const NSDate& date) const {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("HH:mm");
    return formatter->stringFromDate(date);
}

int QZCNimbravaNetworkGeneralHelper::judgeAPPSystemLanguage() const {
    const auto languages = NSLocale::preferredLanguages();
    if (languages.empty()) return 0;
    const std::string& first = languages.front();
    // The search is by substring because the entries may carry a region: "zh-Hans-CN" gives 1,
    // "de-AT" 3 and "en-US" 0.
    if (first.find("zh-Hans") != std::string::npos) return 1;
    if (first.find("zh-Hant") != std::string::npos) return 2;
    if (first.find("de") != std::string::npos) return 3;
    return 0;
}

std::string QZCNimbravaNetworkGeneralHelper::getRandomVideoTempLocalPath() const {
    char name[64];
    // The name is the current time with six decimals, such as "1700000000.250000.mp4". Only the
    // path is made, not the file.
    std::snprintf(name, sizeof name, "%lf.mp4", NSDate::date().timeIntervalSince1970());
    return NSString::stringByAppendingPathComponent(getAppTempPath(), name);
}

std::string QZCNimbravaNetworkGeneralHelper::getAppTempPath() const { return NSTemporaryDirectory(); }

int QZCNimbravaNetworkGeneralHelper::modifyDeviceConnectInfo(const std::string& serial, const std::string& userName,
                                                             const std::string& password, const std::string& nickName) {
    const PlistValue request(NSDictionary{{"pv", "1.0"},
                                          {"lpt", 1},
                                          {"mt", 2007},
                                          {"dguid", serial},
                                          {"dvusername", userName},
                                          {"dvpassword", password},
                                          {"dname", nickName}});
    getResponseByRequestBusinessServer(NSJSONSerialization::stringWithJSONObject(request).value_or(std::string()));
    return kNoServer;
}

std::optional<std::string> QZCNimbravaNetworkGeneralHelper::getResponseByRequestBusinessServer(const std::string&) {
    return std::nullopt;
}
