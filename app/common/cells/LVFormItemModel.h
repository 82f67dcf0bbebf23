#pragma once
// One row of the in-house form tables (sections of LVFormSectionModel), shown by LVFormTableViewCell.
// A plain model: the page fills the fields, the cell reads them (and writes inputTextStr back). Empty
// texts and nil colours, fonts and pictures stand for the platform's nil.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/NSObjCRuntime.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

class LVFormItemModel : public NSObject {
public:
    using Ptr = std::shared_ptr<LVFormItemModel>;
    using Block = std::function<void()>;

    // The row kinds of cellType.
    enum CellType : NSInteger { Default = 0, Edit = 1, Show = 2, Avatar = 3, Credentials = 4, Submit = 5, TextView = 6 };
    // The accessories of a default row.
    enum AccessoryType : NSInteger { AccessoryNone = 0, AccessoryArrow = 1, AccessorySwitch = 2, AccessoryAvatar = 3 };

    // Whether the row takes touches; the page copies it into the cell.
    bool userInterface = true;
    NSInteger cellType = 0;
    NSInteger accessoryType = 0;

    std::string funcName;
    UIColor::Ptr funcNameColor;  // nil: RGB (25, 31, 37)
    UIFont::Ptr funcNamefont;    // nil: bold system 16
    UIImage::Ptr img;
    bool showLine = false;
    // The row height the page uses (0: lvAdaptedWidth(48)); the submit row centres its button in it.
    double cellHeight = 0;

    std::string detailText;
    UIColor::Ptr detailTextColor;  // nil: RGB (153, 153, 153)
    UIFont::Ptr detailTextfont;    // nil: system 14
    UIImage::Ptr detailImage;
    // The state of the switch accessory; the page writes it, the cell only shows it.
    bool gender = false;

    std::string tipsStr;
    UIColor::Ptr tipsBackColor;   // nil: the grouped-table background
    UIColor::Ptr tipsTitleColor;  // nil: "#999999"

    UIImage::Ptr avatarImg;
    std::string avatarImgUrl;
    std::string avatarTips;
    UIImage::Ptr cerdentialsImg;
    std::string cerdentialsImgUrl;
    std::string cerdentialsTips;

    std::string submitBtnStr;
    UIColor::Ptr submitBtnBackColor;  // nil: "#efefef"
    UIColor::Ptr submitBtnTextColor;  // nil: dark grey
    UIFont::Ptr submitBtnfont;        // nil: system 14

    std::string inputTextPlaceStr;
    std::string inputTextStr;
    UIFont::Ptr inputTextfont;  // nil: system 14

    // Run by the page when the row is tapped.
    Block executeCode;
    // Run by the cell when its avatar or credentials picture is tapped, before the delegate hears of it.
    Block tapAvatarAction;
    Block tapCredentialsAction;

    // Free slots for the page; the cell reads none of them.
    std::string paramName;
    std::string intoVCName;
    NSInteger tag = 0;
    NSInteger layoutType = 0;
    Block clickSubmitBtnAction;
    std::function<void(bool isOn)> switchValueChanged;
};
