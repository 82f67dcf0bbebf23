/*
 * Turns a scanned text or a run of microphone samples into a network name and password. The text
 * route is stateless: the key from provisioningKey goes into readProvisioningCode, which undoes
 * the Base64 and then the XOR. The sound route keeps its state in the ear: hear appends samples,
 * scan turns them into cached symbols at eight window offsets and looks for a checked frame, and
 * take hands the result over once. The sample buffer and the symbol lists share one front, so
 * whatever shortens one must shorten or clear the others.
 */
#include "CameraSenses.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

#include <nlohmann/json.hpp>

#include "DeviceStream/CRC32.h"

namespace LocalCloud {

namespace {

constexpr size_t kKeyLength = 64;
constexpr int kTones = 16;
constexpr double kBaseHz = 1000, kStepHz = 150, kSampleRate = 8000;
constexpr int kOffsets = 8;
// The most the ear keeps: two of the longest frames a name of 32 and a password of 64 bytes make.
constexpr size_t kKeptSamples = 2 * (4 + 2 + 2 * 98 + 8 + 2) * SoundWaveEar::kSymbolSamples;

#ifndef NIMBRAVA_APP_RESOURCES
#define NIMBRAVA_APP_RESOURCES ""
#endif

// Each group of four characters yields three bytes, padding included, so the count is cut by the
// '=' signs: "QQ==" decodes to 3 bytes, loses 2 and leaves "A". Empty text is a valid empty
// result, not a failure.
std::optional<std::string> base64Decoded(const std::string& text) {
    if (text.empty()) return std::string();
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (written < 0) return std::nullopt;
    size_t padding = 0;
    if (text.back() == '=') ++padding;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
    out.resize(size_t(written) - padding);
    return out;
}

}  // namespace

std::string provisioningKey() {
    // A variable that is set but empty counts as unset. The file is read anew on each call, so a
    // changed setting is picked up by the next one.
    const char* folder = std::getenv("NIMBRAVA_RESOURCES");
    const std::string path = std::string(folder && *folder ? folder : NIMBRAVA_APP_RESOURCES) + "/Settings.json";
    std::ifstream file(path);
    if (!file) return {};
    std::stringstream text;
    text << file.rdbuf();
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object() || !json.contains("wifiCodeKey") || !json["wifiCodeKey"].is_string()) return {};
    const std::string key = json["wifiCodeKey"].get<std::string>();
    if (key.size() != kKeyLength || !std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c); }))
        return {};
    return key;
}

std::optional<ToldNetwork> readProvisioningCode(const std::string& text, const std::string& key) {
    // The empty key that provisioningKey gives on failure stops here, before anything is decoded.
    if (key.size() != kKeyLength) return std::nullopt;
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("s") || !json.contains("p") || !json["s"].is_string() || !json["p"].is_string())
        return std::nullopt;
    auto password = base64Decoded(json["p"].get<std::string>());
    if (!password) return std::nullopt;
    // XOR with the same key restores the password. The key starts over after 64 bytes, so byte 70
    // uses key[6].
    for (size_t i = 0; i < password->size(); ++i) (*password)[i] = char((*password)[i] ^ key[i % kKeyLength]);
    return ToldNetwork{json["s"].get<std::string>(), *password};
}

int SoundWaveEar::toneOf(const int16_t* window) {
    double best = 0, second = 0;
    int found = -1;
    for (int tone = 0; tone < kTones; ++tone) {
        // Goertzel at the tone's frequency over the window.
        const double w = 2 * std::numbers::pi * (kBaseHz + kStepHz * tone) / kSampleRate, c = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (int i = 0; i < kSymbolSamples; ++i) {
            const double s0 = window[i] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // Scaled so that a pure sine gives its own amplitude, the unit of kLoudEnough. Rounding
        // can push the power slightly below zero, and max keeps sqrt from returning NaN.
        const double amplitude = 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / kSymbolSamples;
        if (amplitude > best) {
            second = best;
            best = amplitude;
            found = tone;
        } else if (amplitude > second) {
            second = amplitude;
        }
    }
    // The winner must also be over three times the runner-up. A window split evenly between two
    // tones of amplitude 12000 shows about 6000 for each and gives -1.
    return best >= kLoudEnough && best > 3 * second ? found : -1;
}

void SoundWaveEar::hear(const int16_t* samples, size_t count) {
    if (!samples || count == 0) return;
    _samples.insert(_samples.end(), samples, samples + count);
    scan();
    // The limit is 424 symbols, or 135680 samples. With 136500 held, 820 are over, so 640 go and
    // each offset loses its 2 oldest symbols.
    if (_samples.size() > kKeptSamples) {
        // Drops whole symbols from the front, so the windows of each offset stay where they were.
        const size_t drop = (_samples.size() - kKeptSamples) / kSymbolSamples * kSymbolSamples;
        _samples.erase(_samples.begin(), _samples.begin() + std::ptrdiff_t(drop));
        for (auto& symbols : _symbols)
            symbols.erase(symbols.begin(), symbols.begin() + std::ptrdiff_t(std::min(symbols.size(), drop / kSymbolSamples)));
    }
}

void SoundWaveEar::scan() {
    for (int offset = 0; offset < kOffsets; ++offset) {
        auto& symbols = _symbols[offset];
        // The sender's symbol borders are unknown, so eight grids 40 samples apart are tried; the
        // nearest is at most 20 samples off. Only windows not yet read are added, since earlier
        // symbols are cached.
        const size_t start = size_t(offset) * kSymbolSamples / kOffsets;
        while (start + (symbols.size() + 1) * kSymbolSamples <= _samples.size())
            symbols.push_back(toneOf(_samples.data() + start + symbols.size() * kSymbolSamples));
        // A whole frame: sync, length, payload and check.
        for (size_t at = 0; at + 6 <= symbols.size(); ++at) {
            if (symbols[at] != 15 || symbols[at + 1] != 0 || symbols[at + 2] != 15 || symbols[at + 3] != 0) continue;
            if (symbols[at + 4] < 0 || symbols[at + 5] < 0) continue;
            // Both halves were checked for -1 above, which would make this length huge. Symbols 1
            // and 4 give 20, so the frame ends 6 + 40 + 8 symbols after its start.
            const size_t length = size_t(symbols[at + 4] << 4 | symbols[at + 5]);
            const size_t end = at + 6 + 2 * length + 8;
            // An incomplete frame is left for a call with more samples, while later positions are
            // still tried in case this sync was chance.
            if (end > symbols.size()) continue;
            std::vector<uint8_t> bytes{uint8_t(length)};
            bool clear = true;
            for (size_t i = at + 6; i < end; i += 2) {
                if (symbols[i] < 0 || symbols[i + 1] < 0) clear = false;
                bytes.push_back(uint8_t(symbols[i] << 4 | symbols[i + 1]));
            }
            if (!clear) continue;
            // The CRC covers the length byte too: with length 20 it runs over bytes 0 to 20, and
            // the told value sits in bytes 21 to 24.
            const size_t checked = 1 + length;
            const uint32_t told = uint32_t(bytes[checked]) << 24 | uint32_t(bytes[checked + 1]) << 16 |
                                  uint32_t(bytes[checked + 2]) << 8 | bytes[checked + 3];
            if (DeviceStream::crc32(bytes.data(), checked) != told) continue;
            const std::string payload(bytes.begin() + 1, bytes.begin() + std::ptrdiff_t(checked));
            // The first zero byte separates name and password; later ones stay in the password.
            const size_t zero = payload.find('\0');
            if (zero == std::string::npos) continue;
            _heard = ToldNetwork{payload.substr(0, zero), payload.substr(zero + 1)};
            // What was heard is done with: every offset starts after it.
            const size_t used = start + end * kSymbolSamples;
            _samples.erase(_samples.begin(), _samples.begin() + std::ptrdiff_t(std::min(used, _samples.size())));
            // Windows are counted from the new front of the buffer, so symbols read before the cut
            // no longer match. Samples after the frame are read at the next hear, as one call
            // takes at most one frame.
            for (auto& other : _symbols) other.clear();
            return;
        }
    }
}

std::optional<ToldNetwork> SoundWaveEar::take() { return std::exchange(_heard, std::nullopt); }

}  // namespace LocalCloud
