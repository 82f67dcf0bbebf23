#pragma once
// One row of a first-generation device's connection settings: its name, value, whether the value is secret
// (the show/hide button) or editable, its placeholder, an optional value colour, and its tag (0 cloud number,
// 101 nickname, 102 user name, 103 password), which the cell gives its text field.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "UIKit/UIColor.h"
#include "home/SADeviceBaseModel.h"

class SALinkSetModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SALinkSetModel>;
    enum Tag : NSInteger { kCloudNumber = 0, kNickName = 101, kUserName = 102, kPassword = 103 };

    void initWithName(const std::string& name, const std::string& content, bool secret, bool edit,
                      const std::string& placeHolder, UIColor::Ptr color, NSInteger tag);
    void init() { initWithName("", "", false, false, "", nullptr, 0); }

    std::string title;
    std::string contentText;
    bool isSecret = false;
    bool isEdit = false;
    std::string placeHolder;
    UIColor::Ptr textColor;
    NSInteger kTag = 0;
    bool hideLineView = false;

    // The page's two sections for a device: the cloud number; the nickname (the serial when unnamed), the user
    // name and the password. The section-0 row and the password row hide their line.
    static std::vector<std::vector<Ptr>> rowsForDevice(const SADeviceBaseModel& device);
};
