#pragma once
// Items of navigation bars, toolbars and tab bars: what a bar shows for them. Bars read the items
// when they lay out; changing an item asks the bar that shows it for a layout pass.

#include <map>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIGeometry.h"

#include "UIKit/Forward.h"

// The control states bars use for item text (the same values as the controls' states).
using UIControlState = NSUInteger;

class UIBarItem : public NSObject {
public:
    using Ptr = std::shared_ptr<UIBarItem>;

    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    std::shared_ptr<UIImage> image() const { return _image; }
    void setImage(std::shared_ptr<UIImage> image);
    NSInteger tag() const { return _tag; }
    void setTag(NSInteger tag) { _tag = tag; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    UIEdgeInsets imageInsets() const { return _imageInsets; }
    void setImageInsets(UIEdgeInsets insets) { _imageInsets = insets; }
    const std::string& accessibilityIdentifier() const { return _accessibilityIdentifier; }
    void setAccessibilityIdentifier(const std::string& identifier) { _accessibilityIdentifier = identifier; }

    // Text attributes per control state (0: normal); a state without its own reads the normal one's.
    void setTitleTextAttributes(const NSAttributes& attributes, UIControlState state);
    NSAttributes titleTextAttributesForState(UIControlState state) const;

    // The bar that shows the item, told of changes.
    void setOwningBar(const std::shared_ptr<UIView>& bar) { _bar = bar; }

protected:
    void changed();

private:
    std::string _title;
    std::shared_ptr<UIImage> _image;
    NSInteger _tag = 0;
    bool _enabled = true;
    UIEdgeInsets _imageInsets{};
    std::string _accessibilityIdentifier;
    std::map<UIControlState, NSAttributes> _titleTextAttributes;
    std::weak_ptr<UIView> _bar;
};
