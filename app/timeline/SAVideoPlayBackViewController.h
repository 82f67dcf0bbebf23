#pragma once
// The playback page of cloud-protocol devices; its video window is previewView. It plays one channel's
// recordings of one day from the SD card or from cloud storage in window 1 of the player SDK, placed on the
// portrait slider box and the landscape panel; the date header switches day and source, the calendar picks a
// day of the month's record days.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSTimer.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "network/devicelink/SAVideoView.h"
#include "playback/SAPlayBackEntry.h"
#include "playback/SAPlaybackDownloadEvents.h"
#include "playback/SAVideoRecordFileModel.h"
#include "shell/SABaseViewController.h"
#include "live/SACaptureResultView.h"
#include "live/SARTRecordVideoTimerView.h"
#include "live/SARTVideoLanLeftView.h"
#include "timeline/SAPBVideoControlView.h"
#include "timeline/SAPBVideoDateHeaderView.h"
#include "timeline/SAPBVideoLanPanlView.h"
#include "timeline/SAPBVideoLanRightView.h"
#include "timeline/SAPBVideoPanlView.h"
#include "timeline/SARTVideoCalendarView.h"
#include "timeline/SATimeSliderBoxVoew.h"

class SAAlertView;
class SAArcDownView;
class SACloudTipView;
class SADownProgressView;
struct SAPlaybackRecording;

class SAVideoPlayBackViewController : public SABaseViewController,
                                      public SAPlayBackEntry,
                                      public ConnectDelegate,
                                      public PlayBackCallBackDelegate,
                                      public TimeSliderBoxDelegate,
                                      public PBVideoLanPanlViewDelegate,
                                      public PBVideoPanlViewDelegate,
                                      public VideoPBLanRightViewDelegate,
                                      public VideoLanLeftViewDelegate,
                                      public DownDelegate,
                                      public VideoCalenderViewDelegate,
                                      public UIScrollViewDelegate,
                                      public SAResetConnectPlayBackVideoResponder {
public:
    using Ptr = std::shared_ptr<SAVideoPlayBackViewController>;
    ~SAVideoPlayBackViewController() override;
    // The recording chosen on the live page's strip.
    SAVideoRecordFileModel::Ptr currentFileModel;
    const SAVideoView::Ptr& previewView() const { return _previewView; }
    void setPreviewView(SAVideoView::Ptr view) { _previewView = std::move(view); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override;
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) override;
    // The pinch zooms the picture (up to 4 in landscape, not at all in portrait).
    UIView::Ptr viewForZoomingInScrollView(UIScrollView& scrollView) override;

    // ---- Leaving, the bar's buttons, background and the mobile-data warning ----
    void back() override;
    void seeBackAction() { back(); }
    void setNavi();
    void addObserve();
    void setBtnAction();
    void shareBtnAction();
    void enterBackGround();
    void enterForeground();
    void chenNetworkState();
    void playVideoActionWithState(bool pause);
    void showVideoPlayBackGuide();
    // The check box of the mobile-data warning.
    bool isCloseMobileNetAert = false;
    std::shared_ptr<SAAlertView> netAlertView;
    bool isGuide = false;

    // ---- Sources, days and lists ----
    bool cloudAvailable() const;
    bool localAvailable() const;
    bool isShared() const;
    // The source and the first load, from the entry.
    void setUpSource();
    // The day's list of the current source: the SD-card check first for an own channel's card.
    void reloadDay(const NSDate& date, bool isScro);
    void getDeviceStorageRequestDate(const NSDate& date, bool isScro);
    void getVideoRecordListWithDate(const NSDate& date, int page, bool isScro);
    void getVideoRecordMaskWithDate(const NSDate& date);
    void showCalendarView();
    void showBuyCloudView();
    void getDeviceCloudState();
    void noRecordTimeScrollView();
    void calenderViewSelectCalendarDate(const NSDate& date) override;
    void calenderViewChangeCalendarMonth(const NSDate& date) override;
    // The date header's blocks.
    void dateHeaderTapped(NSInteger type);
    void dateHeaderDayChanged(const NSDate& day);

    // ---- Address, connecting, events and seeking ----
    void getVideoUrlWithStartTime(const std::string& start, const std::string& end);
    void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) override;
    // Window 1 was disconnected from outside the page (the shell, for an alarm push): the page shows it
    // stopped, drops the events of that connection still on their way, and reloads when it shows again.
    void windowDisconnected();
    void playBackTimeInfoChannel(int channel, const NSDictionary& info) override;
    void connectFail();
    void connectFailMessage(const std::string& text);
    void resetConnectPlayBackVideo() override;
    void timeSliderSelectedTime(const std::optional<NSDate>& date) override;
    void timeSliderStandSelectedTime(const std::optional<NSDate>& date) override;
    void timeSliderStandVideoBoxSelectedTime(const NSDate& date) override;
    void timeSliderStandVideoBoxClickFileModel(const SAVideoRecordFileModel::Ptr& model) override;
    void afterPlayBackStepMethod();
    void afterAllowScrollView();
    void playBtnStatus(bool paused);
    void configVideoPrivacyView();
    void playOrPause(bool landscape);
    void backTenSeconds(bool landscape);
    // Both sliders held (YES) or let go by the page.
    void holdSliders(bool held);
    bool slidersHeld() const;
    // The source's address of the cloud is played only from the https host the player takes it from.
    static bool isPlayableCloudURL(const std::string& url, const std::string& cloudHost);

    // ---- Speed, listening, snapshot, recording and download ----
    // The sheet's entries, SDK codes and labels of the current source, fastest first.
    struct SpeedChoice {
        std::string entry;
        int code;
        std::string label;
    };
    static std::vector<SpeedChoice> speedChoices(bool cloud);
    void showSpeedSheet();
    void setSpeedIndex(size_t index);
    void listenOperationisOpen(bool on);
    void captureVideoView();
    void hideCaptureViewMethod();
    void captureShowType(int type, bool withVideo, const UIImage::Ptr& image, const std::string& path);
    void recordVideoMethodOpen(bool start);
    void RecordVideoEventCallBackChannel(int channel, int state, const NSDictionary& recordInfo) override;
    void recordVideoFinsh();
    void showRecordView();
    void removeTimeView();
    void otherRemoveTimeView();
    void releaseRecordAndAudio();
    void downBackPlayVideoUrl();
    void downPlayerId(int playerId, int state, const NSDictionary& json) override;
    void downErrorString(const std::string& text);
    void deleteFailFile();
    void downPogressViewShow();
    // The card's cancel, and the background: the download stops and its files go.
    void cancelDownload();
    SAVideoRecordFileModel::Ptr judgeCurrentTimePage() const;
    bool getDownStatus();
    void judgeCurrentDownStatus();
    void setDownButtonStatus();
    // A tap on either download button; landscape picks the memory text.
    void downloadTapped(bool landscape);
    void recordTapped(bool landscape);
    const SARTRecordVideoTimerView::Ptr& recordTimerView();
    const SARTScreenCaptureView::Ptr& screenCaptureView();
    const SARTLandScreenCaptureView::Ptr& landScreenCaptureView();

    std::string recordVideoPath;
    NSInteger stopRecordType = 0;
    int downPlayId = -1;
    std::string downPath, downedPath;
    double downProgress = 0;
    std::shared_ptr<SAArcDownView> downAnimalView;
    std::shared_ptr<SADownProgressView> downProgressView;

    // ---- Layout, panels and orientation ----
    void setUI();
    void clickPBPanlItemWithType(NSInteger type, bool select) override;
    void clickPBLanPanlItemWithType(NSInteger type, bool select) override;
    void clickPBRightViewIndex(int index, bool select) override;
    void clickLeftViewIndex(int index, bool select) override;
    void controlViewTapped(NSInteger type);
    bool judgeCurrentVideoConnectStatus();
    void modifyAllButtonGrayStatus();
    void modifySpeedGrayStatus();
    // Back to "1x" when a list is asked for, and when playback ends or fails; the player is not told.
    void resetSpeedLabels();
    void as_delayControlView(double delay, bool show);
    void as_delayViewWithState(bool show);
    void changeOperationButtonStatus(bool landscape);
    void setDeviceOrientation(int orientation);
    void landscapeButtonDidClick() { setDeviceOrientation(3); }
    void standButtonDidClick() { setDeviceOrientation(1); }
    void videoTapped();
    bool isLand() const { return _isLand; }
    UIButton::Ptr portraitButton(NSInteger tag) const;
    bool isShowPanel = true;
    bool autoLand = true;
    CGPoint verticalCenter = CGPointZero;

    // Page state.
    int nlocalChannel = 0;
    std::optional<NSDate> lastDate, scrollViewDate;
    std::string scrollViewTimeString, currentTimeString, stepTimeString;
    bool isFirstNoData = false;
    bool isRecordOver = false;
    bool isOpenPrivacy = false;
    bool isLoading = false;
    bool isPaused = false;
    // What the page shows when the channel has no source this user may play.
    bool showsNoPermission = false;

    // Views.
    SAPBVideoDateHeaderView::Ptr dateHeaderView;
    SATimeSliderBoxVoew::Ptr bottomBoxView;
    SAPBVideoLanPanlView::Ptr videoLanPanlView;
    SARTVideoCalendarView::Ptr calendarView;
    std::shared_ptr<SACloudTipView> cloudTipView;
    UIView::Ptr privacyView;
    UIView::Ptr videoBackView;
    SAPBVideoPanlView::Ptr videoPanlView;
    SAPBVideoControlView::Ptr videoControlView;
    UIView::Ptr separatorView, bottomBar;
    UIButton::Ptr seebackBtn, setBtn, shareBtn, landBackBtn;
    SARTVideoLanLeftView::Ptr lanLeftView;
    SAPBVideoLanRightView::Ptr lanRightView;

    template <class T> std::weak_ptr<T> weakAs() { return std::shared_ptr<T>(self<SAVideoPlayBackViewController>()); }

private:
    struct ListRequest {
        unsigned generation = 0;
        bool cloud = false;
        std::string day;
    };
    // Which day, source and load a reply belongs to; replies of an earlier one are dropped.
    ListRequest currentRequest() const;
    bool requestIsCurrent(const ListRequest& request) const;
    void listDone(bool isScro);
    void noRecordState(const NSDate& date, bool noAbility);
    void emptyTheSliders();
    void showNoRecordOnWindow();
    void failedList(const std::string& text, bool service3004);
    void showNoPermission();
    // A stopped window shows its text on black, not over the player's last picture.
    void coverLastPicture();
    static void cancelTimer(std::shared_ptr<NSTimer>& timer);
    // The position report's "time_pos", read through the report's model; empty when it has none.
    static std::string reportedPosition(const NSDictionary& info);
    bool currentSourceIsCloud() const;

    void layoutPortrait();
    void layoutLandscape();
    void placeDownRing();
    void scheduleCaptureHide();
    SACaptureResultView::Ptr placeCaptureView();
    void rememberPosition();
    void reloadAfterStop(double loading);
    // Every stop of window 1 goes through here, so the events the player posted before it are known as the
    // stopped connection's.
    void disconnectWindow();
    void downloadFailed(const std::string& text);
    void handleDownEvent(const SAPlaybackDownloadEvents::Event& event);
    void endDownload();
    const std::vector<UIButton::Ptr> recordButtons();
    // What a local recording touches on this page, for the one call.
    SAPlaybackRecording recording();

    SAVideoView::Ptr _previewView;
    unsigned _generation = 0;
    // Counts the stops of window 1; read on the player's thread when an event is posted, so an event carries
    // the connection it came from to the main queue.
    std::atomic<unsigned> _connection{0};
    bool _isLand = false;
    int _guideTries = 0;
    std::string _recordStartPath;
    SARTRecordVideoTimerView::Ptr _recordTimerView;
    SARTScreenCaptureView::Ptr _screenCaptureView;
    SARTLandScreenCaptureView::Ptr _landScreenCaptureView;
    NSRunLoop::TaskID _hideCaptureTask = 0, _fadeTask = 0;
    std::shared_ptr<NSTimer> _stepTimer, _allowTimer;
};
