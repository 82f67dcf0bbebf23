/*
 * Builds a row of three icon buttons, two of them with a text caption on top, and passes their
 * taps to one block. Buttons and captions are created on first access and then kept, so the host
 * can reach them through the same accessors that init uses to add them. init must come before
 * layout, which reads the fields directly. Each tap handler holds the box weakly and goes through
 * tapped.
 */
#include "timeline/SAPBVideoPlayBoxView.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "timeline/SAPlaybackButton.h"

namespace {

CGFloat playBoxScaled(CGFloat value) { return lvAdaptedWidth(value); }

UILabel::Ptr playBoxCaption(CGFloat size, const char* text) {
    auto label = NSNew<UILabel>();
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setText(text);
    return label;
}

}  // namespace

void SAPBVideoPlayBoxView::init() {
    UIView::init();
    addSubview(playBtn());
    addSubview(pre15Btn());
    addSubview(next15Btn());
    // Each caption lies on its button and takes no touches: a tap on "10s" or "1x" is its button's, also for
    // whoever finds the caption by its text.
    pre15Btn()->addSubview(seconsLab());
    next15Btn()->addSubview(rateLab());
}

void SAPBVideoPlayBoxView::tapped(NSInteger type, const UIButton::Ptr& button) {
    // The selected state is read at the moment of the tap and not changed here. Without a block
    // the tap is dropped, because calling an empty std::function throws.
    if (pbVideoPlayBoxBlock) pbVideoPlayBoxBlock(type, button->isSelected());
}

const UIButton::Ptr& SAPBVideoPlayBoxView::playBtn() {
    if (!_playBtn) {
        std::weak_ptr<SAPBVideoPlayBoxView> weak = self<SAPBVideoPlayBoxView>();
        // The unselected button shows the pause icon and the selected one the play icon. The gray
        // icon is registered for selected and disabled together, so it belongs to a button that is
        // both.
        _playBtn = SAPlaybackButton::make({{UIControlStateNormal, "pb_video_pause"},
                                           {UIControlStateSelected, "pb_video_play"},
                                           {UIControlStateSelected | UIControlStateDisabled, "pb_video_play_gray"}},
                                          8, [weak](const UIButton::Ptr& button) {
                                              if (auto box = weak.lock()) box->tapped(0, button);
                                          });
    }
    return _playBtn;
}

const UIButton::Ptr& SAPBVideoPlayBoxView::pre15Btn() {
    if (!_pre15Btn) {
        std::weak_ptr<SAPBVideoPlayBoxView> weak = self<SAPBVideoPlayBoxView>();
        _pre15Btn = SAPlaybackButton::make({{UIControlStateNormal, "pb_video_pre"},
                                            {UIControlStateSelected, "pb_video_pre"},
                                            {UIControlStateDisabled, "after_play_gray_icon"}},
                                           8, [weak](const UIButton::Ptr& button) {
                                               if (auto box = weak.lock()) box->tapped(1, button);
                                           });
    }
    return _pre15Btn;
}

const UIButton::Ptr& SAPBVideoPlayBoxView::next15Btn() {
    if (!_next15Btn) {
        std::weak_ptr<SAPBVideoPlayBoxView> weak = self<SAPBVideoPlayBoxView>();
        _next15Btn = SAPlaybackButton::make({{UIControlStateNormal, "pb_video_next"},
                                             {UIControlStateSelected, "pb_video_next"},
                                             {UIControlStateDisabled, "speed_gray_icon"}},
                                            8, [weak](const UIButton::Ptr& button) {
                                                if (auto box = weak.lock()) box->tapped(2, button);
                                            });
    }
    return _next15Btn;
}

const UILabel::Ptr& SAPBVideoPlayBoxView::seconsLab() {
    if (!_seconsLab) _seconsLab = playBoxCaption(9, "10s");
    return _seconsLab;
}

const UILabel::Ptr& SAPBVideoPlayBoxView::rateLab() {
    if (!_rateLab) _rateLab = playBoxCaption(8, "1x");
    return _rateLab;
}

void SAPBVideoPlayBoxView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    auto image = _playBtn->imageForState(UIControlStateNormal);
    // The button takes the icon's own width; without an icon it becomes a square of the height
    // left after the margins, for example 44 - 2 * 1 = 42 at a scale of 1.
    const CGFloat playWidth = image ? image->size().width : size.height - 2 * playBoxScaled(1);
    _playBtn->setFrame(
        CGRectMake((size.width - playWidth) / 2, playBoxScaled(1), playWidth, size.height - 2 * playBoxScaled(1)));
    // In a box of 146 by 44 at a scale of 1, both side buttons get y = 22 - 13 = 9; the left one
    // starts at x = 1 and the right one at 146 - 1 - 26 = 119.
    const CGFloat side = playBoxScaled(26), middle = size.height / 2;
    _pre15Btn->setFrame(CGRectMake(playBoxScaled(1), middle - side / 2, side, side));
    _next15Btn->setFrame(CGRectMake(size.width - playBoxScaled(1) - side, middle - side / 2, side, side));
    // Runs after the button frames are set, because the captions are subviews of the buttons and
    // are centred in their bounds. The generous 1000 by 1000 limit lets a caption take its natural
    // size.
    for (auto [label, button] : {std::pair{_seconsLab, _pre15Btn}, std::pair{_rateLab, _next15Btn}}) {
        const CGSize fit = label->sizeThatFits(CGSizeMake(1000, 1000));
        const CGSize under = button->bounds().size;
        label->setFrame(CGRectMake(under.width / 2 - fit.width / 2, under.height / 2 - fit.height / 2, fit.width, fit.height));
    }
}
