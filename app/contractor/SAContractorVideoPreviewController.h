#pragma once
// The installer's live preview of one channel of a customer's device, opened from the remote-operation list:
// one window (local channel 1) with sound, HD/SD and full screen, a landscape mode, and the operation bar
// under the video (pan-tilt, talk, flip, day/night). The connection information and the device login come
// from the service for this installer's grant. Main thread only; service replies and SDK callbacks are
// re-posted to it and dropped once the page was left.
//
// Its parts: SAContractorVideoPreviewController.cpp (layout, rotation, connecting, video events, sound,
// stream, leaving, background and foreground), +Talk.cpp (talk capability, gain, the talk and its panel)
// and +Operation.cpp (the bar's dispatch, the pan-tilt panel and page, flip, day/night).

#include <memory>
#include <string>

#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"
#include "settings/general/SADeviceSetModel.h"
#include "contractor/SAServerVideoOperationView.h"
#include "home/SAChannelModel.h"
#include "live/SATalkView.h"
#include "network/devicelink/SAVideoView.h"
#include "shell/SABaseViewController.h"

class SARTVideoDirectionControlView;

class SAContractorVideoPreviewController : public SABaseViewController,
                                           public ConnectDelegate,
                                           public ChatEventDelegate,
                                           public TalkViewDelegate,
                                           public ServerOperationClickDelegate,
                                           public SAResetConnectPlayBackVideoResponder {
public:
    using Ptr = std::shared_ptr<SAContractorVideoPreviewController>;
    static constexpr int kLocalChannel = 1;
    static constexpr NSTimeInterval kTalkGuard = 20;
    ~SAContractorVideoPreviewController() override;

    // ---- Set by the opener before the push ----
    SAChannelModel::Ptr deviceChannelModel;

    // ---- Page state ----
    SAVideoView::Ptr containerView;
    UIView::Ptr videoBottomControlView, horizontalControlView;
    UIButton::Ptr soundBtn, hdBtn, rotateBtn, horizonSoundBtn, horizonHDBtn, horizonTopBtn;
    SAServerVideoOperationView::Ptr operationView;
    std::shared_ptr<SARTVideoDirectionControlView> videoDirectionControlView;
    int32_t ptzNumber = 0;
    int32_t currentDirection = 0;
    bool ptzControlRefused = false;  // 3040 during this press: its further moves wait for the lift
    int32_t chatID = 0;
    SATalkView::Ptr talkView;
    SADeviceOverTurnModel::Ptr turnModel;
    NSDictionary cameraResultDic, secondAbilityDic, infoResultDic;
    bool hasCameraResult = false;  // cameraResultDic was read (an empty read removes the flip icon)

    // ---- Lifecycle (SAContractorVideoPreviewController.cpp) ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) override;
    bool shouldAutorotate() const override { return true; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    void back() override;
    void setupViews();
    void setControllerOrientation(int orientation);
    void enterForeground();
    void enterBackGround();
    // Whether the page was left (back); replies and events that arrive later are dropped.
    bool hasLeft() const { return _left; }
    // Whether this page is the top of its navigation stack (the foreground reconnects only then).
    bool isTopPage() const;

    // ---- Connecting and video events ----
    void connectVideo();
    void resetConnectPlayBackVideo() override;
    void connectResponse(const PlistValue& reply);
    void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) override;
    void handleVideoEvent(int state, const NSDictionary& msg);
    void changeCurrentVideoStatus(int status, const std::string& withErrorString, const SAVideoView::Ptr& withVideoView);
    void releaseRecordAndAudioNlocalChannel(int channel, bool openTalk);
    void changeScreenReleaseRecordAndAudioNlocalChannel(int channel, bool openTalk);
    // 1 the SD stream, 0 HD, from the window's streamBtnType (empty: SD).
    int currentStream() const;
    // A connection-information entry of code 1000: the window's flags reset, the login kept, the SDK connected.
    void connectWindowWithEntry(const PlistValue& entry);
    // The landscape side panel at the window's right edge, vertically centred.
    void placeSidePanel();

    // ---- Controls ----
    void soundAction(const UIButton::Ptr& sender);
    void chooseHDAction(const UIButton::Ptr& sender);
    void rotateAction(const UIButton::Ptr& sender);
    void backVerticalAction(const UIButton::Ptr& sender);
    bool judgeCurrentVideoConnectStatus(const SAVideoView::Ptr& videoView) const;
    void listenOperationVideoView(const SAVideoView::Ptr& videoView, bool withisOpen);
    void setListenStatus(bool open, const SAVideoView::Ptr& videoView);
    void voiceButtonStatus(bool selected);

    // ---- Talk (+Talk.cpp) ----
    void getDeviceInfoVideoView(const SAVideoView::Ptr& videoView);
    void getDeviceTypeVideoView(const SAVideoView::Ptr& videoView);
    void resolutionSecondInfoDic(const PlistValue& info, const SAVideoView::Ptr& videoView);
    // The second-generation device reply in "data": its "result" when "error" → "errorcode" is 0, else empty.
    static NSDictionary handleCallBackData(const PlistValue& reply);
    void startDoubleTalkVideoView(const SAVideoView::Ptr& videoView);
    void talkVideoView(const SAVideoView::Ptr& videoView, const PlistValue& responseObject);
    void ChatEventCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;
    void handleChatEvent(int state, const NSDictionary& json);
    void sendSetChatVideoView(const SAVideoView::Ptr& videoView);
    void creatTalkViewVideoView(const SAVideoView::Ptr& videoView);
    void stopDoubleTalkChannel(int channel);
    void stopTalkDelegateCallBackType(NSInteger type, int chatId) override;
    void updateChatID(int chatId) override;
    void removeTalkView();
    void dismissProgressHUD();
    void cancelTalkGuard();
    bool isTalkGuardPending() const { return _talkGuardTask != 0; }
    // A talk started, starting or shown: what the release operations end with stopDoubleTalkChannel.
    bool talkInProgress() const;

    // ---- Operation bar, pan-tilt, flip, day/night (+Operation.cpp) ----
    void serverClickMethodOperationType(NSInteger type) override;
    void creatVideoDirectionControlView();
    void ptzSetPushVideoView(const SAVideoView::Ptr& videoView);
    void getScreenOverturnRequest();
    // Asks for both turnModel flags inverted; turnModel takes them only when the service says 1000, so after a
    // failure the next tap asks for the same change again.
    void setScreenOverturnRequest();
    void getDeviceImageAbility();
    void getCameraData();
    void setCameraData();
    static bool handleCallBackDataSuccess(const PlistValue& reply);
    void openDayNightPage();
    // A first-generation channel has no flip or day/night operation: setupViews drops both icons (3 and 4).
    void removeFirstGenerationIcons();

    // Times the page told the player SDK to connect.
    int connectCount() const { return _connectCount; }

protected:
    template <class T> std::weak_ptr<T> weakAs() { return std::shared_ptr<T>(self<SAContractorVideoPreviewController>()); }
    std::weak_ptr<SAContractorVideoPreviewController> weakSelf() { return weakAs<SAContractorVideoPreviewController>(); }

    bool _left = false;
    bool _reconnectOnReturn = false;  // the foreground came while another page was on top
    int _connectCount = 0;
    int _connectRequest = 0;  // counts realtime requests; only the newest one's reply connects
    NSRunLoop::TaskID _talkGuardTask = 0;
    int _talkStart = 0;  // counts talk starts and ends; a reply for an earlier start starts nothing
    bool _talkStarting = false;  // a two-way start waits for the microphone or the talk stream's reply
};
