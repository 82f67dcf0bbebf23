#pragma once
// A tab of a tab bar: title, image, selected image, badge.

#include <memory>
#include <optional>
#include <string>

#include "UIKit/UIBarItem.h"
#include "UIKit/UIColor.h"

class UITabBarItem : public UIBarItem {
public:
    using Ptr = std::shared_ptr<UITabBarItem>;

    void init() {}
    void initWithTitle(const std::string& title, std::shared_ptr<UIImage> image, NSInteger tag);
    void initWithTitle(const std::string& title, std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> selectedImage);

    // The image while selected; the image when unset.
    std::shared_ptr<UIImage> selectedImage() const;
    void setSelectedImage(std::shared_ptr<UIImage> image);
    // nullopt: no badge; an empty text shows a dot.
    const std::optional<std::string>& badgeValue() const { return _badgeValue; }
    void setBadgeValue(std::optional<std::string> value);
    UIColor::Ptr badgeColor() const { return _badgeColor; }
    void setBadgeColor(UIColor::Ptr color);
    UIOffset titlePositionAdjustment() const { return _titlePositionAdjustment; }
    void setTitlePositionAdjustment(UIOffset offset) { _titlePositionAdjustment = offset; }

private:
    std::shared_ptr<UIImage> _selectedImage;
    std::optional<std::string> _badgeValue;
    UIColor::Ptr _badgeColor;
    UIOffset _titlePositionAdjustment{};
};
