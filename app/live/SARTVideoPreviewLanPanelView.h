#pragma once
// The landscape live page's bottom panel: pause, split, HD/SD, talk and the pan-tilt pad. A tap toggles the
// button and reports its type; a long press on the talk button talks to the camera while the finger stays
// down (hold-to-talk), with a tip in the middle of the screen. Main thread; SDK chat events hop to it.

#include <memory>

#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UIView.h"

class SAVideoView;

class RTVideoPreviewLanPanelDelegate {
public:
    virtual ~RTVideoPreviewLanPanelDelegate() = default;
    // type: 0 pause, 1 split, 2 stream, 3 talk, 4 pan-tilt; select: the button's state after the tap.
    virtual void clickLanPanelItemWithType(NSInteger /*type*/, bool /*select*/) {}
    // A hold-to-talk press switched talk on for the window.
    virtual void changeSingleTalkStausVideoView(const std::shared_ptr<SAVideoView>& /*window*/) {}
    // The hold-to-talk attempt ended (0: no talk to stop).
    virtual void lanPanelViewStopTalkChatId(int /*chatId*/) {}
    virtual void updateChatID(int /*chatId*/) {}
};

class SARTVideoPreviewLanPanelView : public UIView, public ChatEventDelegate {
public:
    using Ptr = std::shared_ptr<SARTVideoPreviewLanPanelView>;
    static constexpr NSTimeInterval kTalkGuard = 20;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;
    ~SARTVideoPreviewLanPanelView() override;

    std::weak_ptr<RTVideoPreviewLanPanelDelegate> deleagte;
    const UIButton::Ptr& playBtn() { return button(_playBtn); }
    const UIButton::Ptr& soundBtn() { return button(_soundBtn); }
    const UIButton::Ptr& streamBtn() { return button(_streamBtn); }
    const UIButton::Ptr& split4Btn() { return button(_split4Btn); }
    const UIButton::Ptr& fullBtn() { return button(_fullBtn); }
    const UIView::Ptr& singleTipView() const { return _singleTipView; }

    // -1 none, 1 hold-to-talk mode, 0 two-way mode (chosen by the page).
    int talkType = -1;
    bool isLongGes = false;
    int chatID = 0;
    bool isSingTalking = false;
    bool isSingTalkCallBack = false;
    const UILongPressGestureRecognizer::Ptr& longPressGe() const { return _longPressGe; }
    const std::shared_ptr<SAVideoView>& currentVideoView() const { return _currentVideoView; }
    void setTalkType(bool holdToTalk) { talkType = holdToTalk ? 1 : 0; }

    void btnAction(const UIButton::Ptr& sender);
    // The window hold-to-talk goes to; a fresh long-press recogniser on the talk button.
    void addLongGestureVideoView(const std::shared_ptr<SAVideoView>& window);
    void talkLongPress(UIGestureRecognizerState state);
    void startDoubleTalkVideoView(const std::shared_ptr<SAVideoView>& window);
    void talkVideoView(const std::shared_ptr<SAVideoView>& window, const PlistValue& responseObject);
    void sendSetChatSingle(bool oneWay);
    void stopTalkChatId(int chatId);
    // The start guard ran out: the attempt ends with "tvm_talking_fail_reset".
    void dismissProgressHUD();
    void ChatEventCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;
    void layoutSubviews() override;

private:
    static const UIButton::Ptr& button(UIButton::Ptr& slot) {
        if (!slot) slot = UIButton::buttonWithType(UIButtonTypeCustom);
        return slot;
    }
    void setUI();
    void handleChatEvent(int state, const NSDictionary& json);
    bool pressAllowed(bool report);
    void armGuard();
    void cancelGuard();

    UIButton::Ptr _playBtn, _soundBtn, _streamBtn, _split4Btn, _fullBtn;
    UIView::Ptr _backView, _singleTipView;
    std::shared_ptr<CALayer> _gradient;
    UILongPressGestureRecognizer::Ptr _longPressGe;
    std::shared_ptr<SAVideoView> _currentVideoView;
    NSRunLoop::TaskID _guard = 0;
};
