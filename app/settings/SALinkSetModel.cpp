/*
 * Fills a settings row and builds the page's two sections from a device. The rows hold copies of
 * the device's values, so typing in a field changes neither the row nor the device; the page keeps
 * the edits itself.
 */
#include "settings/SALinkSetModel.h"

#include "Foundation/NSBundle.h"

void SALinkSetModel::initWithName(const std::string& name, const std::string& content, bool secret, bool edit,
                                  const std::string& holder, UIColor::Ptr color, NSInteger tag) {
    title = name;
    contentText = content;
    isSecret = secret;
    isEdit = edit;
    placeHolder = holder;
    // A null colour leaves textColor as it was; the cell falls back to black for a row that has
    // none.
    if (color) textColor = std::move(color);
    kTag = tag;
}

std::vector<std::vector<SALinkSetModel::Ptr>> SALinkSetModel::rowsForDevice(const SADeviceBaseModel& device) {
    const auto make = [](const char* title, const std::string& content, bool secret, bool edit, const char* holder,
                         UIColor::Ptr color, NSInteger tag, bool hideLine) {
        auto row = NSNew<SALinkSetModel>();
        // An empty placeholder key gives empty text without a lookup.
        row->initWithName(NSLocalizedString(title, ""), content, secret, edit, *holder ? NSLocalizedString(holder, "") : "",
                          std::move(color), tag);
        row->hideLineView = hideLine;
        return row;
    };
    // The page starts its own nickname from the same choice; if the two differed, a save without
    // edits would store a name other than the shown one.
    const std::string name = device.deviceName.empty() ? device.deviceSn : device.deviceName;
    return {{make("cloud_number", device.deviceSn, false, false, "", UIColor::colorWithRed(151 / 255.0, 151 / 255.0, 151 / 255.0, 1),
                  kCloudNumber, true)},
            {make("device_nickName", name, false, true, "device_name_linkset", nullptr, kNickName, false),
             make("device_user_name", device.deviceUser(), false, true, "", nullptr, kUserName, false),
             make("device_pwd", device.devicePwd, true, true, "Login_Input_Pwd", nullptr, kPassword, true)}};
}
