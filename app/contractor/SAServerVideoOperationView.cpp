/*
 * Builds a grid of labelled icon buttons from a fixed table and reports which one was tapped. The
 * table gives the names, while typeMuArray says which types are still shown; creatSubViewIcons
 * walks both side by side, so a caller must pass icon and title lists already cut down to the
 * types in typeMuArray, in the same order. Removing a type discards the subviews and builds the
 * rest again, which closes the hole in the grid. A tap travels from the button through a weak
 * reference to buttonClickMethod and on to the delegate.
 */
#include "contractor/SAServerVideoOperationView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"

namespace {

// Added to a type to make a button's tag and taken off again on a tap: type 3 is tagged 103 and
// reported as 3.
constexpr NSInteger kTagBase = 100;
constexpr NSInteger kColumns = 4;

// The fixed table of the bar, in type order (type t at index t - 1).
struct OperationEntry {
    const char* icon;
    const char* title;
};
constexpr OperationEntry kOperations[] = {{"server_ptz_icon", "ptz"},
                                          {"server_talk_icon", "talk"},
                                          {"server_turn_icon", "device_video_transform"},
                                          {"server_lightChange_icon", "second_set_light_night_change"},
                                          {"server_lightAlarm_icon", "device_light_alarm"}};
// Follows the table's length, so a row appended at the end becomes the next type by itself. A row
// put in the middle would renumber the types after it, which the delegate and the callers of
// handleTypeRemoveType rely on.
constexpr NSInteger kTypeCount = NSInteger(sizeof(kOperations) / sizeof(kOperations[0]));

// Fills both lists with the whole table, one entry per type, so that index t - 1 means type t in
// each. The titles are looked up again on every call.
void fullLists(std::vector<std::string>& icons, std::vector<std::string>& titles) {
    icons.clear();
    titles.clear();
    for (const auto& entry : kOperations) {
        icons.emplace_back(entry.icon);
        titles.push_back(NSLocalizedString(entry.title, ""));
    }
}

}  // namespace

void SAServerVideoOperationView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // typeMuArray has to be filled before creatSubViewIcons runs: its size limits the number of
    // icons, and an empty one would leave just the heading.
    typeMuArray.clear();
    for (NSInteger type = 1; type <= kTypeCount; ++type) typeMuArray.push_back(type);
    std::vector<std::string> icons, titles;
    fullLists(icons, titles);
    creatSubViewIcons(icons, titles);
}

// A type that is not present leaves typeMuArray as it was, and the same bar is built again.
void SAServerVideoOperationView::handleTypeRemoveType(NSInteger type) {
    // Loops over a copy, because removeFromSuperview changes the list of subviews while the loop
    // runs.
    for (const auto& subview : std::vector<UIView::Ptr>(subviews())) subview->removeFromSuperview();
    typeMuArray.erase(std::remove(typeMuArray.begin(), typeMuArray.end(), type), typeMuArray.end());
    std::vector<std::string> icons, titles;
    fullLists(icons, titles);
    // From the end, so the lower indexes stay where their types are.
    for (NSInteger t = kTypeCount; t >= 1; --t) {
        // With types 2 and 4 gone, index 3 is erased first and then index 1, leaving the entries
        // of 1, 3 and 5 to match typeMuArray. Erasing index 1 first would move type 5 into index 3
        // and drop it instead of type 4.
        if (std::find(typeMuArray.begin(), typeMuArray.end(), t) != typeMuArray.end()) continue;
        icons.erase(icons.begin() + (t - 1));
        titles.erase(titles.begin() + (t - 1));
    }
    creatSubViewIcons(icons, titles);
}

// Only adds views, so a caller that rebuilds must clear the old ones first. Positions come from
// frame() at the time of the call, so the width must be set by then.
void SAServerVideoOperationView::creatSubViewIcons(const std::vector<std::string>& icons,
                                                   const std::vector<std::string>& titles) {
    auto heading = NSNew<UILabel>();
    heading->setFrame(CGRectMake(lvAdaptedWidth(20), lvAdaptedWidth(24), frame().size.width, lvAdaptedWidth(21)));
    heading->setText(NSLocalizedString("normal_user_operation", ""));
    heading->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
    heading->setFont(UIFont::systemFontOfSize(14));
    heading->setAccessibilityIdentifier("operationHeading");
    addSubview(heading);

    const CGFloat side = lvAdaptedWidth(60);
    // Four columns have three gaps between them, and the 40 is the two side margins of 20. If
    // lvAdaptedWidth left its values unchanged, a width of 375 would give (375 - 40 - 240) / 3,
    // about 31.7.
    const CGFloat gap = (frame().size.width - lvAdaptedWidth(40) - kColumns * side) / 3;
    const CGFloat firstRow = CGRectGetMaxY(heading->frame()) + lvAdaptedWidth(20);
    auto weak = NSWeak<SAServerVideoOperationView>(this);
    // The shortest list sets the count, so index i is valid in all three.
    const size_t count = std::min({icons.size(), titles.size(), typeMuArray.size()});
    for (size_t i = 0; i < count; ++i) {
        const NSInteger type = typeMuArray[i];
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        // The whole-number division picks the row and the remainder the column: i = 4 gives row 1,
        // column 0, below the first icon. The row step of 107 holds the icon (60), a space (17)
        // and the title (18), and leaves 12 before the next row.
        button->setFrame(CGRectMake(lvAdaptedWidth(20) + (gap + side) * CGFloat(NSInteger(i) % kColumns),
                                    firstRow + lvAdaptedWidth(107) * CGFloat(NSInteger(i) / kColumns), side, side));
        button->setImage(UIImage::imageNamed(icons[i]), UIControlStateNormal);
        button->setImage(UIImage::imageNamed(NSString::stringWithFormat("%@_height", icons[i])), UIControlStateHighlighted);
        button->setTag(type + kTagBase);
        button->setAccessibilityIdentifier("operation" + std::to_string(type));
        // Captured weakly, since the view holds the button and the button holds this block; a
        // strong capture would keep all of them alive.
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            auto bar = weak.lock();
            auto tapped = std::dynamic_pointer_cast<UIButton>(sender);
            if (bar && tapped) bar->buttonClickMethod(tapped);
        }, UIControlEventTouchUpInside, "buttonClickMethod:");
        addSubview(button);

        auto title = NSNew<UILabel>();
        title->setFrame(CGRectMake(button->frame().origin.x, CGRectGetMaxY(button->frame()) + lvAdaptedWidth(17),
                                   button->frame().size.width, lvAdaptedWidth(18)));
        title->setText(titles[i]);
        title->setTextColor(LVColor::lv_colorWithHexString("#191F25"));
        title->setFont(UIFont::systemFontOfSize(13));
        title->setTextAlignment(NSTextAlignmentCenter);
        // The cell is only 60 wide: a longer title shrinks rather than lose its end.
        title->setAdjustsFontSizeToFitWidth(true);
        title->setMinimumScaleFactor(0.5);
        title->setAccessibilityIdentifier("operationTitle" + std::to_string(type));
        addSubview(title);
    }
}

void SAServerVideoOperationView::buttonClickMethod(const UIButton::Ptr& button) {
    if (!button) return;
    // The delegate is held weakly, so a tap after it has gone does nothing.
    if (auto delegate = clickDelegate.lock()) delegate->serverClickMethodOperationType(button->tag() - kTagBase);
}
