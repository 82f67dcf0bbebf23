#pragma once
// One row of the plain settings lists of the device pages, shown by SAListCell (or a subclass of
// SABaseListCell named by cellIdentifier). A plain model: pages fill it, the cell reads it and writes
// switchIsOn when the user turns the picture switch.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/NSObjCRuntime.h"
#include "UIKit/UIColor.h"

class SAListBaseItem : public NSObject {
public:
    using Ptr = std::shared_ptr<SAListBaseItem>;
    using ListItemHandler = std::function<void(const Ptr& item)>;

    // The accessories of SAListCell; other values show the arrow.
    enum AccessoryType : NSInteger { AccessoryArrow = 0, AccessorySwitch = 1, AccessoryNone = 2 };

    // Every initialiser: canTap YES, the arrow, and 55 points of height with a subtitle, else 48.
    void initWithIcon(const std::string& icon, const std::string& title, const std::string& rightTitle,
                      const std::string& subTitle, UIColor::Ptr titleColor, UIColor::Ptr rightTitleColor,
                      UIColor::Ptr subTitleColor);
    void initWithIcon(const std::string& icon, const std::string& title, const std::string& rightTitle,
                      const std::string& subTitle, UIColor::Ptr titleColor, UIColor::Ptr rightTitleColor,
                      UIColor::Ptr subTitleColor, ListItemHandler handler);
    void initWithTitle(const std::string& title, const std::string& rightTitle);
    void initWithTitle(const std::string& title, const std::string& rightTitle, ListItemHandler handler);
    void init() { initWithTitle("", ""); }

    std::string icon;  // not shown by SAListCell
    std::string title;
    std::string rightTitle;
    std::string subTitle;
    NSInteger accessoryType = AccessoryArrow;
    UIColor::Ptr titleColor;       // nil: black
    UIColor::Ptr rightTitleColor;  // nil: RGB (153, 153, 153)
    UIColor::Ptr subTitleColor;    // carried; SAListCell does not read it
    bool switchIsOn = false;
    bool canTap = true;
    double rowHeight = 48;
    // Run by the page when the row is tapped.
    ListItemHandler listItemHandler;
    std::string cellIdentifier;
    // Free values for the page.
    std::string ext;
    bool isSelect = false;
    std::string identifier;
    bool isShowLine = false;
    bool isShowRightRedPot = false;
};
