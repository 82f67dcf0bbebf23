/*
 * Keeps and tells the alarm sound of a simulated device's channel. A set passes through checks of
 * type, name, Base64 and ADTS framing before anything is written; then the name, size and hash are
 * stored as one setting and the audio is dropped. A get reads that setting back, shortening
 * built-in names, or falls back to a default name chosen by the sample rate. Faults leave answer
 * as Invalid for the caller to turn into a refusal.
 */
#include "SoundCommands.h"

#include <array>

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr const char* kSoundKey = "cmd:alarm_sound";
constexpr std::size_t kNameLimit = 64;

// The second generation's built-in prompts by the device's names; the phone sends them with the rate after them.
constexpr std::array<const char*, 5> kBuiltInNames = {"警戒音-1", "警戒音-2", "语音提示-1", "语音提示-2", "语音提示-3"};

// Matches whole names, so "警戒音-1-16K" becomes "警戒音-1" while a user's own "horn-16K" keeps its
// ending. It is applied on reading; the setting holds the name as sent.
std::string reportedName(const std::string& sent) {
    for (const char* name : kBuiltInNames)
        for (const char* rate : {"-8K", "-16K"})
            if (sent == std::string(name) + rate) return name;
    return sent;
}

// "=" gives -1 like any foreign character, which lets decodeBase64 find padding in the wrong
// place.
int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard Base64 with "=" padding and nothing else in it; false for any other text or more than `limit` bytes.
bool decodeBase64(const std::string& text, std::size_t limit, std::string& out) {
    // The limit is tested before anything is allocated. Padding can take off up to two bytes,
    // hence limit + 2: for 262144 bytes the text may have 87382 groups (262146 bytes before the
    // cut), and the exact size is checked at the end.
    if (text.empty() || text.size() % 4 != 0 || text.size() / 4 * 3 > limit + 2) return false;
    std::size_t padding = 0;
    if (text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    // EVP_DecodeBlock would skip white space around the text, so the alphabet is checked here
    // first. A "=" before the counted padding, as in "ab=c" or "a===", falls in this range and is
    // refused.
    for (std::size_t i = 0; i < text.size() - padding; ++i)
        if (base64Value(static_cast<unsigned char>(text[i])) < 0) return false;
    out.resize(text.size() / 4 * 3);
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (written < 0) return false;
    // EVP_DecodeBlock counts padding as zero bytes: "TQ==" is reported as 3 bytes and cut to the 1
    // it really holds.
    out.resize(std::size_t(written) - padding);
    return out.size() <= limit;
}

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest) text += {hex[byte >> 4], hex[byte & 15]};
    return text;
}

}  // namespace

bool SoundCommands::handles(const std::string& method) { return method == "alarm_sound_get" || method == "alarm_sound_set"; }

bool SoundCommands::onlyReads(const std::string& method) { return method == "alarm_sound_get"; }

std::size_t SoundCommands::commandTextLimit(const json& command) {
    // Compared as JSON values, so a method that is no text gets the ordinary limit instead of
    // throwing.
    const bool sound = command.is_object() && command.contains("method") && command["method"] == json("alarm_sound_set");
    return sound ? kSoundCommandTextLimit : kCommandTextLimit;
}

long long SoundCommands::sampleRate(DeviceServiceStore& tables, const DeviceRow& device) {
    const json facts = tables.setting(device.serial, -1, "hwinfo", json::object());
    // A scripted rate counts only as an integer; a text or a fraction falls through to the rate by
    // device type.
    if (facts.is_object() && facts.contains("AlarmSoundSampleRate") && facts["AlarmSoundSampleRate"].is_number_integer())
        return facts["AlarmSoundSampleRate"].get<long long>();
    return device.deviceType == "IPC" ? 16000 : 8000;
}

bool SoundCommands::isAdtsAac(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 0;
    if (bytes.empty()) return false;
    while (at < bytes.size()) {
        // 7 bytes is the shortest ADTS header, so the fields read below lie inside the text; a
        // shorter tail after the last frame refuses the whole sound.
        if (bytes.size() - at < 7) return false;
        const unsigned char* h = data + at;
        // Sync word, MPEG layer 0, a known sampling index, and a frame at least as long as its header.
        if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0) return false;
        // Indexes 13 to 15 name no sampling rate in ADTS.
        if (((h[2] >> 2) & 0x0F) > 12) return false;
        // The lowest bit of the second byte set means no checksum; otherwise two more bytes follow
        // the header.
        const std::size_t header = (h[1] & 0x01) ? 7 : 9;
        // The length has 13 bits over three bytes and includes the header: with the low bits of
        // h[3] 0, h[4] 0x2E and h[5] 0x7F it is 46 * 8 + 3 = 371.
        const std::size_t length = (std::size_t(h[3] & 0x03) << 11) | (std::size_t(h[4]) << 3) | (h[5] >> 5);
        // A length of at least the header keeps the loop moving, and one within the remaining
        // bytes makes it end exactly at the end.
        if (length < header || length > bytes.size() - at) return false;
        at += length;
    }
    return true;
}

json SoundCommands::answer(const DeviceRow& device, int channel, const std::string& method, const json& param) {
    // A get uses no parameter, so null is accepted; a set with null is refused by the first text()
    // call, as contains is false on null.
    if (!param.is_null() && !param.is_object()) throw Invalid{"\"param\" must be an object"};
    if (method == "alarm_sound_get") {
        const json kept = _tables.setting(device.serial, channel, kSoundKey, json());
        std::string name;
        if (kept.is_object() && kept.contains("file_name") && kept["file_name"].is_string())
            name = reportedName(kept["file_name"].get<std::string>());
        else
            name = sampleRate(_tables, device) == 8000 ? "Default-8K" : "Default-16K";
        return {{"file_name", name}, {"file_type", "aac"}};
    }
    // Returns a reference into param, which spares a copy of the large "file_data". The contains
    // test must come first, since operator[] on a const object needs the key to exist.
    const auto text = [&](const char* member) -> const json& {
        if (!param.contains(member) || !param[member].is_string()) throw Invalid{std::string("\"") + member + "\" must be a text"};
        return param[member];
    };
    if (text("file_type") != json("aac")) throw Invalid{"\"file_type\" must be aac"};
    const std::string name = text("file_name").get<std::string>();
    // The limit counts bytes, so a Chinese character takes three in UTF-8. The zero byte needs its
    // own search because the character list ends at its first zero.
    if (name.empty() || name.size() > kNameLimit || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw Invalid{"\"file_name\" must be a name of 1 to 64 bytes"};
    std::string audio;
    if (!decodeBase64(text("file_data").get<std::string>(), kMaxSoundBytes, audio))
        throw Invalid{"\"file_data\" must be Base64 of at most 256 KiB"};
    if (!isAdtsAac(audio)) throw Invalid{"\"file_data\" must be ADTS AAC"};
    const json kept = {{"file_name", name}, {"file_bytes", audio.size()}, {"file_sha256", sha256Hex(audio)}};
    // A failed write reaches the caller as Invalid too, like a bad parameter.
    if (!_tables.setSetting(device.serial, channel, kSoundKey, kept)) throw Invalid{"the sound could not be kept"};
    return json::object();
}

}  // namespace LocalCloud
