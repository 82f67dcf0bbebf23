#pragma once
// File playback of a camera reached over its own hotspot that cannot play from a point of time: the day's
// files on its card play one after another in window 1 of the player SDK, with a progress slider a second a
// unit, the date header's day changes, the month's record days and the file list. Every request goes to the
// camera at the hotspot address with the locally built connect info; before each one the page checks that
// the phone is still on "ZUD-A-<serial>" and otherwise shows the failure and sends nothing. Its controls (play,
// listening, nine speeds, snapshot, recording) are in +Controls, its layout, turning and panels in +Turn, the
// 24-hour time list in SATimeListRulerView. Main thread only; the SDK's callbacks hop to it.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "live/SACaptureResultView.h"
#include "live/SARTRecordVideoTimerView.h"
#include "live/SARTVideoLanLeftView.h"
#include "network/devicelink/SAVideoView.h"
#include "playback/SANimbravaPlaybackFileModel.h"
#include "playback/SAPlayBackEntry.h"
#include "playback/SAPlayBackVideoSlider.h"
#include "playback/SAPlaybackCapturePopups.h"
#include "playback/SAPlaybackPanels.h"
#include "playback/SAPlaybackRecording.h"
#include "playback/SATimeListRulerView.h"
#include "playback/SATimeSliderModel.h"
#include "shell/SABaseViewController.h"
#include "timeline/SAPBVideoControlView.h"
#include "timeline/SAPBVideoDateHeaderView.h"
#include "timeline/SAPBVideoLanRightView.h"
#include "timeline/SAPBVideoPanlView.h"
#include "timeline/SARTVideoCalendarView.h"

class SAAlertView;
class SAVideoPrivacyShowView;

class SAAPFirstPlayBackController : public SABaseViewController,
                                    public SAPlayBackEntry,
                                    public ConnectDelegate,
                                    public PlayBackCallBackDelegate,
                                    public BackSliderDelegate,
                                    public PBVideoPanlViewDelegate,
                                    public VideoLanLeftViewDelegate,
                                    public VideoPBLanRightViewDelegate,
                                    public VideoCalenderViewDelegate,
                                    public UIScrollViewDelegate,
                                    public SAResetConnectPlayBackVideoResponder {
public:
    using Ptr = std::shared_ptr<SAAPFirstPlayBackController>;
    static constexpr int kLocalChannel = 1;
    ~SAAPFirstPlayBackController() override;

    // ---- Entry fields besides SAPlayBackEntry's ----
    int fromeRorozeda2Num = 0;  // the opener's connect progress, the first shown

    // ---- Page state ----
    int nlocalChannel = kLocalChannel;
    std::string infoJsonString;
    SANimbravaPlaybackFileModel::Ptr dataModel;
    bool hasRecord = false;
    bool isRecordOver = false;
    bool isOpenPrivacy = false;
    std::string rateString = "1x";
    SATimeSliderModel::Ptr timeSliderModel;
    std::optional<NSDate> currentMonth;
    bool isShowPanel = true;
    bool isLand = false, isLandWhenToOtherView = false;
    // The do-not-remind box of the mobile-data alert is ticked.
    bool isCloseMobileNetAert = false;
    // The file of the running or last recording; why it stops: 1 running, 2 asked by the page, 3 ignored.
    std::string recordVideoPath;
    NSInteger stopRecordType = 0;

    // ---- Views ----
    UIView::Ptr videoBackView;
    SAVideoView::Ptr previewView;
    SAPBVideoPanlView::Ptr videoPanlView;
    SAPBVideoControlView::Ptr videoControlView;
    UIButton::Ptr landPlayBtn, landBackBtn, seebackBtn;
    SARTVideoLanLeftView::Ptr lanLeftView;
    SAPBVideoLanRightView::Ptr lanRightView;
    UILabel::Ptr vRateLabel;
    UIView::Ptr separatorView, bottomView;
    SAPBVideoDateHeaderView::Ptr dateHeaderView;
    SAPlayBackVideoSlider::Ptr videoSlider;
    SATimeListRulerView::Ptr timeControll;
    SARTVideoCalendarView::Ptr calendarView;
    // The portrait play button and the tool bar's file list button.
    UIButton::Ptr playBtn, listBtn;
    std::shared_ptr<SAVideoPrivacyShowView> privacyView;
    std::shared_ptr<SAAlertView> netAlertView;
    const SARTRecordVideoTimerView::Ptr& recordTimerView();
    const SARTScreenCaptureView::Ptr& screenCaptureView();
    const SARTLandScreenCaptureView::Ptr& landScreenCaptureView();
    bool hasScreenCaptureView() const { return _capturePopups && _capturePopups->isMade(); }
    UIButton::Ptr toolBarButton(NSInteger tag) const;

    // ---- Lifecycle ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void back() override;
    void enterBackGround();
    void enterForeground();
    // The mobile-data reminder, on the network's change to mobile data and whenever a file starts playing.
    void chenNetworkState();

    // ---- Connection and events ----
    // The hotspot's connect info for the channel: its password ("" without one) and protocol, written as the
    // hotspot live page writes it, nothing stripped.
    std::string hotspotConnectInfo() const;
    // The connect info the month query sends when the page holds none yet.
    virtual std::string monthConnectInfo() const;
    // The pattern the month's span is sent in.
    virtual std::string monthTimePattern() const;
    // Whether the phone is on the camera's own hotspot; otherwise the window shows why and nothing is sent.
    virtual bool judgeCurrentWifiName();
    void resetConnectPlayBackVideo() override;
    void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) override;
    void connectFailMessage(const std::string& text);
    void configVideoPrivacyView();

    // ---- Record list, files and slider ----
    // The day's start and end, "yyyy-MM-dd'T'HH:mm:ss.SSSZ" in the phone's time zone.
    static std::array<std::string, 2> transForRfcTimeWithDate(const NSDate& date);
    virtual void requestForPlayBackListWithStartTime(const std::string& start, const std::string& end);
    void playBackRecordListData(const PlistValue& data) override;
    void playBackTimeInfoChannel(int channel, const NSDictionary& info) override;
    void playBackDateListData(const PlistValue& data) override;
    void startPlayVideoWithFileIndex(NSInteger index);
    void playNextFile();
    void sliderValueChange(const SAPlayBackVideoSlider::Ptr& slider) override;
    void changeDay(const NSDate& date);
    void getVideoRecordMaskWithDate(const NSDate& date);
    void playButtonDidClicked();
    void showFileList();
    void calenderViewSelectCalendarDate(const NSDate& date) override;
    void calenderViewChangeCalendarMonth(const NSDate& date) override;
    void showCalendarView();
    // The file that begins last before the time at the ruler's marker plays from its start.
    void playAtTime();
    // The time a record shows in the file list: its own, else "HH:mm:ss" of its begin_time, empty when
    // that does not read.
    static std::string listTimeOf(const SANimbravaPlaybackFile_Records_Model& record);

    // ---- Controls, snapshot and recording ----
    void clickPBPanlItemWithType(NSInteger type, bool select) override;
    void clickLeftViewIndex(int index, bool select) override;
    void clickPBRightViewIndex(int index, bool select) override;
    void toolBarItem(NSInteger type, bool select);
    void landPlayButtonDidClicked();
    void playVideoActionWithState(bool pause);
    void playBtnStatus(bool selected);
    void listenOperationisOpen(bool open);
    void clickPBLanPanlItemToSetSpeed();
    void setSpeedIndex(NSInteger index);
    // The localised "tvm_speed" with the text.
    static std::string setSpeed(const std::string& text);
    // The nine speeds by choice index: SDK code and text.
    static int speedCode(NSInteger index);
    static std::string speedText(NSInteger index);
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
    void speedTextsNormal();
    static UIImage::Ptr getImageFromView(const UIView::Ptr& view);

    // ---- Orientation and panels ----
    void viewWillLayoutSubviews() override;
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) override;
    bool shouldAutorotate() const override { return _autoLand; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool autoLand() const { return _autoLand; }
    void landscapeButtonDidClick();
    void standButtonDidClick();
    void seeBackAction();
    // 3 landscape, 1 portrait.
    void setDeviceOrientation(int orientation);
    void fixProgressPositionWithScreen(bool landscape);
    void changeOperationButtonStatus(bool landscape);
    void as_delayControlView(NSTimeInterval delay, bool show);
    void as_delayViewWithState(bool show);
    void videoTapped();
    UIView::Ptr viewForZoomingInScrollView(UIScrollView& scrollView) override;

    NSInteger playIndex() const { return _playIndex; }
    // Requests sent, for tests.
    int listRequests() const { return _listSent; }
    int listAnswers() const { return _listAnswered; }
    int monthRequests() const { return _monthSent; }
    int fileStarts() const { return _fileStarts; }

protected:
    // Told when a file starts playing (event 9).
    virtual void didStartPlaying() {}
    // Told when the file to start has no path: nothing starts here.
    virtual void fileWithoutPath(NSInteger) {}
    // Whether coming back to the page restarts the file at the stopped window.
    virtual bool restartsOnAppear() const { return hasRecord; }
    // Whether a list reply may still be the newest request's.
    virtual bool acceptsListReply() const { return true; }
    void setUI();
    void addObserve();
    void recordsFound();
    // refused: the device's own words when its reply was a refusal rather than a list.
    void noRecord(const std::string& refused = {});
    void noReply();
    void applyListReply(const PlistValue& data);
    void applyMonthReply(const PlistValue& data);
    bool isVisiblePage() const;
    void playButtonsPaused(bool paused);
    void configPlayBackView();
    std::weak_ptr<SAAPFirstPlayBackController> weakSelf() { return self<SAAPFirstPlayBackController>(); }
    const SAPlaybackCapturePopups::Ptr& capturePopups();
    // What a recording touches on this page, for the one call.
    SAPlaybackRecording recording();
    // The floating controls over the video, made on first use.
    const SAPlaybackPanels::Ptr& panels();
    void scheduleCaptureHide();
    void layoutPortraitSlider();
    void layoutPrivacyBadge(bool landscape);
    void layoutSpeedLabel();

    NSInteger _playIndex = 0;
    // Each request is counted as sent and its reply as it comes: a reply while a newer request is still
    // on its way belongs to an earlier day and is dropped.
    int _listSent = 0, _listAnswered = 0, _monthSent = 0, _monthAnswered = 0;
    int _fileStarts = 0;
    std::array<std::string, 2> _requestedSpan;
    bool _autoLand = true;
    SARTRecordVideoTimerView::Ptr _recordTimerView;
    SAPlaybackCapturePopups::Ptr _capturePopups;
    // The path the page handed the SDK when its recording started: only files beside it are deleted.
    std::string _recordStartPath;
    SAPlaybackPanels::Ptr _panels;
};
