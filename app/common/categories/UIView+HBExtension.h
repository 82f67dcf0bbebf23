#pragma once
// The second view category of the application: the same frame accessors and layer methods as
// UIView(Extension) (the same operations, under this category's name), and the height of a text.

#include <string>

#include "UIKit/UIFont.h"
#include "common/categories/UIView+Extension.h"

// Named after class and category: buttons, image views and bar items have an "HBExtension" too.
namespace UIViewHBExtension {

using namespace ViewFrame;
using UIViewExtension::border, UIViewExtension::round, UIViewExtension::rounded, UIViewExtension::shadow,
    UIViewExtension::viewController;

// The height of a label this wide holding the text in the font on any number of lines, sized to fit.
CGFloat getLabelHeightByWidth(CGFloat width, const std::string& title, const UIFont::Ptr& font);

}  // namespace UIViewHBExtension
