#pragma once
// What the data channel's tests share: a packet written as little-endian words, and a device's settings in memory.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DataChannel.h"

namespace DataPacketTest {

// The words, then zero bytes up to `size` when given.
inline std::vector<uint8_t> words(std::initializer_list<uint32_t> values, size_t size = 0) {
    std::vector<uint8_t> bytes;
    for (uint32_t value : values)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
    if (size) bytes.resize(size, 0);
    return bytes;
}

// The device's state in memory: (channel, key) -> value, and its one account.
class MemorySettings : public LocalCloud::DeviceSettings {
public:
    std::optional<std::string> value(int channel, const std::string& key) override {
        const auto found = values.find({channel, key});
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    void setValue(int channel, const std::string& key, const std::string& value) override {
        values[{channel, key}] = value;
    }
    bool setPassword(const std::string& name, const std::string& newPassword) override {
        if (name != user) return false;
        password = newPassword;
        return true;
    }
    void forgetAll() override { values.clear(); }

    std::map<std::pair<int, std::string>, std::string> values;
    std::string user = "admin", password = "old";
};

}  // namespace DataPacketTest
