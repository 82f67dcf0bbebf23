/*
 * Stores what a tab shows and calls changed() after a setter alters the selected image or the
 * badge.
 */
#include "UIKit/UITabBarItem.h"

void UITabBarItem::initWithTitle(const std::string& title, std::shared_ptr<UIImage> image, NSInteger tag) {
    setTitle(title);
    setImage(std::move(image));
    setTag(tag);
}

void UITabBarItem::initWithTitle(const std::string& title, std::shared_ptr<UIImage> image,
                                 std::shared_ptr<UIImage> selectedImage) {
    setTitle(title);
    setImage(std::move(image));
    // Written straight to the field, so unlike setSelectedImage this adds no changed() call of its
    // own.
    _selectedImage = std::move(selectedImage);
}

std::shared_ptr<UIImage> UITabBarItem::selectedImage() const { return _selectedImage ? _selectedImage : image(); }

void UITabBarItem::setSelectedImage(std::shared_ptr<UIImage> image) {
    _selectedImage = std::move(image);
    changed();
}

void UITabBarItem::setBadgeValue(std::optional<std::string> value) {
    _badgeValue = std::move(value);
    changed();
}

void UITabBarItem::setBadgeColor(UIColor::Ptr color) {
    _badgeColor = std::move(color);
    changed();
}
