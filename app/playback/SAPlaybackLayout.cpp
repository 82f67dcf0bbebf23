/*
 * Supplies the views and frame arithmetic that the playback pages share. Sizes derive from the
 * screen's short side or from lvAdaptedWidth, and the portrait column is stacked by reading each
 * frame back from the view above it. The functions keep no state of their own: the border is found
 * again through its tag in the header, so layout can run repeatedly.
 */
#include "playback/SAPlaybackLayout.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

namespace SAPlaybackLayout {

namespace {

// The border is looked up by this tag, so no other view inside a header may use it.
constexpr NSInteger kHeaderBorderTag = 4401;

}  // namespace

// The multiplication has to come first: 1080 / 1980 on its own is an integer division and gives 0.
// A short side of 375 gives about 204.5.
CGFloat videoHeight() { return shortSide() * 1080 / 1980; }

SAVideoView::Ptr makeWindow(int channel, const std::string& identifier) {
    auto window = NSAlloc<SAVideoView>();
    window->initWithFrame(CGRectMake(0, 0, shortSide(), videoHeight()));
    window->setBackgroundColor(LVColor::lv_colorWithHexString("#000000"));
    window->setNLocalChannelNumber(channel);
    window->setCurrentWindowNumber(1);
    window->setAccessibilityIdentifier(identifier);
    return window;
}

UIButton::Ptr makeLandBackButton(const std::string& identifier, std::function<void()> action) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(NSLocalizedString("tvm_go_back", ""), UIControlStateNormal);
    button->setImage(UIImage::imageNamed("back_white"), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    // The font grows with the screen: 17 points at a short side of 375, about 18.8 at 414.
    button->titleLabel()->setFont(UIFont::systemFontOfSize(shortSide() / 375 * 17, UIFontWeightMedium));
    button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
    LVButton::lv_setImagePosition(button, 0, 4);
    button->setHidden(true);
    if (!identifier.empty()) button->setAccessibilityIdentifier(identifier);
    button->addTarget(nullptr, [action = std::move(action)](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (action) action();
    }, UIControlEventTouchUpInside);
    return button;
}

void placeDateHeaderBorder(const UIView::Ptr& header, CGFloat width) {
    if (!header->viewWithTag(kHeaderBorderTag)) {
        auto border = UIView::viewWithFrame(CGRectZero);
        border->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
        border->setTag(kHeaderBorderTag);
        header->addSubview(border);
    }
    // Set on each call, not just when the line is made, so it follows a changed width. The line
    // ends at the adapted 44, the height placePortraitColumn gives the header.
    header->viewWithTag(kHeaderBorderTag)->setFrame(CGRectMake(0, lvAdaptedWidth(44) - 1, width, 1));
}

void placePrivacyBadge(const UIView::Ptr& badge, bool landscape) {
    const CGFloat right = landscape ? longSide() - 44 : shortSide();
    // A longer text widens the badge to the left, as its right edge is fixed: in portrait with a
    // short side of 375, a width of 90 puts x at 285.
    const CGFloat width = std::max(lvAdaptedWidth(74), badge->sizeThatFits(CGSizeMake(200, lvAdaptedWidth(18))).width);
    badge->setFrame(CGRectMake(right - width, lvAdaptedWidth(16), width, lvAdaptedWidth(18)));
}

// The video needs its frame before this call, and the rows must be placed in this order, since
// each starts at the bottom of the one before. All the views in the column must be set, as they
// are used unchecked.
PortraitSpace placePortraitColumn(const PortraitColumn& column, CGFloat height) {
    const CGFloat width = shortSide();
    // Placed from videoHeight() and not from the video's frame, so it meets the video's bottom
    // only while the video sits at y 0 with that height.
    column.panel->setFrame(CGRectMake(0, videoHeight() - lvAdaptedWidth(50), width, lvAdaptedWidth(50)));
    column.toolBar->setFrame(CGRectMake(0, CGRectGetMaxY(column.video->frame()), width, lvAdaptedWidth(56)));
    column.separator->setFrame(CGRectMake(0, CGRectGetMaxY(column.toolBar->frame()), width, lvAdaptedWidth(12)));
    column.dateHeader->setFrame(CGRectMake(0, CGRectGetMaxY(column.separator->frame()), width, lvAdaptedWidth(44)));
    placeDateHeaderBorder(column.dateHeader, width);
    // The safe margin is added below the button, which fills just the top 44: with a scale of 1
    // and a margin of 34, the bar is 78 high.
    const CGFloat bar = lvAdaptedWidth(44) + lvTabbarSafeBottomMargin();
    column.bottomBar->setFrame(CGRectMake(0, height - bar, width, bar));
    column.backToLive->setFrame(CGRectMake(0, 0, width, lvAdaptedWidth(44)));
    // Both values are y positions, not heights. With a scale of 1, no margin, a page height of 667
    // and a video ending at 204.5, the tool bar ends at 260.5, the separator at 272.5 and the
    // header at 316.5, giving 316.5 and 623.
    return {CGRectGetMaxY(column.dateHeader->frame()), height - bar};
}

}  // namespace SAPlaybackLayout
