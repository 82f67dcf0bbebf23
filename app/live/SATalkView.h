#pragma once
// The talk panel a live page lays under its video while a talk is open: a two-way page (its talk runs, a button
// ends it) and a one-way page (hold the button to talk), switched by SAChangeTalkView or by swiping when the
// device does both. The panel sends the device's chat mode on every change, starts its own talks, reads their
// chat events and asks its owner to stop and close through TalkViewDelegate. Main thread; SDK events are
// re-posted there.

#include <memory>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"
#include "live/QZCChatAudioView.h"
#include "live/SAChangeTalkView.h"

class SAVideoView;
class NSTimer;

class TalkViewDelegate {
public:
    virtual ~TalkViewDelegate() = default;
    // Stop the talk (id 0: nothing to stop) and close the panel; type is the panel's talkType.
    virtual void stopTalkDelegateCallBackType(NSInteger type, int chatId) = 0;
    // The panel started a talk with this id.
    virtual void updateChatID(int chatId) = 0;
};

class SATalkView : public UIView,
                   public UIScrollViewDelegate,
                   public ChangeTalkViewDelegate,
                   public ChatEventDelegate {
public:
    using Ptr = std::shared_ptr<SATalkView>;
    using UIView::init;
    static constexpr NSTimeInterval kTalkGuard = 20;

    // talkType 1 opens on the one-way page (a device with one-way talk only).
    void initWithFrame(CGRect frame, NSInteger isCurrentOneWayTalking, const std::shared_ptr<SAVideoView>& withVideoView);
    ~SATalkView() override;

    void setDelegate(std::weak_ptr<TalkViewDelegate> delegate) { _delegate = std::move(delegate); }
    const std::shared_ptr<SAVideoView>& currentVideoView() const { return _currentVideoView; }
    NSInteger talkType() const { return _talkType; }
    int chatID() const { return _chatID; }
    void setChatID(int chatId) { _chatID = chatId; }
    bool isLongGes() const { return _isLongGes; }
    void setIsLongGes(bool value) { _isLongGes = value; }
    bool isSingTalking() const { return _isSingTalking; }

    const UIScrollView::Ptr& backScrollView() const { return _backScrollView; }
    const QZCChatAudioView::Ptr& doubleChatAudioView() const { return _doubleChatAudioView; }
    const QZCChatAudioView::Ptr& singleChatAudioView() const { return _singleChatAudioView; }
    const UILabel::Ptr& doubleTalkTipLabel() const { return _doubleTalkTipLabel; }
    const UILabel::Ptr& singTalkTipLabel() const { return _singTalkTipLabel; }
    const UIButton::Ptr& doubleTalkBtn() const { return _doubleTalkBtn; }
    const UIButton::Ptr& singleTalkBtn() const { return _singleTalkBtn; }
    const UIButton::Ptr& closeBtn() const { return _closeBtn; }
    const SAChangeTalkView::Ptr& changeTalkView() const { return _changeTalkView; }

    void startDoubleTalkVideoView(const std::shared_ptr<SAVideoView>& videoView);
    void talkVideoView(const std::shared_ptr<SAVideoView>& videoView, const PlistValue& responseObject);
    void sendSetChatSingle(bool oneWay);
    // The device's chat mode command for the window's channel by its protocol; replies are not waited for.
    static void sendChatMode(const std::shared_ptr<SAVideoView>& window, bool oneWay);
    void changeButtonDidClicked();
    void stopTalkChatId(int chatId);
    // The guard's end: the talk given up with "tvm_talking_fail_reset".
    void dismissProgressHUD();

    void btnClick();
    void doubleButtonClick();
    void singleButtonClick();
    // Began and Ended; a press the system cancels ends as a release.
    void talkLongPress(UIGestureRecognizerState state);

    void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
    void btnChagneCallbackType(NSInteger type) override;
    void ChatEventCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;

private:
    void buildPages();
    void afterStart();
    void startWithConnectText(const std::string& text);
    void armGuard();
    void cancelGuard();
    void setSingleButtonImages(bool pressed);
    void handleChatEvent(int state, const NSDictionary& json);

    std::weak_ptr<TalkViewDelegate> _delegate;
    std::shared_ptr<SAVideoView> _currentVideoView;
    NSInteger _talkType = 0;
    int _chatID = 0;
    bool _isLongGes = false;
    bool _isSingTalking = false;
    bool _isSingTalkCallBack = false;
    UIScrollView::Ptr _backScrollView;
    QZCChatAudioView::Ptr _doubleChatAudioView, _singleChatAudioView;
    UILabel::Ptr _doubleTalkTipLabel, _singTalkTipLabel;
    UIButton::Ptr _doubleTalkBtn, _singleTalkBtn, _closeBtn;
    SAChangeTalkView::Ptr _changeTalkView;
    std::shared_ptr<NSTimer> _guard;
};
