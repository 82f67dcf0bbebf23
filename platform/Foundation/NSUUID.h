#pragma once
// A universally unique identifier. A value: 16 bytes. A default-made value is the all-zero UUID;
// NSUUID::UUID() makes a new random one (version 4).

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class NSUUID {
public:
    using Bytes = std::array<uint8_t, 16>;

    NSUUID() = default;
    static NSUUID UUID();
    // The canonical 36-character form, hexadecimal digits of either case ("E621E1F8-C36C-495A-93FC-
    // 0C247A3E6E5F"); nullopt for any other text.
    static std::optional<NSUUID> initWithUUIDString(std::string_view text);
    static NSUUID initWithUUIDBytes(const Bytes& bytes);

    // Upper-case hexadecimal with hyphens, as the platform writes it.
    std::string UUIDString() const;
    const Bytes& getUUIDBytes() const { return _bytes; }

    bool isEqual(const NSUUID& other) const { return _bytes == other._bytes; }
    auto operator<=>(const NSUUID&) const = default;

private:
    Bytes _bytes{};
};
