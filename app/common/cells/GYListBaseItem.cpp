/*
 * Fills a list row model with its texts, colours and defaults, and suggests a row height from the
 * screen size. The longer initialiser runs the shorter one and then adds the tap handler.
 */
#include "common/cells/GYListBaseItem.h"

#include <algorithm>

#include "UIKit/UIScreen.h"

void GYListBaseItem::initWithIcon(const std::string& icon, const std::string& title, const std::string& rightTitle,
                                  const std::string& subTitle, UIColor::Ptr titleColor, UIColor::Ptr rightTitleColor,
                                  UIColor::Ptr subTitleColor) {
    // The parameters hide the members of the same names, so this-> is needed to reach the members.
    this->icon = icon;
    this->title = title;
    this->rightTitle = rightTitle;
    this->subTitle = subTitle;
    this->titleColor = std::move(titleColor);
    this->rightTitleColor = std::move(rightTitleColor);
    this->subTitleColor = std::move(subTitleColor);
    isShowLine = true;
    accessoryType = AccessoryArrow;
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    // On a 375 x 812 screen this gives 375 * 100 / 750 = 50, or 60 with a sub-title. Taking the
    // shorter side gives the same height in landscape. It is computed once, so changing subTitle
    // later does not update it.
    rowHeight = std::min(screen.width, screen.height) * (subTitle.empty() ? 100 : 120) / 750;
}

void GYListBaseItem::initWithIcon(const std::string& icon, const std::string& title, const std::string& rightTitle,
                                  const std::string& subTitle, UIColor::Ptr titleColor, UIColor::Ptr rightTitleColor,
                                  UIColor::Ptr subTitleColor, ListItemHandler handler) {
    initWithIcon(icon, title, rightTitle, subTitle, std::move(titleColor), std::move(rightTitleColor),
                 std::move(subTitleColor));
    // The handler is passed the item, so it need not capture it; a strong capture would keep the
    // item alive through itself.
    listItemHandler = std::move(handler);
}
