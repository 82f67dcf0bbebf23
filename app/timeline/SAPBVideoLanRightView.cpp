/*
 * Stacks three buttons in a vertical bar and sends their taps through btnAction, which tells them
 * apart by pointer and gives the delegate an index of 1, 2 or 3. The bottom button has a second
 * role: once setIsDownloade(true) is called, its tap goes to seeDownloadVideoBlock instead. init
 * creates all three, which layoutSubviews relies on.
 */
#include "timeline/SAPBVideoLanRightView.h"

#include "PLXMacros/LVCGCommon.h"
#include "timeline/SAPlaybackButton.h"

namespace {

CGFloat lanRightScaled(CGFloat value) { return lvAdaptedWidth(value); }

SAPlaybackButton::Action actionOf(const std::weak_ptr<SAPBVideoLanRightView>& weak) {
    // The bar owns the buttons and they keep this action, so a strong capture would form a cycle.
    return [weak](const UIButton::Ptr& button) {
        if (auto bar = weak.lock()) bar->btnAction(button);
    };
}

}  // namespace

void SAPBVideoLanRightView::init() {
    UIView::init();
    addSubview(topBtn());
    addSubview(centerBtn());
    addSubview(downBtn());
}

const UIButton::Ptr& SAPBVideoLanRightView::topBtn() {
    if (!_topBtn)
        _topBtn = SAPlaybackButton::make({{UIControlStateNormal, "take_photo_iconN_sel"},
                                          {UIControlStateSelected | UIControlStateHighlighted, "take_photo_icon_lan"},
                                          {UIControlStateDisabled, "take_photo_land_gray"}},
                                         8, actionOf(self<SAPBVideoLanRightView>()));
    return _topBtn;
}

const UIButton::Ptr& SAPBVideoLanRightView::centerBtn() {
    if (!_centerBtn)
        _centerBtn = SAPlaybackButton::make({{UIControlStateNormal, "rt_video_record_lan"},
                                             {UIControlStateSelected, "rt_video_record_sel_lan"},
                                             {UIControlStateDisabled, "rt_video_record_lan_gray"}},
                                            8, actionOf(self<SAPBVideoLanRightView>()));
    return _centerBtn;
}

const UIButton::Ptr& SAPBVideoLanRightView::downBtn() {
    if (!_downBtn)
        _downBtn = SAPlaybackButton::make({{UIControlStateNormal, "pb_video_play_download"},
                                           {UIControlStateSelected, "down_finish_land_icon"},
                                           {UIControlStateDisabled, "down_land_gray_icon"}},
                                          8, actionOf(self<SAPBVideoLanRightView>()));
    return _downBtn;
}

// The flag decides where btnAction sends a tap; the selected state only changes the picture and is
// kept in step here.
void SAPBVideoLanRightView::setIsDownloade(bool value) {
    _isDownloade = value;
    downBtn()->setSelected(value);
}

// Independent of _isDownloade: a disabled button sends no taps, so while this is set a finished
// download cannot be opened from here either.
void SAPBVideoLanRightView::setDisDownloade(bool value) {
    _disDownloade = value;
    downBtn()->setEnabled(!value);
}

void SAPBVideoLanRightView::btnAction(const UIButton::Ptr& button) {
    // Returns even when no block is set, so a finished download is not reported to the delegate as
    // a new request.
    if (button == _downBtn && _isDownloade) {
        if (seeDownloadVideoBlock) seeDownloadVideoBlock();
        return;
    }
    const int index = button == _topBtn ? 1 : button == _centerBtn ? 2 : 3;
    if (auto receiver = delegate.lock()) receiver->clickPBRightViewIndex(index, button->isSelected());
}

// With a scaled side of 38, margins of 8 and a height of 300, the buttons start at 8, 131 and 254.
// At a height of 130 they just touch, and below that they overlap.
void SAPBVideoLanRightView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    const CGFloat side = lanRightScaled(38), x = (size.width - side) / 2;
    _topBtn->setFrame(CGRectMake(x, lanRightScaled(8), side, side));
    _centerBtn->setFrame(CGRectMake(x, (size.height - side) / 2, side, side));
    _downBtn->setFrame(CGRectMake(x, size.height - lanRightScaled(8) - side, side, side));
}
