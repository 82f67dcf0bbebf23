/*
 * Fills a row model, with every overload ending in the first initWithIcon so that the defaults and
 * the height are set in one place. Fields that no initialiser takes, such as switchIsOn and
 * cellIdentifier, keep the value they had.
 */
#include "common/cells/SAListBaseItem.h"

void SAListBaseItem::initWithIcon(const std::string& icon, const std::string& title, const std::string& rightTitle,
                                  const std::string& subTitle, UIColor::Ptr titleColor, UIColor::Ptr rightTitleColor,
                                  UIColor::Ptr subTitleColor) {
    this->icon = icon;
    this->title = title;
    this->rightTitle = rightTitle;
    this->subTitle = subTitle;
    this->titleColor = std::move(titleColor);
    this->rightTitleColor = std::move(rightTitleColor);
    this->subTitleColor = std::move(subTitleColor);
    canTap = true;
    accessoryType = AccessoryArrow;
    // The height is worked out once, here; changing subTitle afterwards leaves rowHeight as it
    // was.
    rowHeight = subTitle.empty() ? 48 : 55;
}

void SAListBaseItem::initWithIcon(const std::string& icon, const std::string& title, const std::string& rightTitle,
                                  const std::string& subTitle, UIColor::Ptr titleColor, UIColor::Ptr rightTitleColor,
                                  UIColor::Ptr subTitleColor, ListItemHandler handler) {
    initWithIcon(icon, title, rightTitle, subTitle, std::move(titleColor), std::move(rightTitleColor),
                 std::move(subTitleColor));
    // The shared part does not touch listItemHandler, so the overloads without a handler keep one
    // that was set earlier.
    listItemHandler = std::move(handler);
}

void SAListBaseItem::initWithTitle(const std::string& title, const std::string& rightTitle) {
    // Null colours leave the choice to the cell that shows the row.
    initWithIcon("", title, rightTitle, "", nullptr, nullptr, nullptr);
}

void SAListBaseItem::initWithTitle(const std::string& title, const std::string& rightTitle, ListItemHandler handler) {
    initWithIcon("", title, rightTitle, "", nullptr, nullptr, nullptr, std::move(handler));
}
