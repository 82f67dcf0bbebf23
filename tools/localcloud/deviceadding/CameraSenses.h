#pragma once
// What a camera in set-up mode takes in from the phone: the provisioning QR code its lens reads and the
// sound-wave signal its microphone hears. Both carry a Wi-Fi network's name and password.
//
// The QR text is a JSON object {"s": name, "p": Base64 of the password's UTF-8 bytes XOR the 64-byte key,
// repeating}; the key is the application's setting "wifiCodeKey", read from the application's Settings.json
// (NIMBRAVA_RESOURCES, else the source tree's resources/). The sound wave is 16-tone FSK at 8000 samples a
// second, 40 ms a symbol, tone k at 1000 + 150 k Hz, a frame: sync 15 0 15 0, the length byte, the payload
// (name, a zero byte, password), CRC-32 of length and payload (big-endian), each byte as two symbols high
// nibble first. A microphone takes a tone only when it is loud enough (an amplitude of 3000 of 32767);
// anything quieter is not heard. Neither the name nor the password is logged.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace LocalCloud {

struct ToldNetwork {
    std::string name;
    std::string password;
};

// The cameras' key; empty when the application's settings give none of 64 letters and digits.
std::string provisioningKey();
// The network a QR text names; nothing for a text that is not one (malformed JSON, members missing or of
// another kind, a "p" that is not Base64, a wrong key length).
std::optional<ToldNetwork> readProvisioningCode(const std::string& text, const std::string& key);

// One microphone listening on: samples in as they arrive, a frame out once one was heard whole.
class SoundWaveEar {
public:
    static constexpr int kSymbolSamples = 320;
    static constexpr double kLoudEnough = 3000;

    void hear(const int16_t* samples, size_t count);
    // The network of the last whole frame heard since the last call; nothing otherwise.
    std::optional<ToldNetwork> take();

private:
    // The tone of one symbol window, -1 when silent, too quiet or unclear.
    static int toneOf(const int16_t* window);
    void scan();

    std::vector<int16_t> _samples;
    // Symbols read so far at each of the 8 window offsets (0, 40, ... 280).
    std::vector<int> _symbols[8];
    std::optional<ToldNetwork> _heard;
};

}  // namespace LocalCloud
