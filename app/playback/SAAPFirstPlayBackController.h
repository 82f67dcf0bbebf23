#pragma once
// File playback of a camera reached over its own hotspot that cannot play from a point of time: the day's
// files on its card play one after another in window 1 of the player SDK, with a progress slider a second a
// unit, the date header's day changes, the month's record days and the file list. Every request goes to the
// camera at the hotspot address with the locally built connect info; before each one the page checks that
// the phone is still on "ZUD-A-<serial>" and otherwise shows the failure and sends nothing. Main thread only;
// the SDK's callbacks hop to it.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "network/devicelink/SAVideoView.h"
#include "playback/SANimbravaPlaybackFileModel.h"
#include "playback/SAPlayBackEntry.h"
#include "playback/SAPlayBackVideoSlider.h"
#include "playback/SATimeSliderModel.h"
#include "shell/SABaseViewController.h"
#include "timeline/SAPBVideoDateHeaderView.h"

class SAVideoPrivacyShowView;

class SAAPFirstPlayBackController : public SABaseViewController,
                                    public SAPlayBackEntry,
                                    public ConnectDelegate,
                                    public PlayBackCallBackDelegate,
                                    public BackSliderDelegate,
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

    // ---- Views ----
    SAVideoView::Ptr previewView;
    SAPBVideoDateHeaderView::Ptr dateHeaderView;
    SAPlayBackVideoSlider::Ptr videoSlider;
    UIButton::Ptr playBtn, listBtn;
    std::shared_ptr<SAVideoPrivacyShowView> privacyView;

    // ---- Lifecycle ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void back() override;
    void enterBackGround();
    void enterForeground();

    // ---- Connection and events ----
    // The hotspot's connect info for the channel: its password ("" without one) and protocol, written as the
    // hotspot live page writes it, nothing stripped.
    std::string hotspotConnectInfo() const;
    // Whether the phone is on the camera's own hotspot; otherwise the window shows why and nothing is sent.
    bool judgeCurrentWifiName();
    void resetConnectPlayBackVideo() override;
    void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) override;
    void connectFailMessage(const std::string& text);
    void configVideoPrivacyView();

    // ---- Record list, files and slider ----
    // The day's start and end, "yyyy-MM-dd'T'HH:mm:ss.SSSZ" in the phone's time zone.
    static std::array<std::string, 2> transForRfcTimeWithDate(const NSDate& date);
    void requestForPlayBackListWithStartTime(const std::string& start, const std::string& end);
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
    // The time a record shows in the file list: its own, else "HH:mm:ss" of its begin_time, empty when
    // that does not read.
    static std::string listTimeOf(const SANimbravaPlaybackFile_Records_Model& record);

    NSInteger playIndex() const { return _playIndex; }
    // Requests sent, for tests.
    int listRequests() const { return _listSent; }
    int listAnswers() const { return _listAnswered; }
    int monthRequests() const { return _monthSent; }
    int fileStarts() const { return _fileStarts; }

private:
    void setUI();
    void addObserve();
    void recordsFound();
    void noRecord();
    void noReply();
    void applyListReply(const PlistValue& data);
    void applyMonthReply(const PlistValue& data);
    bool isVisiblePage() const;
    void playButtonsPaused(bool paused);

    NSInteger _playIndex = 0;
    // Each request is counted as sent and its reply as it comes: a reply while a newer request is still
    // on its way belongs to an earlier day and is dropped.
    int _listSent = 0, _listAnswered = 0, _monthSent = 0, _monthAnswered = 0;
    int _fileStarts = 0;
    std::array<std::string, 2> _requestedSpan;
};
