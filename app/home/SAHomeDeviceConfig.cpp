/*
 * Builds the entry tables for device menus and the lookup of device abilities. Each entry is a
 * small dictionary with a localized title, two image names and a key, and the order in which
 * entries are added is the order of the table. The tables are built anew on each call from the
 * arguments alone; only the list of ability names is kept between calls.
 */
#include "home/SAHomeDeviceConfig.h"

#include <utility>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"

namespace {

// The title is looked up when the entry is built, so a table that is kept does not follow a later
// change of language.
SAHomeDeviceConfig::Item configItem(const char* titleKey, const char* image, const char* selectImage, const char* key) {
    return {{"title", PlistValue(NSLocalizedString(titleKey, ""))},
            {"image", PlistValue(image)},
            {"selectImage", PlistValue(selectImage)},
            {"key", PlistValue(key)}};
}

// Repeats the one image as the selected image, so readers find both fields in every entry.
SAHomeDeviceConfig::Item configItem(const char* titleKey, const char* image, const char* key) {
    return configItem(titleKey, image, image, key);
}

// A missing key counts as false, so a permission has to be granted explicitly to add its row.
bool configTruth(const NSDictionary& dictionary, const char* key) {
    auto found = dictionary.find(key);
    return found != dictionary.end() && found->second.boolValue();
}

// Ability name and the key of its display text.
const std::pair<const char*, const char*> kAbilities[] = {
    {"ptz", "ptz"},
    {"talk", "talk"},
    {"localstorage", "localstorage"},
    {"cloudstorage", "cloudstorage"},
    {"alarmsound", "device_alarm_sound"},
    {"peopledetect", "device_body_check"},
    {"ptzautotrace", "device_deploy_trace"},
    {"intelligent", "intelligent"},
    {"statuslight", "statuslight"},
    {"audioin", "audioin"},
    {"audioout", "audioout"},
    {"physicalcover", "physicalcover"},
    {"motiondetect", "device_deploy_move"},
    {"wifinetworkconfig", "wifinetworkconfig"},
    {"lannetworkconfig", "lannetworkconfig"},
    {"mediaencryption", "device_media_encrypt"},
    // Cameras report their cover alarm in the same list, and the settings page shows its row by it.
    {"coveralarm", "device_video_cover"},
};

}  // namespace

// The privacy entry is the only one with two different images, one for each state of its switch.
SAHomeDeviceConfig::Table SAHomeDeviceConfig::getDeviceDefaultConfig() {
    return {
        configItem("device_connect_settings", "home_linkSetting", "LinkSet"),
        configItem("cloud_title", "home_set_cloud", "CloudStorage"),
        configItem("tvm_device_share", "home_device_share", "DeviceShare"),
        configItem("device_record_back", "home_set_video", "PlayBack"),
        configItem("device_set_name", "home_device_set", "DeviceSet"),
        configItem("tvm_alarm_message", "home_set_report", "AlarmMessage"),
        configItem("device_private_mode", "home_switch_off", "home_switch_on", "PrivatePattern"),
    };
}

SAHomeDeviceConfig::Table SAHomeDeviceConfig::getNVRConfigWithType(long long type) {
    // Type 2 gets just the preview and the share detail; every other value falls through to the
    // four entries that include connection, sharing and settings.
    if (type == 2) {
        return {
            configItem("device_oneKey_preview", "channelPreN", "NVRPreview"),
            configItem("tvm_share_detail", "home_device_share", "ShareDetail"),
        };
    }
    return {
        configItem("device_connect_settings", "home_linkSetting", "LinkSet"),
        configItem("device_oneKey_preview", "channelPreN", "NVRPreview"),
        configItem("tvm_device_share", "home_device_share", "NVRShare"),
        configItem("device_set_name", "home_device_set", "DeviceSet"),
    };
}

// The detail entry is added unconditionally, so the table is never empty. For a channel of an NVR
// with only `localRecord` granted the result is `PlayBack`, then `DeviceDetail`.
SAHomeDeviceConfig::Table SAHomeDeviceConfig::getSharedDeviceConfigWithString(const NSDictionary& permission,
                                                                              bool isBelongNvr) {
    Table table;
    if (!isBelongNvr) table.push_back(configItem("tvm_share_detail", "home_device_share", "ShareDetail"));
    // Either kind of recording is enough, and both together still add a single playback row.
    if (configTruth(permission, "cloudRecord") || configTruth(permission, "localRecord"))
        table.push_back(configItem("device_record_back", "home_set_video", "PlayBack"));
    table.push_back(configItem("device_rdetail", "home_device_set", "DeviceDetail"));
    // The title differs from the one in the default table but the key is the same, so code that
    // reacts to an entry should compare keys, not titles.
    if (configTruth(permission, "alarmMsg"))
        table.push_back(configItem("msg_set_item2", "home_set_report", "AlarmMessage"));
    return table;
}

// Maps each ability name to its display text and image. The image name comes from the ability, not
// from the text key: `peopledetect` shows the text of `device_body_check` with
// `peopledetect_image`.
NSDictionary SAHomeDeviceConfig::getDeviceAbility() {
    NSDictionary abilities;
    for (const auto& [name, titleKey] : kAbilities) {
        abilities[name] = PlistValue(NSDictionary{
            {"name", PlistValue(NSLocalizedString(titleKey, ""))},
            {"image", PlistValue(NSString::stringWithFormat("%@_image", name))},
        });
    }
    return abilities;
}

const std::vector<std::string>& SAHomeDeviceConfig::abilityNames() {
    // Built once, on the first call, and alive until the program ends, so callers may keep the
    // reference. The names follow the order of `kAbilities`.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& [name, titleKey] : kAbilities) list.emplace_back(name);
        return list;
    }();
    return names;
}
