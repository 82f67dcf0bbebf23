#pragma once
// A shared object with the two short message toasts of the device-settings, alarm-region and feedback
// pages, one held progress HUD, version comparison, QR-code images, the image of a view, the phone's
// model name and a counter.
//
// The toasts go on the given view, or on the key window when the view is nil, and hide after 1.5 s
// (then leave the view). A new toast takes the place of one of these toasts still showing, so two never
// lie on top of each other. Main thread, except instance(), which any thread may call.

#include <functional>
#include <memory>
#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

#include "MBProgressHUD/Forward.h"
#include "UIKit/Forward.h"

class Utils : public NSObject {
public:
    static constexpr NSTimeInterval toastDuration = 1.5;

    // Made once.
    static std::shared_ptr<Utils> instance();

    // Text in the main label, white system font of 15 on an opaque black panel; the page below stays
    // usable (the toast takes no touches).
    void showHUD(const std::shared_ptr<UIView>& view, const std::string& message);
    // Text in the details label (wrapping), white system font of 15 on an opaque black panel over a
    // clear background, fading; the toast takes the touches, so the page waits for it.
    void showTextHUD(const std::shared_ptr<UIView>& view, const std::string& message);
    // A spinner HUD on the view (the key window when nil), held until hiddenProgressHUD; nothing while
    // one is held.
    void showProgressHUD(const std::shared_ptr<UIView>& view);
    void hiddenProgressHUD();
    // The held progress HUD, or nil.
    const std::shared_ptr<MBProgressHUD>& HUD() const { return _HUD; }

    // YES when the first version is ordered after the second, digit runs compared by value
    // ("1.10" after "1.9").
    bool compareNum1(const std::string& num1, const std::string& num2) const;
    // Do nothing.
    void checkVersion(const std::function<void(bool)>& block);
    void isUpdateVersion(const std::function<void(bool)>& block);

    // QR images of the text's UTF-8 bytes at error correction H, side x side points at scale 1 (a
    // quiet module around the symbol), in the colour on the background (black on white by default);
    // nil for an empty text, one too long or a side below one point.
    static std::shared_ptr<UIImage> generateQRCodeWithData(const std::string& data, CGFloat size);
    static std::shared_ptr<UIImage> generateQRCodeWithData(const std::string& data, CGFloat size,
                                                           const std::shared_ptr<UIColor>& color,
                                                           const std::shared_ptr<UIColor>& backgroundColor);
    // Black on white with the logo in a centred rounded square of ratio x side (a ratio above 0.5 or
    // below 0 counts as 0.25), stroked in the border colour; a corner radius or border width above 10
    // or below 0 counts as 5. Drawn at the screen scale; without a logo the plain QR image. The short
    // form uses a white border, radius 5 and width 5.
    static std::shared_ptr<UIImage> generateQRCodeWithData(const std::string& data, CGFloat size,
                                                           const std::shared_ptr<UIImage>& logoImage, CGFloat ratio);
    static std::shared_ptr<UIImage> generateQRCodeWithData(const std::string& data, CGFloat size,
                                                           const std::shared_ptr<UIImage>& logoImage, CGFloat ratio,
                                                           CGFloat logoImageCornerRadius, CGFloat logoImageBorderWidth,
                                                           const std::shared_ptr<UIColor>& logoImageBorderColor);
    // The view's layer at its bounds size, not opaque, at the screen scale.
    static std::shared_ptr<UIImage> makeImageWithView(const std::shared_ptr<UIView>& view);

    // The marketing name of the phone's machine identifier (an unknown identifier as it is).
    std::string getDeviceVersion() const;
    static std::string deviceVersionForMachine(const std::string& machine);
    // NO only when both "weixin://" and "wechat://" can be opened.
    bool checkInstallWechat() const;

    NSInteger upcomingCount() const { return _upcomingCount; }
    void setUpcomingCount(NSInteger count) { _upcomingCount = count; }

private:
    // Shows a toast made by the block on the view (the key window when nil), replacing a showing one.
    void showToast(const std::shared_ptr<UIView>& view, const std::function<void(MBProgressHUD&)>& style);

    std::shared_ptr<MBProgressHUD> _HUD;
    std::weak_ptr<MBProgressHUD> _toast;
    NSInteger _upcomingCount = 0;
};
