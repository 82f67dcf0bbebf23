#pragma once
// The screen. The main screen is a 375 x 667 point portrait phone screen at scale 2, with a 20-point
// status bar and no unsafe edges, unless a test or the program's options set another.
//
// Settings: a portrait size; the scale; the interface orientation (landscape swaps the bounds, as the
// platform's screen bounds follow the interface); the status bar's portrait height; the unsafe edges
// (safe-area insets) in portrait. Setting a size picks the phone's own status bar and insets for the
// notched sizes (375 x 812 and 414 x 896: 44 and 44/34; 390 x 844 and 428 x 926: 47 and 47/34;
// 393 x 852 and 430 x 932: 54 and 59/34); set them afterwards to differ. In landscape the status bar
// is hidden (height 0), as on phones, and the insets turn: the portrait top inset goes to both sides,
// and a bottom inset of 21 remains where portrait had one.
//
// Changing the bounds or orientation resizes every window that covered the screen and asks for an
// update pass. Main thread only.

#include <memory>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "UIKit/UIOrientation.h"
#include "UIKit/UITraitCollection.h"

class UIScreen : public NSObject {
public:
    using Ptr = std::shared_ptr<UIScreen>;

    static Ptr mainScreen();
    static std::vector<Ptr> screens() { return {mainScreen()}; }

    // Points, origin zero; width and height swapped in landscape. Inline: layout scaling asks on every call.
    CGRect bounds() const {
        return UIInterfaceOrientationIsLandscape(_orientation) ? CGRect{{0, 0}, {_portraitSize.height, _portraitSize.width}}
                                                               : CGRect{{0, 0}, _portraitSize};
    }
    CGFloat scale() const { return _scale; }
    // Pixels, always portrait.
    CGRect nativeBounds() const;
    CGFloat nativeScale() const { return _scale; }
    // The screen's traits: its scale, the phone idiom, compact width (regular height in portrait,
    // compact in landscape) and the system appearance.
    UITraitCollection::Ptr traitCollection() const;
    // The same with another appearance (views with an override); kept until a setting changes.
    UITraitCollection::Ptr traitCollectionWithStyle(UIUserInterfaceStyle style) const;
    // The system appearance (light unless set); changing it tells every window's views.
    UIUserInterfaceStyle userInterfaceStyle() const { return _userInterfaceStyle; }
    void setUserInterfaceStyle(UIUserInterfaceStyle style);
    CGFloat brightness() const { return _brightness; }
    void setBrightness(CGFloat brightness);

    // Settings.
    CGSize portraitSize() const { return _portraitSize; }
    void setPortraitSize(CGSize size);
    // Also the scale of image contexts made with scale 0 (UIGraphicsSetMainScreenScale).
    void setScale(CGFloat scale);
    UIInterfaceOrientation interfaceOrientation() const { return _orientation; }
    void setInterfaceOrientation(UIInterfaceOrientation orientation);
    // The status bar's height while it shows, for the current orientation (0 in landscape).
    CGFloat statusBarHeight() const;
    void setPortraitStatusBarHeight(CGFloat height);
    // The unsafe edges of the screen for the current orientation.
    UIEdgeInsets safeAreaInsets() const;
    void setPortraitSafeAreaInsets(UIEdgeInsets insets);
    // Back to the 375 x 667 portrait screen at scale 2, light appearance.
    void resetToDefaults();

private:
    void boundsWillChange(CGRect oldBounds);
    CGSize _portraitSize{375, 667};
    CGFloat _scale = 2;
    UIInterfaceOrientation _orientation = UIInterfaceOrientationPortrait;
    CGFloat _statusBarHeight = 20;
    UIEdgeInsets _safeAreaInsets{};
    CGFloat _brightness = 0.5;
    UIUserInterfaceStyle _userInterfaceStyle = UIUserInterfaceStyleLight;
    mutable UITraitCollection::Ptr _traits[3];  // by appearance
};
