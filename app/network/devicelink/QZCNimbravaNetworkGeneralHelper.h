#pragma once
// An older generation's utilities, kept whole though nothing calls them: checks of device stream and
// recording headers, readers of the devices' "name=value;" texts (SAOneRecevieTools' splitting), cloud-number
// checks, the cloud-number list file (Documents/"qmvnumber.md", numbers separated by "|"), a few date, path
// and language helpers, and a device-information update that reaches no server.
//
// Buffers come with their size and nothing is read past it. A stream starts with "QZS" and a kind byte (10:
// it carries a start code already; 4 and 9: not H.264); an NVR's has a blank after "QZS" at bytes 2 to 5. The
// extended file header (at least 96 bytes) carries "NBX" at bytes 34 to 36, the picture's width and height
// (32-bit at 6 and 10), the video codec (byte 40), the frame rate's numerator and denominator (16-bit at 50 and
// 52), the audio type (byte 54) and the frame count (32-bit at 62), all little-endian.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"

class QZCNimbravaNetworkGeneralHelper : public NSObject {
public:
    using Items = std::map<std::string, std::string>;
    static constexpr size_t kExtendedHeaderSize = 96;
    static constexpr int kDefaultFrameRate = 25;
    // What the device-information update answers: it never reaches a server.
    static constexpr int kNoServer = -5;

    // The one instance, made on first use.
    static std::shared_ptr<QZCNimbravaNetworkGeneralHelper> shareQZCNimbravaNetworkGeneralHelper();

    bool IsFILE_HEADER_EX(const uint8_t* buffer, size_t dwSize) const;
    bool isKindOfBufInStartCode(const uint8_t* buffer, size_t size) const;
    bool checkDeviceIsNvrDevice(const uint8_t* buffer, size_t size) const;
    // YES for the kind word of "QZS" and kind 10 (little-endian), else whether the buffer has the header.
    bool checkConnectVideoInExistStartCode(uint32_t kind, const uint8_t* buffer_O, size_t buffer_O_size) const;
    // NO for the kinds 4 and 9 (the kind byte of a "QZS" word, else the word itself).
    bool checkConnectDeviceEncodModel(uint32_t kind) const;
    bool checkVideoDataIsH264(const uint8_t* buffer, size_t size) const;
    // The extended header's frame rate with its audio type and codec; 25 without one or for kind 10.
    double getPlayVideoframeFrate(uint32_t kind, const uint8_t* buffer_O, size_t buffer_O_size, int* nAudioType,
                                  int* wVideoCodecID) const;
    // The frame count (with width, height and rate) of an extended header; 0, 0, 25 and 0 for a "QZS"
    // stream; else width and height from the first two words, 25, and the third word past 11 bytes.
    long long getRemotePlaybackTotalFrameAndframeFrate(const uint8_t* buffer, size_t buffer_O_size, int* videoWidth,
                                                       int* videoHeight, double* dFrameRate) const;

    // The group (the text without its digits) and the number (the text without its letters).
    void getQmvGroupStrAndQmvNumberByQmvNumberString(const std::string& text, std::string* strQmvgroup,
                                                     long long* nQmvNumber) const;
    // One to four letters, then 1 to 2147483647 without a leading zero.
    bool predicateQMVIsLegal(const std::string& text) const;
    // Whether the whole text matches the pattern (NO for a pattern that does not compile).
    bool judgeLegalWithPredicateString(const std::string& pattern, const std::string& text) const;

    Items convertpBufferToMDictionary(std::string_view text) const;
    // As convertpBufferToMDictionary, a value that is not UTF-8 read as empty.
    Items convertpBufferNoUtf8ToMDictionary(std::string_view text) const;
    // The value of the first item at or after the key's first occurrence, or "".
    std::string findBufferInExitValueToByKey(std::string_view text, std::string_view nameBuffer) const;
    // A new dictionary whenever a name repeats; values that are not UTF-8 read as empty.
    std::vector<Items> convertAccountBufferToArray(std::string_view text) const;
    bool checkBufferIslegal(std::string_view text) const { return !text.empty() && text.front() != '\0'; }

    // Kinds 0 to 3 go to writeHandleDataToFile, 4 to writeQmvNumberHandleDataToFile, on a global queue, each
    // with no open file: nothing is written.
    void writeDataToFile(const std::string& text, int fileType);
    void writeHandleDataToFile(const std::string& text, std::FILE* handleType);
    // Appends the text and "|" to the open list file unless the list holds it already.
    void writeQmvNumberHandleDataToFile(const std::string& text, std::FILE* handleType);
    // Whether the list file holds the number, case aside.
    bool checkQmvNumberIsInQmvNumbers(const std::string& text) const;
    std::string qmvNumberWithLog() const;
    std::string getDocumentpathAtFileName(const std::string& name) const;

    std::optional<NSDate> strHoursConvertDateHours(const std::string& text) const;
    std::string DateHoursConvertStrHours(const NSDate& date) const;
    // 1 "zh-Hans", 2 "zh-Hant", 3 "de", else 0, from the first preferred language.
    int judgeAPPSystemLanguage() const;
    std::string getRandomVideoTempLocalPath() const;
    std::string getAppTempPath() const;

    // Builds the update {"pv", "lpt", "mt", "dguid", "dvusername", "dvpassword", "dname"}; no server takes it.
    int modifyDeviceConnectInfo(const std::string& serial, const std::string& userName, const std::string& password,
                                const std::string& nickName);
    // The reply to a business request: none, there is no server.
    std::optional<std::string> getResponseByRequestBusinessServer(const std::string& request);

    QZCNimbravaNetworkGeneralHelper() = default;
};
