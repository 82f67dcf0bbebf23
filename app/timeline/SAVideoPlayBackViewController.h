#pragma once
// The playback page of cloud-protocol devices; its video window is previewView. It plays one channel's
// recordings of one day from the SD card or from cloud storage in window 1 of the player SDK, placed on the
// portrait slider box and the landscape panel; the date header switches day and source, the calendar picks a
// day of the month's record days.

#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSTimer.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "network/devicelink/SAVideoView.h"
#include "playback/SAPlayBackEntry.h"
#include "playback/SAVideoRecordFileModel.h"
#include "shell/SABaseViewController.h"
#include "timeline/SAPBVideoDateHeaderView.h"
#include "timeline/SAPBVideoLanPanlView.h"
#include "timeline/SARTVideoCalendarView.h"
#include "timeline/SATimeSliderBoxVoew.h"

class SACloudTipView;

class SAVideoPlayBackViewController : public SABaseViewController,
                                      public SAPlayBackEntry,
                                      public ConnectDelegate,
                                      public PlayBackCallBackDelegate,
                                      public TimeSliderBoxDelegate,
                                      public PBVideoLanPanlViewDelegate,
                                      public VideoCalenderViewDelegate,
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
    void viewWillDisappear(bool animated) override;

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
    // Both sliders held (YES) or let go by the page.
    void holdSliders(bool held);
    bool slidersHeld() const;
    // The source's address of the cloud is played only from the https host the player takes it from.
    static bool isPlayableCloudURL(const std::string& url, const std::string& cloudHost);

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
    static void cancelTimer(std::shared_ptr<NSTimer>& timer);
    // The position report's "time_pos", read through the report's model; empty when it has none.
    static std::string reportedPosition(const NSDictionary& info);
    bool currentSourceIsCloud() const;

    SAVideoView::Ptr _previewView;
    unsigned _generation = 0;
    std::shared_ptr<NSTimer> _stepTimer, _allowTimer;
};
