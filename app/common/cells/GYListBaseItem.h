#pragma once
// One row of the settings-style lists shown by GYListCell: a title (or a title over a sub-title), a
// right text and an arrow, a switch or nothing at the right edge. A plain model that owners fill.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"

class GYListBaseItem : public NSObject {
public:
    using Ptr = std::shared_ptr<GYListBaseItem>;
    using ListItemHandler = std::function<void(const Ptr& item)>;

    enum AccessoryType : int64_t { AccessoryArrow = 0, AccessorySwitch = 1, AccessoryNone = 2 };

    // Both show the line, take the arrow and suggest a row height of 100 (120 with a sub-title) of the
    // screen's shorter side over 750.
    void initWithIcon(const std::string& icon, const std::string& title, const std::string& rightTitle,
                      const std::string& subTitle, UIColor::Ptr titleColor, UIColor::Ptr rightTitleColor,
                      UIColor::Ptr subTitleColor);
    void initWithIcon(const std::string& icon, const std::string& title, const std::string& rightTitle,
                      const std::string& subTitle, UIColor::Ptr titleColor, UIColor::Ptr rightTitleColor,
                      UIColor::Ptr subTitleColor, ListItemHandler handler);

    std::string icon;  // kept for the owner; not drawn
    std::string title;
    std::string rightTitle;
    std::string subTitle;
    int64_t accessoryType = AccessoryArrow;
    bool isShowLine = false;
    bool isShowRightRedPot = false;  // kept for owners; no red dot is drawn
    std::string identifier;
    UIColor::Ptr titleColor;       // nil: RGB (50, 54, 58)
    UIColor::Ptr rightTitleColor;  // nil: RGB (132, 132, 132)
    UIColor::Ptr subTitleColor;    // kept for owners; the sub-title stays light grey
    UIFont::Ptr titleFont;         // nil: system 15
    UIFont::Ptr rightTitleFont;    // nil: system 13
    UIFont::Ptr subTitleFont;      // nil: system 13
    bool switchIsOn = false;
    bool isSelect = false;
    std::string ext;
    double rowHeight = 0;
    // Run by the owning screen when the row is chosen.
    ListItemHandler listItemHandler;
};
