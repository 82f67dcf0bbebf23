/*
 * Shows short toasts and one held progress HUD, paints QR images with or without a logo, and turns
 * machine identifiers into model names. Both toast methods pass a styling block to showToast,
 * which fixes the order of building, styling, adding and timed hiding. The toast is held weakly
 * and the progress HUD strongly, in separate fields, so neither replaces the other. The QR
 * overloads without a logo end in one LVImage call; the logo overload paints over the finished
 * code in its own image context.
 */
#include "common/tools/Utils.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIImage+LVImage.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/tools/SACommonTools.h"

namespace {

// Ties one name to one or more identifiers. The pointers refer to string literals, so a row owns
// no text and its pointers stay valid for the life of the program.
struct UtilsModelRow {
    std::vector<const char*> machines;
    const char* name;
};

// The model names in row order; the first row holding the identifier names it.
const std::vector<UtilsModelRow>& utilsModelNames() {
    // Built on the first call and kept, so lookups share it by reference. XQFastMethod.cpp has its
    // own table with other spellings: "iPhone10,1" is "iPhone_8" here and "iPhone 8" there, so
    // names from the two must not be compared with each other.
    static const std::vector<UtilsModelRow> rows = {
        {{"iPhone3,1", "iPhone3,2", "iPhone3,3"}, "iPhone 4"},
        {{"iPhone4,1"}, "iPhone 4S"},
        {{"iPhone5,1"}, "iPhone 5"},
        {{"iPhone5,2"}, "iPhone 5 (GSM+CDMA)"},
        {{"iPhone5,3"}, "iPhone 5c (GSM)"},
        {{"iPhone5,4"}, "iPhone 5c (GSM+CDMA)"},
        {{"iPhone6,1"}, "iPhone 5s (GSM)"},
        {{"iPhone6,2"}, "iPhone 5s (GSM+CDMA)"},
        {{"iPhone7,1"}, "iPhone 6 Plus"},
        {{"iPhone7,2"}, "iPhone 6"},
        {{"iPhone8,1"}, "iPhone 6s"},
        {{"iPhone8,2"}, "iPhone 6s Plus"},
        {{"iPhone8,4"}, "iPhone SE"},
        {{"iPhone9,1"}, "iPhone 7"},
        {{"iPhone9,2"}, "iPhone 7 Plus"},
        {{"iPhone9,3"}, "iPhone 7"},
        {{"iPhone9,4"}, "iPhone 7 Plus"},
        {{"iPhone10,1", "iPhone10,4"}, "iPhone_8"},
        {{"iPhone10,2", "iPhone10,5"}, "iPhone_8_Plus"},
        {{"iPhone10,3", "iPhone10,6"}, "iPhone X"},
        {{"iPhone11,8"}, "iPhone XR"},
        {{"iPhone11,2"}, "iPhone XS"},
        {{"iPhone11,6", "iPhone11,4"}, "iPhone XS Max"},
        {{"iPod1,1"}, "iPod Touch 1G"},
        {{"iPod2,1"}, "iPod Touch 2G"},
        {{"iPod3,1"}, "iPod Touch 3G"},
        {{"iPod4,1"}, "iPod Touch 4G"},
        {{"iPod5,1"}, "iPod Touch (5 Gen)"},
        {{"iPad1,1"}, "iPad"},
        {{"iPad1,2"}, "iPad 3G"},
        {{"iPad2,1"}, "iPad 2 (WiFi)"},
        {{"iPad2,2"}, "iPad 2"},
        {{"iPad2,3"}, "iPad 2 (CDMA)"},
        {{"iPad2,4"}, "iPad 2"},
        {{"iPad2,5"}, "iPad Mini (WiFi)"},
        {{"iPad2,6"}, "iPad Mini"},
        {{"iPad2,7"}, "iPad Mini (GSM+CDMA)"},
        {{"iPad3,1"}, "iPad 3 (WiFi)"},
        {{"iPad3,2"}, "iPad 3 (GSM+CDMA)"},
        {{"iPad3,3"}, "iPad 3"},
        {{"iPad3,4"}, "iPad 4 (WiFi)"},
        {{"iPad3,5"}, "iPad 4"},
        {{"iPad3,6"}, "iPad 4 (GSM+CDMA)"},
        {{"iPad4,1"}, "iPad Air (WiFi)"},
        {{"iPad4,2"}, "iPad Air (Cellular)"},
        {{"iPad4,4"}, "iPad Mini 2 (WiFi)"},
        {{"iPad4,5"}, "iPad Mini 2 (Cellular)"},
        {{"iPad4,6"}, "iPad Mini 2"},
        {{"iPad4,7", "iPad4,8", "iPad4,9"}, "iPad Mini 3"},
        {{"iPad5,1"}, "iPad Mini 4 (WiFi)"},
        {{"iPad5,2"}, "iPad Mini 4 (LTE)"},
        {{"iPad5,3", "iPad5,4"}, "iPad Air 2"},
        {{"iPad6,3", "iPad6,4"}, "iPad Pro 9.7"},
        {{"iPad6,7"}, "iPad Pro 12.9"},
        {{"iPad6,8"}, "iPad Pro 12.9"},
        {{"AppleTV2,1"}, "Apple TV 2"},
        {{"AppleTV3,1", "AppleTV3,2"}, "Apple TV 3"},
        {{"AppleTV5,3"}, "Apple TV 4"},
        {{"i386", "x86_64"}, "Simulator"},
    };
    return rows;
}

// The result may still be nil when the view is nil and there is no key window, which is why
// showToast tests it once more.
UIView::Ptr viewOrKeyWindow(const UIView::Ptr& view) { return view ? view : UIView::Ptr(lvKeyWindow()); }

CGColor colorOr(const UIColor::Ptr& color, const CGColor& fallback) { return color ? color->CGColor() : fallback; }

}  // namespace

std::shared_ptr<Utils> Utils::instance() {
    static auto shared = NSNew<Utils>();  // a function-local static: made once, whichever thread asks
    return shared;
}

// ---- Toasts and the held HUD ----

void Utils::showToast(const UIView::Ptr& view, const std::function<void(MBProgressHUD&)>& style) {
    // The target is settled before anything changes: with no view to show on, a toast already
    // showing is left alone.
    auto target = viewOrKeyWindow(view);
    if (!target) return;
    // The old toast is taken away at once, without a fade, so it can't overlap the new one. lock()
    // gives nil when that toast has already been hidden and released.
    if (auto old = _toast.lock()) old->removeFromSuperview();
    auto hud = NSAlloc<MBProgressHUD>();
    hud->initWithView(target);
    // Without this a hidden HUD would stay among the target's subviews, and since the target is
    // what keeps it alive, _toast would never expire.
    hud->setRemoveFromSuperViewOnHide(true);
    // The block runs before the HUD joins the view, so the toast never appears in its default
    // look.
    style(*hud);
    target->addSubview(hud);
    hud->showAnimated(true);
    // The delay starts with this call, so the 1.5 s include the appearing animation.
    hud->hideAnimated(true, toastDuration);
    // Only a weak reference is kept: the target's subview list owns the toast, and its removal
    // from there lets it go.
    _toast = hud;
}

void Utils::showHUD(const UIView::Ptr& view, const std::string& message) {
    // The message is captured by reference, which holds because showToast runs the block before it
    // returns and does not store it.
    showToast(view, [&](MBProgressHUD& hud) {
        hud.setMode(MBProgressHUDModeText);
        hud.label()->setText(message);
        hud.label()->setFont(UIFont::systemFontOfSize(15));
        hud.label()->setTextColor(UIColor::whiteColor());
        hud.bezelView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
        hud.bezelView()->setBackgroundColor(UIColor::blackColor());
        hud.setUserInteractionEnabled(false);
    });
}

void Utils::showTextHUD(const UIView::Ptr& view, const std::string& message) {
    showToast(view, [&](MBProgressHUD& hud) {
        // Custom view mode with no custom view set shows no spinner, so just the text is left on
        // the panel.
        hud.setMode(MBProgressHUDModeCustomView);
        hud.detailsLabel()->setText(message);
        hud.detailsLabel()->setFont(UIFont::systemFontOfSize(15));
        hud.detailsLabel()->setTextColor(UIColor::whiteColor());
        hud.bezelView()->setStyle(MBProgressHUDBackgroundStyleSolidColor);
        hud.bezelView()->setBackgroundColor(UIColor::blackColor());
        hud.backgroundView()->setBackgroundColor(UIColor::clearColor());
        hud.setAnimationType(MBProgressHUDAnimationFade);
    });
}

void Utils::showProgressHUD(const UIView::Ptr& view) {
    // Calls are not counted. A second call is ignored even for another view, and one
    // hiddenProgressHUD ends the display however many times it was asked for.
    if (_HUD) return;
    _HUD = MBProgressHUD::showHUDAddedTo(viewOrKeyWindow(view), true);
}

void Utils::hiddenProgressHUD() {
    if (!_HUD) return;
    _HUD->hideAnimated(true);
    // The removal does not wait for the fade. Clearing _HUD afterwards is what allows the next
    // showProgressHUD to make a new one.
    _HUD->removeFromSuperview();
    _HUD = nullptr;
}

// ---- Versions ----

bool Utils::compareNum1(const std::string& num1, const std::string& num2) const {
    // The test is strict, so equal versions give false. A missing part does not count as zero:
    // "1.0.0" is ordered after "1.0" and gives true.
    return NSString::compare(num1, num2, NSNumericSearch) == NSOrderedDescending;
}

void Utils::checkVersion(const std::function<void(bool)>&) {}
void Utils::isUpdateVersion(const std::function<void(bool)>&) {}

// ---- Images ----

std::shared_ptr<UIImage> Utils::generateQRCodeWithData(const std::string& data, CGFloat size) {
    return generateQRCodeWithData(data, size, UIColor::blackColor(), UIColor::whiteColor());
}

std::shared_ptr<UIImage> Utils::generateQRCodeWithData(const std::string& data, CGFloat size,
                                                       const UIColor::Ptr& color,
                                                       const UIColor::Ptr& backgroundColor) {
    // Each colour falls back on its own, so a caller may give one and leave the other nil.
    return LVImage::lv_QRCodeImageWithString(data, size, colorOr(color, CGColorCreateGenericRGB(0, 0, 0, 1)),
                                             colorOr(backgroundColor, CGColorCreateGenericRGB(1, 1, 1, 1)));
}

std::shared_ptr<UIImage> Utils::generateQRCodeWithData(const std::string& data, CGFloat size,
                                                       const UIImage::Ptr& logoImage, CGFloat ratio) {
    return generateQRCodeWithData(data, size, logoImage, ratio, 5, 5, UIColor::whiteColor());
}

std::shared_ptr<UIImage> Utils::generateQRCodeWithData(const std::string& data, CGFloat size,
                                                       const UIImage::Ptr& logoImage, CGFloat ratio,
                                                       CGFloat logoImageCornerRadius, CGFloat logoImageBorderWidth,
                                                       const UIColor::Ptr& logoImageBorderColor) {
    auto code = generateQRCodeWithData(data, size);
    // Returning here, before an image context is opened, leaves nothing to close.
    if (!code || !logoImage) return code;
    const CGSize codeSize = code->size();
    // A value out of range is replaced, not clamped: 0.6 becomes 0.25 and not 0.5. The logo hides
    // part of the symbol, so the ratio bounds the loss: 0.25 covers about 6% of the area and the
    // largest, 0.5, covers 25%.
    if (ratio < 0 || ratio > 0.5) ratio = 0.25;
    if (logoImageCornerRadius < 0 || logoImageCornerRadius > 10) logoImageCornerRadius = 5;
    if (logoImageBorderWidth < 0 || logoImageBorderWidth > 10) logoImageBorderWidth = 5;
    const CGFloat side = ratio * size;
    // Centres the logo square. With size 200 and ratio 0.25 the side is 50 and the square starts
    // at (75, 75).
    const CGRect logoRect = CGRectMake((codeSize.width - side) / 2, (codeSize.height - side) / 2, side, side);

    // The screen scale gives the logo more pixels than the code image has at scale 1: 200 points
    // become 400 pixels on a 2x screen.
    UIGraphicsBeginImageContextWithOptions(codeSize, false, UIScreen::mainScreen()->scale());
    std::shared_ptr<UIImage> image;
    if (UIGraphicsGetCurrentContext()) {
        // The order matters: the code lies at the bottom, then comes the border, then the clip,
        // and the logo last.
        code->drawInRect(CGRectMake(0, 0, codeSize.width, codeSize.height));
        auto path = UIBezierPath::bezierPathWithRoundedRect(logoRect, logoImageCornerRadius);
        (logoImageBorderColor ? logoImageBorderColor : UIColor::whiteColor())->setStroke();
        path->setLineWidth(logoImageBorderWidth);
        // A stroke is centred on its path, so a width of 5 puts 2.5 outside the square and 2.5
        // inside, where an opaque logo covers it. Clipping before this step would cut off the
        // outer half.
        path->stroke();
        path->addClip();
        logoImage->drawInRect(logoRect);
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    // Stands outside the test so that the begin call is matched on both paths; without a context
    // the image stays nil.
    UIGraphicsEndImageContext();
    return image;
}

std::shared_ptr<UIImage> Utils::makeImageWithView(const UIView::Ptr& view) {
    return SACommonTools::convertViewToImage(view);
}

// ---- The phone ----

std::string Utils::getDeviceVersion() const {
    return deviceVersionForMachine(NSProcessInfo::processInfo()->machineIdentifier());
}

std::string Utils::deviceVersionForMachine(const std::string& machine) {
    // The comparison is between whole texts, characters and not pointers, since machine is a
    // std::string. A model missing from the table therefore shows its raw identifier until a row
    // is added.
    for (const auto& row : utilsModelNames())
        for (const char* identifier : row.machines)
            if (machine == identifier) return row.name;
    return machine;
}

bool Utils::checkInstallWechat() const {
    auto application = UIApplication::sharedApplication();
    const bool weixin = application->canOpenURL(NSURL::URLWithString("weixin://"));
    const bool wechat = application->canOpenURL(NSURL::URLWithString("wechat://"));
    return !(weixin && wechat);
}
