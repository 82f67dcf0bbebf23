#pragma once
// Layout guides: rectangles that take part in constraints like views but draw nothing. A view's
// safeAreaLayoutGuide follows its safe area (it is placed, not placeable); guides added with
// addLayoutGuide are placed by their constraints, in their owning view's coordinates.

#include <memory>
#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/NSLayoutAnchor.h"

#include "UIKit/Forward.h"

class UILayoutGuide : public NSObject {
public:
    using Ptr = std::shared_ptr<UILayoutGuide>;

    std::shared_ptr<UIView> owningView() const { return _owningView.lock(); }
    // The frame in the owning view's bounds coordinates, from the last layout pass.
    CGRect layoutFrame() const;
    const std::string& identifier() const { return _identifier; }
    void setIdentifier(const std::string& identifier) { _identifier = identifier; }

    NSLayoutAnchor leadingAnchor() { return anchor(NSLayoutAttributeLeading); }
    NSLayoutAnchor trailingAnchor() { return anchor(NSLayoutAttributeTrailing); }
    NSLayoutAnchor leftAnchor() { return anchor(NSLayoutAttributeLeft); }
    NSLayoutAnchor rightAnchor() { return anchor(NSLayoutAttributeRight); }
    NSLayoutAnchor topAnchor() { return anchor(NSLayoutAttributeTop); }
    NSLayoutAnchor bottomAnchor() { return anchor(NSLayoutAttributeBottom); }
    NSLayoutAnchor widthAnchor() { return anchor(NSLayoutAttributeWidth); }
    NSLayoutAnchor heightAnchor() { return anchor(NSLayoutAttributeHeight); }
    NSLayoutAnchor centerXAnchor() { return anchor(NSLayoutAttributeCenterX); }
    NSLayoutAnchor centerYAnchor() { return anchor(NSLayoutAttributeCenterY); }

    bool isSafeAreaGuide() const { return _safeArea; }

private:
    friend class UIView;
    friend class NSLayoutEngine;
    NSLayoutAnchor anchor(NSLayoutAttribute attribute) { return {weak_from_this(), attribute}; }
    std::weak_ptr<UIView> _owningView;
    std::string _identifier;
    CGRect _frame{};
    bool _safeArea = false;
};
