#pragma once
// The live page of a camera the phone reaches through the camera's own Wi-Fi hotspot while it is being
// added: one window (local channel 1, remote channel 0) on a channel model built here from fixed hotspot
// values and the device password; nothing is asked of the device service. Listening, talk, snapshots,
// recordings, the stream, pan-tilt, landscape, hotspot playback and the camera's Wi-Fi settings act on
// that window. Every connect first checks that the phone is still on "ZUD-A-<serial>", since the device
// password goes to whatever answers at the hotspot address. Main thread only; SDK callbacks hop to it.
//
// Its parts: SAApVideoPreviewController.cpp (entry, connecting, events, hotspot check, leaving) and
// +Controls.cpp (layout, rotation and the controls).

#include <memory>
#include <string>

#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"
#include "adddevice/SALanAddDeviceModel.h"
#include "common/controls/HSLightButton.h"
#include "home/SAChannelModel.h"
#include "live/SACaptureResultView.h"
#include "live/SARTRecordVideoTimerView.h"
#include "live/SATalkView.h"
#include "network/devicelink/SAVideoView.h"
#include "shell/SABaseViewController.h"

class SARTVideoDirectionControlView;

class SAApVideoPreviewController : public SABaseViewController,
                                   public ConnectDelegate,
                                   public ChatEventDelegate,
                                   public TalkViewDelegate,
                                   public UIScrollViewDelegate,
                                   public SAResetConnectPlayBackVideoResponder {
public:
    using Ptr = std::shared_ptr<SAApVideoPreviewController>;
    static constexpr const char* kHotspotAddress = "10.10.0.1";
    static constexpr int kHotspotPort = 18320;
    static constexpr const char* kHotspotPrefix = "ZUD-A-";
    static constexpr int kLocalChannel = 1;
    static constexpr NSTimeInterval kTalkGuard = 20;
    static constexpr NSTimeInterval kCaptureHide = 2;
    ~SAApVideoPreviewController() override;

    // ---- Entry fields, set by the opener before the push ----
    std::string deviceSn;
    std::string devicePwd;
    SALanAddDeviceModel::Ptr searchModel;
    std::string validateCode;

    // The channel model of a camera over its hotspot: the fixed address, port "18320", user "admin".
    static SAChannelModel::Ptr hotspotChannelModel(const std::string& serial, const std::string& password);
    // The connect info of the hotspot camera as the player SDK takes it.
    static std::string hotspotConnectInfo(const std::string& password, const std::string& protocol = "ROROZEDA2");

    // ---- Page state ----
    SAChannelModel::Ptr channelModel;
    SAVideoView::Ptr containerView;
    std::string jsonDataString;
    std::string recordVideoPath;
    int64_t stopRecordType = 0;  // 1 the page started a recording, 2 it asked to stop one
    bool isLand = false;
    int32_t ptzNumber = 0;
    int32_t currentDirection = 0;
    int32_t chatID = 0;
    std::shared_ptr<SARTVideoDirectionControlView> videoDirectionControlView;
    SATalkView::Ptr talkView;
    SARTScreenCaptureView::Ptr screenCaptureView;
    SARTLandScreenCaptureView::Ptr landScreenCaptureView;

    // ---- Views of the layout ----
    UIView::Ptr videoBottomControlView, buttonContainerView, horizontalControlView;
    UIButton::Ptr soundBtn, hdBtn, rotateBtn, horizonSoundBtn, horizonHDBtn, horizonTopBtn, configNetBtn;
    HSLightButton::Ptr photoBtn, videoBtn, cloudBtn, voiceBtn, playBackBtn;

    // ---- Lifecycle ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) override;
    bool shouldAutorotate() const override { return true; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    void back() override;

    // ---- Connecting and events ----
    void connectVideo();
    void resetConnectPlayBackVideo() override;
    void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) override;
    void RecordVideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& recordInfo) override;
    void resolutionSecondInfoDic(const PlistValue& info, const SAVideoView::Ptr& videoView);
    void changeCurrentVideoStatus(int status, const std::string& withErrorString, const SAVideoView::Ptr& withVideoView);
    void releaseRecordAndAudioNlocalChannel(int channel, bool openTalk);
    bool judgeCurrentWifiName();
    void apChangePophRoot();
    void enterBackGround();
    void enterForeground();
    void applicationDidBecomeActive();
    void removeTimeView();
    // The recording badge on the window, made on first use with a zero frame.
    const SARTRecordVideoTimerView::Ptr& recordTimerView();

    // ---- Controls ----
    void soundAction(const UIButton::Ptr& sender);
    void chooseHDAction();
    void rotateAction();
    void backVerticalAction();
    void photoButtonDidClicked();
    void videoButtonDidClicked();
    void cloudAction();
    void voiceAction();
    void playBackButtonDidClicked();
    void configNetAction();

    bool judgeCurrentVideoConnectStatus(const SAVideoView::Ptr& videoView) const;
    void listenOperationVideoView(const SAVideoView::Ptr& videoView, bool withisOpen);
    void setListenStatus(bool open, const SAVideoView::Ptr& videoView);
    void voiceButtonStatus(bool selected);

    void startDoubleTalkVideoView(const SAVideoView::Ptr& videoView);
    void talkVideoView(const SAVideoView::Ptr& videoView);
    void stopDoubleTalkChannel(int channel);
    void sendSetChatVideoView(const SAVideoView::Ptr& videoView);
    void creatTalkViewVideoView(const SAVideoView::Ptr& videoView);
    void removeTalkView();
    void dismissProgressHUD();
    void ChatEventCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;
    void stopTalkDelegateCallBackType(NSInteger type, int chatId) override;
    void updateChatID(int chatId) override;

    void recordVideoMethodOpen(bool open, const SAVideoView::Ptr& videoView);
    void stopVideo();
    void showRecordView();
    void captureVideoView(const SAVideoView::Ptr& videoView);
    void hideCaptureViewMethod();
    void captureShowType(int type, bool withVideo, const UIImage::Ptr& withImage, const std::string& localPath);

    void creatVideoDirectionControlView();
    void changeScreenReleaseRecordAndAudioNlocalChannel(int channel, bool openTalk);
    void setControllerOrientation(int orientation);
    HSLightButton::Ptr btnWithTitle(const std::string& title, const char* imageName, const char* hImgeName,
                                    const char* sImageName, const char* shImageName, std::function<void()> sel);

    // Times the page told the player SDK to connect.
    int connectCount() const { return _connectCount; }

private:
    void addObserve();
    void setUI();
    void buildLandscapeElements();
    void handleVideoEvent(int state, const NSDictionary& msg);
    void handleRecordEvent(int state, const NSDictionary& info);
    void handleChatEvent(int state, const NSDictionary& json);
    void getDeviceHardwareInfo();
    void failWithKey(const char* key, bool release);
    bool isVisiblePage() const;
    void scheduleCaptureHide();
    void placeCapturePopUp(const SACaptureResultView::Ptr& popUp);
    SACaptureResultView::Ptr capturePopUp();
    void endPressInProgress();
    void cancelTalkGuard();
    template <class T> std::weak_ptr<T> weakAs() { return std::shared_ptr<T>(self<SAApVideoPreviewController>()); }

    int _connectCount = 0;
    NSRunLoop::TaskID _talkGuardTask = 0, _captureHideTask = 0;
    SARTRecordVideoTimerView::Ptr _recordTimerView;
    std::string _recordStartPath;  // the recording the page started, whose folder and prefix it may delete in
};
