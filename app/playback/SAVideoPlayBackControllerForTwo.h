#pragma once
// The playback page of second-generation ("ROROZEDA2") devices: the recordings of the device's card or disk
// play on a 24-hour time axis in window 1 of the player SDK. At load the page asks the device whether it plays
// from a point of time; one that does not gets the first-generation page in this page's place. Otherwise the
// connect info comes from the device service, the day's records from the SDK, and the day plays whole from
// its start. Lifecycle, connection and events here; the record list, days and axis in +Days; the controls,
// snapshot and recording in +Controls; the layout, turning and panels in +Turn. The hotspot twin
// (SAApPlayBackController) is this page with its own connect info, fallback and leaving. Main thread only;
// the SDK's callbacks hop to it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "Foundation/PlistValue.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "live/SACaptureResultView.h"
#include "live/SARTRecordVideoTimerView.h"
#include "live/SARTVideoLanLeftView.h"
#include "network/devicelink/SAVideoView.h"
#include "playback/NBVPlayBackStatusTipView.h"
#include "playback/SAPlaybackCapturePopups.h"
#include "playback/SAPlaybackPanels.h"
#include "playback/SAPlaybackRecording.h"
#include "playback/SANimbravaPlaybackFileModel.h"
#include "playback/SAPlayBackEntry.h"
#include "shell/SABaseViewController.h"
#include "timeline/NBVPlayBackTimeControllView.h"
#include "timeline/SAPBVideoControlView.h"
#include "timeline/SAPBVideoDateHeaderView.h"
#include "timeline/SAPBVideoLanPanlView.h"
#include "timeline/SAPBVideoLanRightView.h"
#include "timeline/SAPBVideoPanlView.h"
#include "timeline/SARTVideoCalendarView.h"
#include "timeline/SATimeSliderBoxViewForNimbrava.h"

class SAVideoPrivacyShowView;

class SAVideoPlayBackControllerForTwo : public SABaseViewController,
                                        public SAPlayBackEntry,
                                        public ConnectDelegate,
                                        public PlayBackCallBackDelegate,
                                        public NimbravaSendDataDelegate,
                                        public PBVideoPanlViewDelegate,
                                        public PBVideoLanPanlViewDelegate,
                                        public VideoLanLeftViewDelegate,
                                        public VideoPBLanRightViewDelegate,
                                        public VideoCalenderViewDelegate,
                                        public UIScrollViewDelegate,
                                        public PlayBackTimeControllDelegate,
                                        public SAResetConnectPlayBackVideoResponder {
public:
    using Ptr = std::shared_ptr<SAVideoPlayBackControllerForTwo>;
    ~SAVideoPlayBackControllerForTwo() override;

    // ---- Entry fields besides SAPlayBackEntry's ----
    SAVideoRecordFileModel::Ptr currentFileModel;  // the live strip's entry; not read

    // ---- Page state ----
    std::string connectJsonString;  // nothing until obtained
    std::vector<SANimbravaPlaybackFile_Records_Model::Ptr> playBackListArray;
    bool hasRecord = false;
    bool isRecordOver = false;
    bool isOpenPrivacy = false;
    bool isShowPanel = true;
    bool isGuide = false;
    bool isLand = false;
    bool isLandWhenToOtherView = false;
    bool isCloseMobileNetAert = false;
    // 1 after the page started a recording, 2 after it asked to stop one.
    NSInteger stopRecordType = 0;
    std::string recordVideoPath;
    std::string stepTimeString;
    std::optional<NSDate> currentMonth;

    // ---- Views ----
    UIView::Ptr videoBackView, separatorView, bottomView;
    SAVideoView::Ptr previewView;
    SAPBVideoPanlView::Ptr videoPanlView;
    SAPBVideoLanPanlView::Ptr videoLanPanlView;
    SARTVideoLanLeftView::Ptr lanLeftView;
    SAPBVideoLanRightView::Ptr lanRightView;
    UIButton::Ptr landBackBtn, seebackBtn;
    std::shared_ptr<SAVideoPrivacyShowView> privacyView;
    SAPBVideoControlView::Ptr videoControlView;
    SAPBVideoDateHeaderView::Ptr dateHeaderView;
    SATimeSliderBoxViewForNimbrava::Ptr bottomBoxView;
    NBVPlayBackTimeControllView::Ptr timeControlView;
    SARTVideoCalendarView::Ptr calendarView;
    const NBVPlayBackStatusTipView::Ptr& bottomStatusTipView();
    const SARTRecordVideoTimerView::Ptr& recordTimerView();
    const SARTScreenCaptureView::Ptr& screenCaptureView();
    const SARTLandScreenCaptureView::Ptr& landScreenCaptureView();
    bool hasScreenCaptureView() const { return _capturePopups && _capturePopups->isMade(); }
    UIButton::Ptr toolBarButton(NSInteger tag) const;
    UIButton::Ptr playBtn() const;
    UIButton::Ptr landPlayBtn() const;

    // ---- Lifecycle ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void back() override;
    void seeBackAction() { back(); }
    virtual void enterBackGround();
    virtual void enterForeground();

    // ---- Capabilities and connection ----
    virtual void getDeviceInfo();
    // Whether the hardware information says the device plays from a point of time ("bSupportTimePointPlay"
    // true); NO for anything else. "bSnapTimingSupport", when present, shows or hides the legend's picture
    // button.
    bool isAccurateWithDict(const PlistValue& dict);
    static bool supportsTimePointPlay(const PlistValue& dict);
    void judgeToWhereVCWithDict(const PlistValue& dict);
    virtual void getVideoUrlNeedReset(bool reset);
    // The service's realtime reply: the first entry's connect text, then the day.
    void applyRealtimeReply(const PlistValue& reply, bool reset);
    void resetConnectPlayBackVideo() override;
    void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) override;
    void nimbravaSendDataCallBackChannel(int, int, const NSDictionary&) override {}
    void handleVideoEvent(int state, const PlistValue& msg);
    void connectFailMessage(const std::string& text);
    void configVideoPrivacyView();
    void chenNetworkState();
    void showVideoControlGuide();

    // ---- Record list, days and time axis ----
    // The day's query bounds: 00:00:00 and 23:59:59 as "yyyy-MM-dd'T'HH:mm:ss.sssXXX" (".sss" repeats the
    // seconds), in the phone's time zone.
    static std::pair<std::string, std::string> queryBoundsOfDay(const NSDate& day);
    static std::pair<std::string, std::string> queryBoundsOfMonth(const NSDate& dayOfMonth);
    void getPlayBackListWithDate(const std::optional<NSDate>& date, bool reset);
    void playBackRecordListData(const PlistValue& data) override;
    // refused: the device's own words when its reply was a refusal rather than a list.
    void manageCallBackDeviceRecFileListCallBack(const SANimbravaPlaybackFileModel::Ptr& model,
                                                 const std::string& refused = {});
    void toPlayVideoWithModel(const SANimbravaPlaybackFile_Records_Model::Ptr& record);
    void noFile(const std::string& refused = {});
    void noRecordTimeScrollView();
    void playBackTimeInfoChannel(int channel, const NSDictionary& info) override;
    // A play position ("yyyy-MM-dd'T'HH:mm:ss.SSSZ") on the main queue: the axis line and the landscape time.
    void showPlayPosition(const std::string& position);
    // The portrait axis's end of a drag at the date, and the landscape slider's pick.
    void axisScrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate, const NSDate& date) override;
    void axisScrollViewDidEndDragging(const NSDate& date);
    void timeSliderSelectedTime(const std::optional<NSDate>& date) override;
    void timeSliderSelectedScale(NSInteger scale, double step) override;
    virtual void afterPlayBackStepMethod();
    void afterAllowScrollView();
    void calenderViewSelectCalendarDate(const NSDate& date) override;
    void calenderViewChangeCalendarMonth(const NSDate& date) override;
    void getHasVideoDaysByMoth(const NSDate& date);
    void playBackDateListData(const PlistValue& data) override;
    void showCalendarView();
    // The axis's line time ("HH:mm:ss"); the axis holds still while the user seeks (isAccurateScrolling).
    std::string axisLineTime() const;
    // The axis's line and text moved (each play position on the shown day); the whole axis is laid out
    // only when a day's records are loaded.
    void upDateTimeAxisViewLineAndTimeWithTime(const std::string& time);
    void axisLoadData(const std::string& time, const std::vector<SANimbravaPlaybackFile_Records_Model::Ptr>& records);
    int axisLoads() const { return _axisLoads; }

    // ---- Controls, snapshot and recording ----
    void clickPBPanlItemWithType(NSInteger type, bool select) override;
    void clickPBLanPanlItemWithType(NSInteger type, bool select) override;
    void clickLeftViewIndex(int index, bool select) override;
    void clickPBRightViewIndex(int index, bool select) override;
    void toolBarItem(NSInteger type, bool select);
    void playButtonDidClicked(bool landscape);
    void playVideoActionWithState(bool pause);
    void playBtnStatus(bool selected);
    void listenOperationisOpen(bool open);
    void showSpeedSheet();
    void setSpeedIndex(NSInteger index);
    void speedLabelsNormal();
    bool judgeCurrentVideoConnectStatus();
    void captureVideoView();
    void hideCaptureViewMethod();
    void captureShowType(int type, bool withVideo, const UIImage::Ptr& image, const std::string& videoPath);
    void recordVideoMethodOpen(bool open);
    void RecordVideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& recordInfo) override;
    void recordVideoFinsh();
    void showRecordView();
    void removeTimeView();
    void otherRemoveTimeView();
    void releaseRecordAndAudio();
    void modifyAllButtonGrayStatus(bool ignored = true);
    void modifySpeedGrayStatus();
    void toPlayBackListVC();
    void toPicPlayBackVC();

    // ---- Orientation and panels ----
    void viewWillLayoutSubviews() override;
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) override;
    bool shouldAutorotate() const override { return _autoLand && !isGuide; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool autoLand() const { return _autoLand; }
    void landscapeButtonDidClick();
    void standButtonDidClick();
    // 3 landscape, 1 portrait.
    void setDeviceOrientation(int orientation);
    void as_delayControlView(NSTimeInterval delay, bool show);
    void as_delayViewWithState(bool show);
    void videoTapped();
    UIView::Ptr viewForZoomingInScrollView(UIScrollView& scrollView) override;

    // Requests sent, for tests.
    int deviceInfoRequests() const { return _deviceInfoRequests; }
    int realtimeRequests() const { return _realtimeSent; }
    int listRequests() const { return _listSent; }
    int monthRequests() const { return _monthSent; }
    int monthAnswers() const { return _monthAnswered; }
    int playStarts() const { return _playStarts; }
    int stepsSent() const { return _stepsSent; }

protected:
    // Whether the device may be asked now (the hotspot twin: only on the camera's own hotspot, since the
    // connect info carries the password to whatever answers at the hotspot address).
    virtual bool mayAskDevice() { return true; }
    // The device channel the day plays from.
    virtual int playbackRemoteChannel() const { return int(channelId); }
    // Whether the visible page is this page (the hotspot twin tests its own class the same way).
    bool isVisiblePage() const;
    // Whether a page of this page's own class is on top of the navigation (the pop-ups' test).
    virtual bool ownClassOnTop() const;
    // The fallback for a device without time-point playback: the page that takes this one's place.
    virtual SABaseViewController::Ptr fallbackPage();
    void removeFromNavigation();
    std::weak_ptr<SAVideoPlayBackControllerForTwo> weakSelf() { return self<SAVideoPlayBackControllerForTwo>(); }
    void prepareConnect();
    // After a step: the displays follow the play position again 2 s later.
    void afterStepHold() { scheduleAllowScroll(); }
    void stopRecordAndAudioOnBackground();
    // Set when the page has left: replies still on their way change nothing.
    bool _isLeft = false;
    int _deviceInfoRequests = 0;
    int _stepsSent = 0;

private:
    void setUI();
    void addObserve();
    void layoutPortrait();
    void layoutLandscape();
    void layoutPrivacyBadge(bool landscape);
    void changeOperationButtonStatus(bool landscape);
    void showMobileDataAlert();
    void applyMonthReply(const PlistValue& data);
    void scheduleAllowScroll();
    void cancelStepTasks();
    void scheduleCaptureHide();
    const SAPlaybackCapturePopups::Ptr& capturePopups();
    // What a recording touches on this page, for the one call.
    SAPlaybackRecording recording();
    // The floating controls over the video, made on first use.
    const SAPlaybackPanels::Ptr& panels();
    void showPortraitAndLandscapePaused(bool paused);
    void setSpeedTexts(const std::string& text);

    bool _autoLand = true;
    bool _boxRevealed = false;
    int _guideWaits = 0;
    int _axisLoads = 0;
    std::string _axisShownTime = "00:00:00";
    std::optional<NSDate> _positionDay;
    NSDate _positionDayStart, _positionDayEnd;
    // Each request is counted as sent and its reply as it comes: a reply while a newer one is on its way is
    // an earlier day's (or month's, or connect info's) and is dropped.
    int _realtimeSent = 0, _listSent = 0, _listAnswered = 0, _monthSent = 0, _monthAnswered = 0;
    int _playStarts = 0;
    NBVPlayBackStatusTipView::Ptr _bottomStatusTipView;
    SARTRecordVideoTimerView::Ptr _recordTimerView;
    SAPlaybackCapturePopups::Ptr _capturePopups;
    std::string _recordStartPath;
    SAPlaybackPanels::Ptr _panels;
    NSRunLoop::TaskID _stepTask = 0, _allowScrollTask = 0;
};
