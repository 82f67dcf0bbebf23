#pragma once
// The alarm clip page of first- and second-generation devices: one file of the device's card played in window 1
// of the player SDK, with play/pause, a slider in milliseconds (the SDK counts seconds), listening, a snapshot
// and a download of the file into the album, and a full-screen landscape mode with its own controls and a
// rotation lock. Plain initialiser, then the inputs.
//
// Download events of another player id than this page's download are dropped; the SDK writes the clip under
// a temporary name, so a stopped or broken download leaves nothing that looks finished.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSTimer.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "live/SACaptureResultView.h"
#include "messages/legacy/QZCSecondArcDownView.h"
#include "messages/legacy/QZCSeondSlider.h"
#include "network/devicelink/SAVideoView.h"
#include "playback/SADownProgressView.h"
#include "playback/SAPlaybackDownloadEvents.h"
#include "shell/SABaseViewController.h"

class QZCSecondAlarmVideoViewController : public SABaseViewController,
                                          public UIScrollViewDelegate,
                                          public ConnectDelegate,
                                          public PlayBackCallBackDelegate,
                                          public DownDelegate,
                                          public SAResetConnectPlayBackVideoResponder,
                                          public ClickBackDelegate {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmVideoViewController>;
    ~QZCSecondAlarmVideoViewController() override;

    // ---- Inputs ----
    std::string alarmTime;
    std::string deviceSn;
    // The clip's path on the device.
    std::string fileName;
    NSInteger channelId = 0;
    std::string jsonString;
    std::string deviceType;
    std::string channelName;

    // ---- Lifecycle ----
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void back() override;
    void gotoBackground();
    bool shouldAutorotate() const override { return !_isTurn; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) override;
    UIView::Ptr viewForZoomingInScrollView(UIScrollView& scrollView) override;

    // ---- Playback ----
    void connectVideoMethod();
    void getConnectInfo();
    void connectVideo();
    void resetConnectPlayBackVideo() override { pauseImageButton(nullptr); }
    void pauseImageButton(const UIView::Ptr& hide);
    void playbackFinish();
    void connectFail();
    void connectFail(const std::string& text);
    void handleConnectReply(const PlistValue& reply);
    void handleVideoEvent(int state, const PlistValue& msg);
    void handleTimeInfo(const PlistValue& info);
    // Milliseconds as "mm:ss" (minutes may run past two digits; a negative part reads "00").
    static std::string calculatePlayTime(long long milliseconds);
    static std::string totalCalculatePlayTime(long long milliseconds) { return calculatePlayTime(milliseconds); }
    void skipSliderValueMethod(long long milliseconds);

    // ---- Controls ----
    void pauseButtonClick();
    void changeSliderValue();
    void sliderTouchDown();
    void sliderTouchUpInSide();
    void soundButton();
    void captureButton();
    void downButton();
    void captureVideoView();
    void hideCaptureViewMethod();
    void captureShowType(NSInteger action, bool isVideo, const UIImage::Ptr& image);
    void allScreenButton();
    void lockButtonClick();
    void landBack();
    void oneTapHiddenTool();
    // YES: to portrait; NO: to landscape.
    void gotoLandscape(bool portrait);

    // ---- Download ----
    void startDownload();
    void stopDownload();
    void handleDownEvent(const SAPlaybackDownloadEvents::Event& event);
    // The overlay of the running download; its cancel stops it, its close only hides it.
    void downProgressViewShow();
    void performDeletFile() override;
    const SADownProgressView::Ptr& downProgressView() const { return _downProgressView; }
    // "<time><time>_<channel>.mp4" from the alarm time; empty when that is no plain file name.
    std::string downloadName() const;

    // ---- SDK ----
    void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) override;
    void playBackTimeInfoChannel(int channel, const NSDictionary& info) override;
    void downPlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) override;

    // ---- State, for tests ----
    const SAVideoView::Ptr& currentVideoView() const { return _currentVideoView; }
    const UIButton::Ptr& pauseButton() const { return _pauseButton; }
    const QZCSeondSlider::Ptr& progressSlider() const { return _progressSlider; }
    const UILabel::Ptr& beginTimeLabel() const { return _beginTimeLabel; }
    const UILabel::Ptr& endTimeLabel() const { return _endTimeLabel; }
    const UIButton::Ptr& soundButtonView() const { return _soundButton; }
    const UIButton::Ptr& captureButtonView() const { return _captureButton; }
    const UIButton::Ptr& downButtonView() const { return _downButton; }
    const UIButton::Ptr& changeScreenButton() const { return _changeScreenButton; }
    const UIButton::Ptr& lockButton() const { return _lockButton; }
    const UIView::Ptr& naviBarView() const { return _naviBarView; }
    const QZCSecondArcDownView::Ptr& downAnimalView() const { return _downAnimalView; }
    const SACaptureResultView::Ptr& screenCaptureView() const { return _screenCaptureView; }
    const SACaptureResultView::Ptr& landScreenCaptureView() const { return _landScreenCaptureView; }
    bool isLand() const { return _isLand; }
    bool isSlider() const { return _isSlider; }
    bool isTurn() const { return _isTurn; }
    bool isDowning() const { return _isDowning; }
    int downPlayId() const { return _downPlayId; }
    const std::string& videoPath() const { return _videoPath; }
    const std::string& captureImageViewPath() const { return _captureImageViewPath; }
    // How many connect-info requests the page sent.
    int connectRequests() const { return _connectRequests; }

private:
    template <class T> std::weak_ptr<T> weakAs() { return std::shared_ptr<T>(self<QZCSecondAlarmVideoViewController>()); }
    void buildControls();
    void layoutPortrait();
    void layoutLandscape();
    bool canUseWhilePlaying();
    void soundOff();
    void leave();
    UIButton::Ptr controlButton(const std::string& identifier, void (QZCSecondAlarmVideoViewController::*action)());

    SAVideoView::Ptr _currentVideoView;
    UIScrollView::Ptr _showView;
    UIButton::Ptr _pauseButton, _soundButton, _captureButton, _downButton, _changeScreenButton, _lockButton, _landBackButton;
    UILabel::Ptr _beginTimeLabel, _endTimeLabel, _landTitleLabel;
    QZCSeondSlider::Ptr _progressSlider;
    UIImageView::Ptr _demoImageView, _upLandImageV, _downLandImageV;
    UIView::Ptr _naviBarView, _controlBar;
    QZCSecondArcDownView::Ptr _downAnimalView;
    SACaptureResultView::Ptr _screenCaptureView, _landScreenCaptureView;
    std::shared_ptr<NSTimer> _hideCaptureTimer;
    bool _isLand = false;
    bool _isSlider = false;
    bool _isTurn = false;
    bool _isLeft = false;
    bool _landToolsShown = false;
    std::string _captureImageViewPath;
    // Download.
    bool _isDowning = false;
    int _downPlayId = 0;
    std::string _videoPath;
    long long _downloadTotalSize = 0;
    float _downProgress = 0;
    SADownProgressView::Ptr _downProgressView;
    int _connectRequests = 0;
    std::vector<std::shared_ptr<NSObject>> _observers;
};
