#pragma once
// Picture playback: a second-generation channel's timed snapshots of one day in a four-column grid, fetched one
// at a time through the player SDK into the picture cache (SAPicPlayBackCache). The title shows the day and
// opens the record calendar, whose month marks the days with pictures; a tap on a thumbnail opens the viewer.
// The lists come from the device commands "snap_file_data_list_get" and "snap_file_list_get" (pages of 500).
//
// All state lives on the main queue: the background queue only lists the cache folder, and the SDK's events
// are re-posted to the main queue, where only the running transfer's id counts. The folder is listed once a
// chain run (from a start to its rest or pause); finished transfers add their names.

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIButton.h"
#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"
#include "timeline/SAPicPlayBackModel.h"
#include "timeline/SARTVideoCalendarView.h"

class SCPlayBackPicViewController : public SABaseViewController,
                                    public UICollectionViewDataSource,
                                    public UICollectionViewDelegateFlowLayout,
                                    public DownFileDelegate,
                                    public VideoCalenderViewDelegate {
public:
    using Ptr = std::shared_ptr<SCPlayBackPicViewController>;
    using Pictures = std::vector<SAPicPlayBackModel_Result_Imge::Ptr>;
    static constexpr int kPageSize = 500;
    static constexpr int kEmptyPageRetries = 3;
    static constexpr int64_t kTransferTicks = 10;
    static constexpr NSTimeInterval kNextAfterFinish = 0.5, kReloadAfterScroll = 1.0;

    ~SCPlayBackPicViewController() override;

    // Set by the opener before the page loads. The connect info holds the device's password: it stays in memory.
    const std::shared_ptr<SAChannelModel>& deviceModel() const { return _deviceModel; }
    void setDeviceModel(std::shared_ptr<SAChannelModel> model) { _deviceModel = std::move(model); }
    const std::string& connectJsonString() const { return _connectJsonString; }
    void setConnectJsonString(const std::string& text) { _connectJsonString = text; }
    int nlocalChannel() const { return _nlocalChannel; }
    void setNlocalChannel(int channel) { _nlocalChannel = channel; }
    const std::string& picDateStr() const { return _picDateStr; }
    void setPicDateStr(const std::string& day) { _picDateStr = day; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void back() override;

    // The steps of the design, public for the tests that drive them.
    void gotoPicList();
    void getPlayBackPicListWithDate(const std::optional<NSDate>& date, int index, bool showLoading);
    void datePickerBtnClick(const std::string& day, bool showLoading);
    void shwoAccuratePlaybackDate();
    void showCalendarView();
    void downloadPic();
    void openTimerToDownload() { downloadPic(); }
    void stopDownload();
    void beginReloadPic();
    // N characters, "1" for each day 1..N of picDateStr's month that the texts name by their last two characters.
    std::string getDates(const std::vector<std::string>& days) const;
    static int totaldaysInThisMonth(const NSDate& date);

    // Record calendar.
    void calenderViewSelectCalendarDate(const NSDate& date) override;
    void calenderViewChangeCalendarMonth(const NSDate& date) override;
    // Player SDK, on its thread.
    void downFilePlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) override;

    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    UICollectionReusableView::Ptr viewForSupplementaryElementOfKind(UICollectionView& collectionView, const std::string& kind,
                                                                    const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) override;

    // State, for the tests.
    const std::shared_ptr<Pictures>& playBackPicModelArray() const { return _pictures; }
    const std::vector<std::string>& picDateList() const { return _picDateList; }
    const NSDictionary& getAlarmImageListDict() const { return _getAlarmImageListDict; }
    const std::optional<NSDate>& selectDate() const { return _selectDate; }
    NSInteger downloadIndex() const { return _downloadIndex; }
    // Where the next chain run starts (the design's list replies and scroll re-targeting set it).
    void setDownloadIndex(NSInteger index) { _downloadIndex = std::max<NSInteger>(0, index); }
    // A chain run is listing the cache folder.
    bool isListing() const { return _listing; }
    bool isDownLoad() const { return _isDownLoad; }
    bool isReloading() const { return _isReloading; }
    bool hasChangeDate() const { return _hasChangeDate; }
    bool hasBack() const { return _hasBack; }
    int playid() const { return _playid; }
    const std::string& picPath() const { return _picPath; }
    CGSize cellSize() const { return _cellSize; }
    const UILabel::Ptr& titleDateLable() const { return _titleDateLable; }
    const std::shared_ptr<SARTVideoCalendarView>& calendarView();
    const UICollectionView::Ptr& collectionViewPic();
    const UIView::Ptr& noPicDataView();
    const UIButton::Ptr& backToVideoButton() const { return _backButton; }
    // Day queries sent, and transfers started, since the page loaded.
    int dayQueries() const { return _dayQueries; }
    int transfersStarted() const { return _transfersStarted; }

private:
    using Names = std::shared_ptr<const std::set<std::string>>;
    void setTitleDate(const std::string& day);
    void handleReply(const SAPicPlayBackModel::Ptr& model, int page, int generation);
    void dayQueryFailed(bool showText);
    void downloadStep();
    void finishTransfer(int playerId, int state);
    void endRun();
    void refetch(NSInteger index);
    std::string cacheNameAt(NSInteger index) const;

    std::shared_ptr<SAChannelModel> _deviceModel;
    std::string _connectJsonString, _picDateStr;
    int _nlocalChannel = 0;
    std::optional<NSDate> _selectDate;
    std::vector<std::string> _picDateList;
    NSDictionary _getAlarmImageListDict;
    std::shared_ptr<Pictures> _pictures = std::make_shared<Pictures>();
    NSInteger _downloadIndex = 0;
    bool _isDownLoad = false, _isReloading = false, _hasChangeDate = false, _hasBack = false;
    std::string _picPath, _picName;
    int _playid = -1;
    CGSize _cellSize{};
    UILabel::Ptr _titleDateLable;
    std::shared_ptr<SARTVideoCalendarView> _calendarView;
    UICollectionView::Ptr _collectionViewPic;
    UIView::Ptr _noPicDataView;
    UIButton::Ptr _backButton;
    // A day query's replies carry its generation; one of an older query is dropped.
    int _dayGeneration = 0, _monthGeneration = 0, _emptyRetries = 0;
    Names _runNames;
    bool _listing = false;
    NSRunLoop::TaskID _nextTask = 0, _reloadTask = 0;
    int _dayQueries = 0, _transfersStarted = 0;
};
