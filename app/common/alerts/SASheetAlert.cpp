/*
 * Builds an action sheet with one row per title plus a cancel row, sets the shared label look,
 * then presents the sheet from the key window's root page.
 */
#include "common/alerts/SASheetAlert.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UILabel+AlertActionFont.h"

namespace {
// Channels run from 0 to 255; dividing by 255.0 keeps the fraction, so 51 becomes 0.2 and not 0.
UIColor::Ptr sheetRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }
}  // namespace

void SASheetAlert::showSheetWithTitles(const std::vector<std::string>& titles, Block block) {
    auto sheet = UIAlertController::alertControllerWithTitle("", "", UIAlertControllerStyleActionSheet);
    for (size_t i = 0; i < titles.size(); ++i) {
        auto title = titles[i];
        // The title and index are captured by value because a row is tapped after this function
        // has returned.
        auto action = UIAlertAction::actionWithTitle(title, UIAlertActionStyleDefault, [block, title, i](UIAlertAction&) {
            if (block) block(title, NSInteger(i));
        });
        // UIAlertAction has no public colour property, so the colour is set by key.
        action->setValueForKey(sheetRgb(51, 51, 51), "titleTextColor");
        sheet->addAction(action);
    }
    auto cancel = UIAlertAction::actionWithTitle(NSLocalizedString("msg_filter_cancel_btn", ""),
                                                 UIAlertActionStyleCancel, [](UIAlertAction&) {});
    cancel->setValueForKey(sheetRgb(126, 129, 133), "titleTextColor");
    sheet->addAction(cancel);

    // Bound by reference so that the changes reach the shared appearance and not a copy.
    auto& appearance = UIAlertController::labelAppearance();
    appearance.textColor = sheetRgb(51, 51, 51);
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    // The shorter side gives the same size in portrait and landscape: 390 by 844 yields 390 / 375
    // * 17 = 17.68.
    AlertActionFont::setAppearanceFont(
        appearance, UIFont::systemFontOfSize(std::min(screen.width, screen.height) / 375 * 17, UIFontWeightRegular));

    auto window = UIApplication::sharedApplication()->keyWindow();
    // Without a key window or root page the sheet is dropped and `block` is not called.
    if (auto root = window ? window->rootViewController() : nullptr) root->presentViewController(sheet, true);
}
