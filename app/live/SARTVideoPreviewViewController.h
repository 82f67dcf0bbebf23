#pragma once
// The live page of one channel or of a 4, 9 or 16-window split of a recorder's channels. The windows belong to
// the process-wide window manager (SAAllConnectViewController), whose two pagers the page places at its top
// and whose callbacks it receives; the page owns everything around the video: title, panels, control row,
// bottom area with the service menu and the recording strip, banner, prompts, and the windows' states from
// the player SDK's events. Leaving for good is back(). Main thread only; the SDK's callbacks hop to it.
//
// Its parts: SARTVideoPreviewViewController.cpp (opening, lifecycle and layout), +Events.cpp (video events
// and connection states), +Windows.cpp (titles, pages and leaving), +Talk.cpp (listening and talk), +Record.cpp
// (snapshots, recordings and their result pop-ups).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScrollView.h"
#include "common/alerts/SAAlertView.h"
#include "home/SAChannelModel.h"
#include "home/SADeviceModel.h"
#include "live/SAAllConnectViewController.h"
#include "live/SALandPageView.h"
#include "live/SALandTitleView.h"
#include "live/SALivePTZPanels.h"
#include "live/SARTVideoLanLeftView.h"
#include "live/SACaptureResultView.h"
#include "live/SARTRecordVideoTimerView.h"
#include "live/SARTVideoLanRightView.h"
#include "live/SARTVideoPreviewControlView.h"
#include "live/SARTVideoPreviewHsitoryView.h"
#include "live/SARTVideoPreviewLanPanelView.h"
#include "live/SARTVideoPreviewMenuView.h"
#include "live/SARTVideoPreviewPanelView.h"
#include "live/SATalkView.h"
#include "live/SAScreenChangeView.h"
#include "live/SATitleView.h"
#include "playback/SAVideoRecordFileModel.h"
#include "timeline/SARTVideoCalendarView.h"
#include "shell/SABaseViewController.h"

class SAVideoADView;
class SAAddChannelBackView;

class SARTVideoPreviewViewController : public SABaseViewController,
                                       public RTVideoPreviewPanelDelegate,
                                       public RTVideoPreviewControlDelegate,
                                       public VideoPreviewHistoryDelegate,
                                       public VideoCalenderViewDelegate,
                                       public ConnectDelegate,
                                       public OperationVideoDelegate,
                                       public VideoLanLeftViewDelegate,
                                       public VideoLanRightViewDelegate,
                                       public RTVideoPreviewLanPanelDelegate,
                                       public ChangeSingleWindowDelgate,
                                       public UIScrollViewDelegate,
                                       public NimbravaSendDataDelegate,
                                       public SALivePTZPanelsDelegate,
                                       public ChatEventDelegate,
                                       public TalkViewDelegate {
public:
    using Ptr = std::shared_ptr<SARTVideoPreviewViewController>;
    ~SARTVideoPreviewViewController() override;

    // ---- Entry fields, set by the opener before the push ----
    SAChannelModel::Ptr channelModel;  // afterwards the selected window's channel
    std::vector<SAChannelModel::Ptr> channelModelArray;
    // 0 one channel alone; 1 a recorder's channels in a split; 2 one recorder channel alone, the others by swiping.
    int64_t firstConnectType = 0;
    // 1-based: the selected window is the manager's videosArray[selectLocalChannel - 1].
    int32_t selectLocalChannel = 1;

    // ---- Page state ----
    SAAllConnectViewController::Ptr allConnectViewCManager;
    std::string selectDeviceDetail;
    bool isFirstSharedChangeTitle = false;
    bool isFirstDidLoad = false;
    bool hasShowNetTip = false;
    bool isCloseMobileNetAert = false;
    SAAlertView::Ptr netAlertView, alertView, activeView;
    bool isShowPanel = false;
    bool isGuide = false;
    bool isLand = false;
    bool isLandWhenToOtherView = false;
    bool isLandEnterForeground = false;
    int32_t chatID = 0;
    UIView::Ptr doubleTipView;
    std::string recordVideoPath;
    int64_t stopRecordType = 0;
    int32_t ptzNumber = 0;
    int32_t currentDirection = 0;
    bool isOpenPrivacy = false, isSpilt4 = false, isSupportCover = false;
    UIView::Ptr privacyView;
    UIButton::Ptr privacyBtn;
    std::string oneNewPwd;
    SAChannelModel::Ptr currentOneModel;
    bool isCheckingPwd = false;
    std::map<std::string, std::string> nimbravaOneDeviceInfoDict;
    std::optional<NSDate> playBackDate;
    std::string timeBitmap;
    SARTVideoPreviewHsitoryView::Ptr historyView;
    UIView::Ptr cloudTipView;

    // ---- Views of the layout ----
    SATitleView::Ptr titleView;
    SARTVideoPreviewControlView::Ptr controlBox;
    UIScrollView::Ptr bottomview;
    SARTVideoPreviewMenuView::Ptr menuBox;
    std::shared_ptr<SAVideoADView> demoVideoAdView, videoAdView;
    UIView::Ptr seebackBtnView;
    SARTVideoPreviewLanPanelView::Ptr panelLanView;
    SARTVideoLanLeftView::Ptr lanLeftView;
    SARTVideoLanRightView::Ptr lanRightView;
    SALandTitleView::Ptr landTitleView;
    SALandPageView::Ptr landPageView;
    // Made on first use.
    const UIButton::Ptr& shareBtn();
    const UIButton::Ptr& setBtn();
    const UIButton::Ptr& seebackBtn();
    const SARTVideoPreviewPanelView::Ptr& panelView();
    std::vector<SAVideoRecordFileModel::Ptr>& dataSource() { return _dataSource; }
    const UIImageView::Ptr& coverImageView();
    bool autoLand() const { return _autoLand; }

    // ---- Opening, lifecycle and layout ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The bottom area follows the page's height once the container has placed the page.
    void viewDidLayoutSubviews() override { resetBottomViewFrame(); }
    void setNavi();
    void setUI();
    void initVideoView();
    void connectVideoViewSingOrMore();
    void addObserve();
    void resetBottomViewFrame();
    void chenNetworkState();
    void playVideoActionWithState(bool pause);
    void enterBackGround();
    void enterForeground();
    void landscapeButtonDidClick();
    // The window at selectLocalChannel, or nil when that lies outside the windows.
    SAVideoView::Ptr selectedWindow() const;

    // ---- Video events and connection states ----
    void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) override;
    void nimbravaSendDataCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;
    void changeCurrentVideoStatus(int status, const std::string& withErrorString, const SAVideoView::Ptr& withVideoView);
    void releaseRecordAndAudioNlocalChannel(int window, bool openTalk);
    void resetConnectMethod();
    void deviceWaittingToActive();
    void getDeviceTypeVideoView(const SAVideoView::Ptr& window);
    void resolutionSecondInfoDic(const PlistValue& info, const SAVideoView::Ptr& window);
    static NSDictionary handleCallBackData(const PlistValue& reply);
    // The window showing the SDK's local channel (two windows may share one; see the .cpp) and its 1-based
    // position, or nil and 0.
    std::pair<SAVideoView::Ptr, int> windowOfLocalChannel(int channel) const;

    // ---- Titles, pages and leaving ----
    void changeNavTitleContentChannel(int channel, int withCurrentWindowNumber) override;
    void moveChangeSelectChannel(int channel) override;
    void standOperationShowOrHidden() override;
    void switchToWindowSingle(bool single) override;
    void changeVideoTitleString(const std::string& title) override;
    void deleteVideoViewCallBackVideoView(const SAVideoView::Ptr& window) override;
    void showTitlePage(const std::string& page) override;
    void slideAndChangeReleaseRecordAndAudioNlocalChannel(int window) override;
    void changeTitleString(const std::string& text);
    void changePage();
    void back() override;

    // ---- Hooks of the page's later parts (privacy cover, storage state, controls): the plain forms here ----
    void as_delayControlView(double seconds, bool show);
    void as_delayViewWithState(bool show);
    void setControllerOrientation(int orientation);

    // ---- Recording strip, its calendar and prompt (+History.cpp); the first-use guide (+Guide.cpp) ----
    SARTVideoCalendarView::Ptr calendarView;
    const SARTVideoCalendarView::Ptr& getCalendarView();  // made on first use
    void getDeviceCloudStateVideoView(const SAVideoView::Ptr& window);
    void getDeviceCloudState();
    // page from 1; pages of kRecordPageSize records follow one another up to kMaxRecordPages.
    void getVideoRecordListWithDate(const NSDate& date, int page);
    void getDeviceStorageRequest(const SAVideoView::Ptr& window, const NSDate& date);
    void getVideoRecordMaskWithDate(const NSDate& date);
    void showCalendarView();
    void hiddenAllBottomView(const SAVideoView::Ptr& window);
    void removeGotobuy();
    void didHistoryVideoSelectIndex(NSInteger index) override;
    void switchVideoSourceCloud(bool cloud) override;
    void showSelectDateView() override;
    void calenderViewSelectCalendarDate(const NSDate& date) override;
    void calenderViewChangeCalendarMonth(const NSDate& date) override;
    void showVideoControlGuide();
    static constexpr int kRecordPageSize = SAVideoRecordFileModel::kRecordPageSize,
                         kMaxRecordPages = SAVideoRecordFileModel::kMaxRecordPages;
    // A day's records as received, clamped to the day ("yyyyMMdd"), filtered and turned to display order.
    static void arrangeRecordList(std::vector<SAVideoRecordFileModel::Ptr>& list, const std::string& day);

    // ---- Listening, talk, recording and snapshots of the selected window (+Talk.cpp, +Record.cpp) ----
    static constexpr NSTimeInterval kTalkGuard = 20;
    SATalkView::Ptr talkView;
    void listenOperationVideoView(const SAVideoView::Ptr& window, bool withisOpen);
    void setListenStatus(bool on, const SAVideoView::Ptr& withVideoView);
    void voiceButtonStatus(bool on);
    void startDoubleTalkVideoView(const SAVideoView::Ptr& window);
    void talkVideoView(const SAVideoView::Ptr& window, const PlistValue& responseObject);
    void sendSetChatVideoView(const SAVideoView::Ptr& window);
    void ChatEventCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;
    void stopDoubleTalkChannel(int channel);
    void creatTalkViewVideoView(const SAVideoView::Ptr& window);
    void removeTalkView();
    void stopTalkDelegateCallBackType(NSInteger type, int chatId) override;
    void updateChatID(int chatId) override;
    // The talk guard's end: no chat event came within kTalkGuard of a start.
    void dismissProgressHUD();
    void captureVideoView(const SAVideoView::Ptr& window);
    void recordVideoMethodOpen(bool open, const SAVideoView::Ptr& withSAVideoView);
    // A recording that a stream switch stopped (isChangeStream) starts again, in a new file, on the new stream.
    void restartRecordingAfterStreamChange(const SAVideoView::Ptr& window);
    void RecordVideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& recordInfo) override;
    void showRecordView();
    void removeTimeView();
    void otherRemoveTimeView();
    void hideCaptureViewMethod();
    // 1 look (the album on the file's tab), 2 share.
    void captureShowType(int type, bool withVideo, const UIImage::Ptr& image, const std::string& localPath);
    const SARTRecordVideoTimerView::Ptr& recordTimerView();
    const SARTScreenCaptureView::Ptr& screenCaptureView();
    const SARTLandScreenCaptureView::Ptr& landScreenCaptureView();
    // Whether a result pop-up is in a window now.
    bool isCaptureViewShown() const;
    // ---- Landscape mode, its side columns and the split chooser (+Landscape.cpp) ----
    UIView::Ptr blackBackView;
    SAScreenChangeView::Ptr changeScreenView;
    bool shouldAutorotate() const override;
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) override;
    void landOperationShowAndHidden(bool resetZoom) override;
    void landClickQuestionMark();
    void clickLeftViewIndex(int index, bool select) override;
    void clickRightViewIndex(int index, bool select) override;
    UIView::Ptr viewForZoomingInScrollView(UIScrollView& scrollView) override;
    void showChangeScreenViewVideoView(const SAVideoView::Ptr& window);

    // ---- Control actions (+Controls), privacy cover and button states (+Privacy), pan-tilt panels (+PTZ),
    // device password prompts (+Password) ----
    void clickItemWithType(NSInteger type, bool select) override;
    void clickControlItemWithType(NSInteger type, bool select) override;
    void clickLanPanelItemWithType(NSInteger type, bool select) override;
    // A talk button's tap: on closes the pan-tilt pad then starts the two-way talk; off stops it.
    void talkFromButton(const SAVideoView::Ptr& window, bool on);
    // A tap on a window that does not play: the "please wait" text, the button back off.
    bool refusedUnlessPlaying(const SAVideoView::Ptr& window, const UIButton::Ptr& button);
    void setBtnAction();
    void seeBackAction();
    void shareBtnAction();
    void switchSpilt4WithState(bool state);
    // YES when the window plays; otherwise the "please wait" text.
    bool judgeCurrentVideoConnectStatus(const SAVideoView::Ptr& window) const;
    void closeCloudHandle(const SAVideoView::Ptr& window);
    // How a weak device password is changed: 0 not at all, 1 shared, 2 first generation alone, 3 its recorder,
    // 4 second-generation camera, 5 its recorder.
    NSInteger eventType(const SAChannelModel::Ptr& model) const;
    void setUpPrivacyViews();
    void configVideoPrivacyView();
    void getDevidePrivateState();
    void devicePrivateRequest(const SAChannelModel::Ptr& model);
    void privacyBtnAction();
    void setDevicePrivateRequestWithModel(const SAChannelModel::Ptr& model);
    void setContolBoxWithPrivate(bool closed);
    void getPermissionChannelModel(const SAVideoView::Ptr& window);
    void changePermisionStatusVideo(const SAVideoView::Ptr& window);
    void modifyAllButtonGrayStatus(const SAVideoView::Ptr& window);
    const SALivePTZPanels::Ptr& ptzPanels();
    std::shared_ptr<SARTVideoLanDirectionControlView> lanCloudControlView() { return ptzPanels()->lanCloudControlView(); }
    void creatVideoDirectionControlView() { ptzPanels()->creatVideoDirectionControlView(); }
    void ptzSetPushVideoView(const SAVideoView::Ptr& window) { ptzPanels()->ptzSetPushVideoView(window); }
    // The pan-tilt side of stopping a window: the open panel closed and the token given back.
    void releasePTZOfWindow(const SAVideoView::Ptr& window) {
        if (!_releasingForPTZPage) closeCloudHandle(window);
    }
    std::vector<std::shared_ptr<SAVideoView>> ptzVideoViews() override;
    int ptzSelectLocalChannel() override { return selectLocalChannel; }
    bool ptzButtonSelected() override;
    void setPtzButtonSelected(bool selected) override;
    bool ptzLandscapeButtonSelected() override;
    void setPtzLandscapeButtonSelected(bool selected) override;
    void ptzReleaseRecordTalkAndListening(int n, bool openTalk) override;
    void ptzPushViewController(const std::shared_ptr<UIViewController>& controller) override;
    void ptzScrollBottomViewToTop() override;
    static bool devicePwdIsStrong(const std::string& password);
    void pwdErrorToChangeAlert();
    void reConnectVideoWithNewPwd(const std::string& password);
    void deviceUpdataSeverPwd();
    void toChangePwdAlert(const SAChannelModel::Ptr& model);
    void toChangePwdNet(const SAChannelModel::Ptr& model, const std::string& password);
    void weakPwdChangeWithModel(const SAChannelModel::Ptr&) {}
    void showCoverImgeView(bool show);

    // ---- What a turn carries across and closes; hold-to-talk hand-over from the landscape panel (+Turn.cpp) ----
    void changeOperationButtonStatus(bool land);
    // The title's case of the free slot after the last channel (or of no channels at all).
    bool showsFreeSlot() const;
    void keepTalkModeAcrossTurn();
    void closeWhatATurnLeaves();
    void changeSingleTalkStausVideoView(const SAVideoView::Ptr& window) override;
    void lanPanelViewStopTalkChatId(int chatId) override;

    // ---- Adding channels of the account's other devices to the windows (+AddChannel.cpp) ----
    static constexpr size_t kMaxLiveWindows = 16;  // the player's window channels
    std::shared_ptr<SAAddChannelBackView> selectBackView;
    void pushDevicesListViewController() override;
    void otherGetDeviceListRequest();
    void addDeviceSourceArray(const std::vector<SADeviceModel::Ptr>& devices);
    void addChannelsToWindows(const std::vector<SADeviceModel::Ptr>& chosen);

    // Times the page's players were told to connect through connectVideoViewSingOrMore.
    int connectCount() const { return _connectCount; }

private:
    static bool isShared(const SAChannelModel::Ptr& channel) { return channel && channel->shareType == "SHARED"; }
    static bool hasAbility(const SAChannelModel::Ptr& channel, const char* ability) {
        return channel && std::find(channel->ability.begin(), channel->ability.end(), ability) != channel->ability.end();
    }
    template <class T> std::weak_ptr<T> weakAs() { return std::shared_ptr<T>(self<SARTVideoPreviewViewController>()); }
    // The shared bottom-area steps of opening and of a new selection.
    void setUpBottomArea(const SAVideoView::Ptr& window, bool forSelection);
    void emptyBottomArea(const SAChannelModel::Ptr& channel, bool fromSelection);
    void bannerAboveFooter();
    void bannerAtFooter();
    void animateMenuHeight(CGFloat height);
    void buildDoubleTipView();
    bool isTopLivePage() const;
    void showNetAlert();
    void afterLandEnterForegroundChange();

    // What a strip reply must still match to be applied (a newer request or another channel drops it).
    struct HistoryRequest {
        uint64_t generation = 0;
        std::string channel, day;
        bool cloud = true;
    };
    bool historyRequestIsCurrent(const HistoryRequest& request, bool sameDay = true) const;
    HistoryRequest currentHistoryRequest() const;
    void showHistoryList();
    void showEmptyHistory(const NSDate& date, const NSDate& stripDate, const char* image, const char* tip);
    bool hasNoWindows() const { return !allConnectViewCManager || allConnectViewCManager->deviceInfoModelArray.empty(); }
    uint64_t _historyGeneration = 0, _maskGeneration = 0;
    UIButton::Ptr _shareBtn, _setBtn, _seebackBtn;
    SARTVideoPreviewPanelView::Ptr _panelView;
    UIImageView::Ptr _coverImageView;
    std::vector<SAVideoRecordFileModel::Ptr> _dataSource;
    bool _autoLand = false;
    int _connectCount = 0;
    NSRunLoop::TaskID _foregroundTask = 0, _panelTask = 0;
    // Controls, privacy cover and pan-tilt panels.
    SALivePTZPanels::Ptr _ptzPanels;
    bool _releasingForPTZPage = false;  // the pan-tilt panels close themselves then, keeping a cloud token
    void requestControlToken(const SAVideoView::Ptr& window, bool landscape);
    void switchStream(const SAVideoView::Ptr& window, bool hd, bool fromLandscape);
    void pauseFromPanel(const SAVideoView::Ptr& window, bool pause, bool fromLandscape);
    void resetPanelsForEmptyPage();
    void layOutBannerAboveFooter(bool aboveFooter);
    // Talk and recording (+Talk.cpp, +Record.cpp).
    void cancelTalkGuard();
    void scheduleCaptureHide();
    // The pop-up of the orientation, placed for the result and added to the main window.
    SACaptureResultView::Ptr showCaptureView(bool isVideo);
    // A hold-to-talk press is down, on the talk panel or the landscape panel.
    bool isPressActive() const;
    // Both press flags cleared and the turns followed again.
    void endPress();
    std::weak_ptr<SAVideoView> _talkWindow;  // the window the page's own talk started on
    std::string _recordStartPath;  // folder and name prefix the running recording was started with
    NSRunLoop::TaskID _talkGuardTask = 0, _hideCaptureTask = 0;
    SARTRecordVideoTimerView::Ptr _recordTimerView;
    SARTScreenCaptureView::Ptr _screenCaptureView;
    SARTLandScreenCaptureView::Ptr _landScreenCaptureView;
};
