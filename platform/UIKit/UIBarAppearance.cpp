/*
 * Fills a bar appearance's background and shadow from one of three presets, or copies another
 * appearance. Each preset overwrites all four background and shadow fields, so colours and images
 * set earlier are lost, while the title attributes stay as they were.
 */
#include "UIKit/UIBarAppearance.h"

#include "UIKit/UIImage.h"

void UIBarAppearance::configureWithDefaultBackground() {
    _backgroundColor = UIColor::colorWithWhite(0.97, 0.94);
    _backgroundImage = nullptr;
    _shadowColor = UIColor::colorWithWhite(0, 0.3);
    _shadowImage = nullptr;
}

void UIBarAppearance::configureWithOpaqueBackground() {
    _backgroundColor = UIColor::whiteColor();
    _backgroundImage = nullptr;
    _shadowColor = UIColor::colorWithWhite(0, 0.3);
    _shadowImage = nullptr;
}

void UIBarAppearance::configureWithTransparentBackground() {
    _backgroundColor = nullptr;
    _backgroundImage = nullptr;
    _shadowColor = nullptr;
    _shadowImage = nullptr;
}

void UIBarAppearance::copyFrom(const UIBarAppearance& other) {
    // Colours and images are shared with the source: only the pointers are copied.
    _backgroundColor = other._backgroundColor;
    _backgroundImage = other._backgroundImage;
    _shadowColor = other._shadowColor;
    _shadowImage = other._shadowImage;
    _titleTextAttributes = other._titleTextAttributes;
}
