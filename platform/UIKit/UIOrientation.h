/*
 * Numbers the ways the interface and the phone can be turned and groups them into portrait,
 * landscape and flat. An interface value doubles as a bit position: each single mask is 1 shifted
 * by it, so a set of allowed orientations fits in one integer. The two enums share their numbers
 * for 0 to 4, but the landscape names are crossed.
 */
#pragma once
// Orientations of the interface (how the screen's content is turned) and of the device (how the
// phone is held), with the platform's values.

#include "Foundation/NSObjCRuntime.h"

enum UIInterfaceOrientation : NSInteger {
    UIInterfaceOrientationUnknown = 0,
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    // Value 4 is LandscapeRight for the device, and 3 is its LandscapeLeft, so a number carried
    // over from device to interface keeps the physical position while the name swaps sides.
    UIInterfaceOrientationLandscapeLeft = 4,  // the home button on the left: the device turned right
    UIInterfaceOrientationLandscapeRight = 3,
};

using UIInterfaceOrientationMask = NSUInteger;
// Portrait is 2, upside down 4, landscape right 8 and landscape left 16, so Landscape is 24,
// AllButUpsideDown 26 and All 30. Bit 0 would be Unknown; no mask sets it.
enum : NSUInteger {
    UIInterfaceOrientationMaskPortrait = 1 << UIInterfaceOrientationPortrait,
    UIInterfaceOrientationMaskLandscapeLeft = 1 << UIInterfaceOrientationLandscapeLeft,
    UIInterfaceOrientationMaskLandscapeRight = 1 << UIInterfaceOrientationLandscapeRight,
    UIInterfaceOrientationMaskPortraitUpsideDown = 1 << UIInterfaceOrientationPortraitUpsideDown,
    UIInterfaceOrientationMaskLandscape = UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight,
    UIInterfaceOrientationMaskAll = UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscape |
                                    UIInterfaceOrientationMaskPortraitUpsideDown,
    UIInterfaceOrientationMaskAllButUpsideDown = UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscape,
};

// Numbered from 0 by position, so reordering the entries would break the match with the interface
// values.
enum UIDeviceOrientation : NSInteger {
    UIDeviceOrientationUnknown,
    UIDeviceOrientationPortrait,
    UIDeviceOrientationPortraitUpsideDown,
    UIDeviceOrientationLandscapeLeft,   // the home button on the right
    UIDeviceOrientationLandscapeRight,  // the home button on the left
    UIDeviceOrientationFaceUp,
    UIDeviceOrientationFaceDown,
};

inline bool UIInterfaceOrientationIsPortrait(UIInterfaceOrientation o) {
    return o == UIInterfaceOrientationPortrait || o == UIInterfaceOrientationPortraitUpsideDown;
}
inline bool UIInterfaceOrientationIsLandscape(UIInterfaceOrientation o) {
    return o == UIInterfaceOrientationLandscapeLeft || o == UIInterfaceOrientationLandscapeRight;
}
inline bool UIDeviceOrientationIsPortrait(UIDeviceOrientation o) {
    return o == UIDeviceOrientationPortrait || o == UIDeviceOrientationPortraitUpsideDown;
}
inline bool UIDeviceOrientationIsLandscape(UIDeviceOrientation o) {
    return o == UIDeviceOrientationLandscapeLeft || o == UIDeviceOrientationLandscapeRight;
}
inline bool UIDeviceOrientationIsFlat(UIDeviceOrientation o) {
    return o == UIDeviceOrientationFaceUp || o == UIDeviceOrientationFaceDown;
}
// Face up, face down and unknown give false, since they do not tell which way to turn the content.
inline bool UIDeviceOrientationIsValidInterfaceOrientation(UIDeviceOrientation o) {
    return UIDeviceOrientationIsPortrait(o) || UIDeviceOrientationIsLandscape(o);
}
