#pragma once
// A simulated device's settings as the device keeps them: in the device service's channel_settings, the
// device's channels numbered from 1 (the service's identifiers from 0, -1 the whole device for 0).

#include <optional>
#include <string>

#include "DataChannel.h"
#include "DeviceServiceStore.h"
#include "Secrets.h"
#include "Store.h"

namespace LocalCloud {

class StoredSettings : public DeviceSettings {
public:
    StoredSettings(Store& store, std::string serial) : _store(store), _settings(store), _serial(std::move(serial)) {}

    std::optional<std::string> value(int channel, const std::string& key) override {
        const nlohmann::json stored = _settings.setting(_serial, identifier(channel), key, nullptr);
        if (stored.is_string()) return stored.get<std::string>();
        if (stored.is_number() || stored.is_boolean()) return stored.is_boolean() ? std::string(stored ? "1" : "0")
                                                                                  : stored.dump();
        return std::nullopt;
    }
    void setValue(int channel, const std::string& key, const std::string& value) override {
        _settings.setSetting(_serial, identifier(channel), key, value);
    }
    bool setPassword(const std::string& user, const std::string& password) override {
        return _store.execute("UPDATE devices SET password_hash = ? WHERE serial = ? AND user = ?",
                              {hashPassword(password), _serial, user}) == 1;
    }
    void forgetAll() override { _store.execute("DELETE FROM channel_settings WHERE serial = ?", {_serial}); }

private:
    // The device numbers channels from 1, the service from 0; -1 is the whole device.
    static int identifier(int channel) { return channel - 1; }
    Store& _store;
    DeviceServiceStore _settings;
    std::string _serial;
};

}  // namespace LocalCloud
