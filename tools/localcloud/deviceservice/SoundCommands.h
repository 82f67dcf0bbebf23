#pragma once
// The alarm sound of a simulated device, one per channel, through the relay and "trans_cmd" alike:
//   "alarm_sound_get" {"channelid", "bGetData"}: {"file_name", "file_type" "aac"}. The name is what the last set
//       sent, a built-in prompt of the second generation ("警戒音-1-16K" ...) told by the device's own name
//       ("警戒音-1"), and "Default-8K"/"Default-16K" by the channel's rate before any set.
//   "alarm_sound_set" {"channelid", "file_name", "file_type", "file_data"}: "file_type" must be "aac", "file_name"
//       a text of 1 to 64 bytes without "/" or "\", "file_data" standard Base64 of ADTS AAC frames end to end, at
//       most kMaxSoundBytes; else 32602 and the sound stays. The channel's "cmd:alarm_sound" keeps {"file_name",
//       "file_bytes", "file_sha256"} (never the audio itself), which tests read.
// The rate is "AlarmSoundSampleRate" of the device's information (16000 for a camera, 8000 for a recorder's
// channels; scripted with the "hwinfo" setting).

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"
#include "SettingsCommands.h"

namespace LocalCloud {

class SoundCommands {
public:
    using Invalid = SettingsCommands::Invalid;

    static constexpr std::size_t kMaxSoundBytes = 256 * 1024;
    // The command text of any other command stays under this.
    static constexpr std::size_t kCommandTextLimit = 65536;
    // A set of the largest sound: its Base64 text with the envelope, escapes and pretty-printing to spare.
    static constexpr std::size_t kSoundCommandTextLimit = 640 * 1024;

    explicit SoundCommands(DeviceServiceStore& tables) : _tables(tables) {}

    static bool handles(const std::string& method);
    static bool onlyReads(const std::string& method);
    // The largest command text a path takes for the command (its method read from the parsed text).
    static std::size_t commandTextLimit(const nlohmann::json& command);
    // The channel's rate as the device tells it, in Hz.
    static long long sampleRate(DeviceServiceStore& tables, const DeviceRow& device);
    // Whether bytes are ADTS AAC frames, each with its sync word and a length that ends where the next begins.
    static bool isAdtsAac(const std::string& bytes);

    // The "result" of the command for the channel; throws Invalid for parameters the device cannot take.
    nlohmann::json answer(const DeviceRow& device, int channel, const std::string& method, const nlohmann::json& param);

private:
    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
