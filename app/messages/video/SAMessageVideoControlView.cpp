/*
 * Builds a bar of three equally wide buttons and turns their taps into actions for the delegate.
 * The buttons are not kept in members but found by tag, and the tag offset is also the action
 * number. A tap toggles its button, moves the bar to the matching state and then tells the
 * delegate, so the receiver can still set another state. Changing one of the public flags alone
 * redraws nothing; setCurrentState has to follow.
 */
#include "messages/video/SAMessageVideoControlView.h"

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIImage.h"

namespace {

struct BarButton {
    const char* normal;
    const char* second;
    UIControlState secondState;
    const char* identifier;
};

// The order matters: the position in this table becomes the tag offset and so the action number
// the delegate receives.
const BarButton kButtons[3] = {
    {"take_photo_iconN", "take_photo_icon", UIControlStateHighlighted, "alarmVideoSnapshot"},
    {"record_video_icon_N", "record_video_icon", UIControlStateSelected, "alarmVideoRecord"},
    {"pb_video_download", "down_finish_icon", UIControlStateSelected, "alarmVideoDownload"},
};

}  // namespace

void SAMessageVideoControlView::init() {
    UIView::init();
    setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<SAMessageVideoControlView> weak = self<SAMessageVideoControlView>();
    for (NSInteger i = 0; i < 3; ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTag(kFirstTag + i);
        button->setImage(UIImage::imageNamed(kButtons[i].normal), UIControlStateNormal);
        button->setImage(UIImage::imageNamed(kButtons[i].second), kButtons[i].secondState);
        // The table holds one extra state per button, and for the snapshot that is the highlighted
        // one. State 3 selects this button, so it needs the same image for the selected state too.
        if (i == 0) button->setImage(UIImage::imageNamed(kButtons[i].second), UIControlStateSelected);
        button->setAccessibilityIdentifier(kButtons[i].identifier);
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            auto bar = weak.lock();
            if (auto pressed = std::dynamic_pointer_cast<UIButton>(sender); bar && pressed) bar->buttonClicked(pressed);
        }, UIControlEventTouchUpInside);
        addSubview(button);
    }
    // Has to come after the loop, because setCurrentState changes no button until all three can be
    // found.
    setCurrentState(1);
}

UIButton::Ptr SAMessageVideoControlView::getControlBtnWithTag(NSInteger index) {
    return std::dynamic_pointer_cast<UIButton>(viewWithTag(kFirstTag + index));
}

void SAMessageVideoControlView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGSize size = bounds().size;
    // A bar 375 wide gives three buttons of 125, at x 0, 125 and 250.
    const CGFloat width = size.width / 3, height = lvAdaptedWidth(56);
    for (NSInteger i = 0; i < 3; ++i)
        if (auto button = getControlBtnWithTag(i)) button->setFrame(CGRectMake(width * i, (size.height - height) / 2, width, height));
}

void SAMessageVideoControlView::buttonClicked(const UIButton::Ptr& button) {
    const NSInteger action = button->tag() - kFirstTag;
    // A finished download is opened before the toggle, so the button keeps its selected look.
    if (action == 2 && isDownloade) {
        if (seeDownloadVideoBlock) seeDownloadVideoBlock();
        return;
    }
    button->setSelected(!button->isSelected());
    // A button that becomes selected leads to state 3 plus its action: selecting record, action 1,
    // gives state 4.
    setCurrentState(button->isSelected() ? 3 + action : 2);
    if (auto receiver = delegate.lock()) receiver->saClickVideoControlWithAction(action, button->isSelected());
}

void SAMessageVideoControlView::setCurrentState(NSInteger state) {
    _currentState = state;
    auto snapshot = getControlBtnWithTag(0), record = getControlBtnWithTag(1), download = getControlBtnWithTag(2);
    if (!snapshot || !record || !download) return;
    snapshot->setEnabled(state != 1);
    record->setEnabled(state != 1);
    // A downloaded clip keeps the button enabled in every state, since the tap then opens it.
    // Otherwise disDownloade or state 1 turns it off.
    download->setEnabled(isDownloade || (!disDownloade && state != 1));
    // State 4 only clears the snapshot button; the record button keeps the selection that the tap
    // gave it.
    if (state == 3 || state == 4) {
        snapshot->setSelected(state == 3);
    } else if (state == 5) {
        download->setSelected(true);
    } else {
        // The remaining states bring the buttons back in line with the flags, so isRecording and
        // isDownloade must be set before the call.
        snapshot->setSelected(false);
        record->setSelected(isRecording);
        download->setSelected(isDownloade);
    }
}
