#pragma once
// One video window: the view the player SDK draws one channel into, and what the user sees of that
// connection while no picture plays — the loading indicator with a connecting or buffering text, a
// status text with a retry icon after a failure, the channel's last picture behind the indicator, a
// connection-type badge for developers and a button that explains the last error code. It also keeps
// the state the pages hold about the connection and the channel's abilities.
//
// The pages that receive the SDK's video events drive the window; the window itself never calls the
// SDK. Main thread only, changeStatusLabel excepted.

#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"

class SAChannelModel;

// What a tap on the status text or the error-code button sends the page on top, where the page answers
// it: pages take these on beside their controller class.
class SAResetConnectPlayBackVideoResponder {
public:
    virtual ~SAResetConnectPlayBackVideoResponder() = default;
    virtual void resetConnectPlayBackVideo() = 0;
};
class SAReloadVideoResponder {
public:
    virtual ~SAReloadVideoResponder() = default;
    virtual void reloadVideo() = 0;
};
class SALandClickQuestionMarkResponder {
public:
    virtual ~SALandClickQuestionMarkResponder() = default;
    virtual void landClickQuestionMark() = 0;
};

class SAVideoView : public UIView {
public:
    using Ptr = std::shared_ptr<SAVideoView>;
    using UIView::init;

    // Builds the views: window count 1, error code 0, status 1, talk modes 3, gain 1.
    void initWithFrame(CGRect frame) override;
    // Places the status text, the retry icon, the zoom container and, while not zoomed, the render view,
    // and the error-code button for the new frame.
    void setFrame(CGRect frame) override;
    // After a rotation or a split change: the loading text, or the status text and its icon, for the count.
    void changeScreenReminderViewChangeFrame(int windowNumber);

    // ---- Views ----

    const UILabel::Ptr& statusLabel() const { return _statusLabel; }
    const UIImageView::Ptr& retryImageView() const { return _retryImageView; }
    // The zoom container; pages raise its maximum zoom while a picture plays and become its delegate.
    const UIScrollView::Ptr& videoBackView() const { return _videoBackView; }
    // The render view handed to the SDK; the loading indicator lives in it.
    const UIView::Ptr& videoView() const { return _videoView; }
    const UIImageView::Ptr& sceneImageV() const { return _sceneImageV; }
    const UILabel::Ptr& connectTypeLabel() const { return _connectTypeLabel; }
    const UIButton::Ptr& errorTipButton() const { return _errorTipButton; }

    // ---- Loading indicator ----

    // The loading indicator with "connecting_tip" below 30, "buffering_tip" from 30 on; neither argument
    // is kept and the text is not shown.
    void setLoadingNumberValue(int value, const std::string& withPreString);
    // A new loading indicator with the text, the status text and its icon hidden. Off the main thread
    // the work is posted to the main queue.
    void changeStatusLabel(const std::string& text);
    // The current indicator laid out again for the window count with "connecting_tip".
    void setConnectInfoTVSizeWindowNumber(int windowNumber);
    void connectInfoProgressWindowNumber(int windowNumber, const std::string& withInfo);
    void areaStopTimerAndProgress();
    bool existLSProgressHUDOnView() const;
    // The connection timer is not kept: these do nothing, for the pages that call them.
    void stopConnectTimer() {}
    void creatConnectTimer() {}
    void startConnectTimer() {}
    void deleteConnectTimer() {}

    // ---- Status texts ----

    // A failure text with the retry icon; the error-code button too while the live page is on top in
    // its single-window layout.
    void showSingleLabel(const std::string& text);
    // Status 1, then showSingleLabel.
    void secondShowConnectERR(const std::string& text);
    // A text without retry icon or error-code button.
    void showOnlyLabel(const std::string& text);
    // The playback pages' form: showOnlyLabel, the text taking taps only when isClick.
    void otherBackShowSingleLabel(const std::string& text, bool withIsClick);
    void hiddenErrorTipButton();

    // ---- Scene picture and badge ----

    // The channel's last picture behind a clear indicator, else none and a black one.
    void showSceneImage();
    void hiddenSceneImage();
    // The connection mode, only while the developer option "Show_ConnectType" is on.
    void showConnectTypeLabel(const std::string& text);
    void changeConnectTypeFrame();

    // ---- User actions ----

    // A tap on the status text: the retry of the page on top.
    void resetConnect();
    // Opens the explanation of the error code on the live page.
    void errorTipButtonClick(const UIButton::Ptr& sender);

    // A swipe on the window changes nothing.
    void handleSwipeFrom(UIGestureRecognizer&) {}

    // Whether the whole text reads as one integer.
    static bool MatchLetter(const std::string& text);

    // ---- State the pages keep ----

    const std::shared_ptr<SAChannelModel>& channelModel() const { return _channelModel; }
    void setChannelModel(std::shared_ptr<SAChannelModel> model) { _channelModel = std::move(model); }
    int nLocalChannelNumber() const { return _nLocalChannelNumber; }
    void setNLocalChannelNumber(int number) { _nLocalChannelNumber = number; }
    // 1, 4, 9 or 16: the split the window is shown in; chooses fonts and gaps.
    int currentWindowNumber() const { return _currentWindowNumber; }
    void setCurrentWindowNumber(int number) { _currentWindowNumber = number; }
    // 0 idle, 1 stopped with a text, 2 connecting, 3 playing, 5 playback ended or failed. A playing window's
    // picture says so to a screen reader ("video_window_playing").
    int videoStatus() const { return _videoStatus; }
    void setVideoStatus(int status);
    // A usable connect entry came: zoom 1, the last connection's flags cleared, the channel connecting (2).
    void beginConnecting();
    int isShowVideoView() const { return _isShowVideoView; }
    void setIsShowVideoView(int value) { _isShowVideoView = value; }
    int loadingNumber() const { return _loadingNumber; }
    void setLoadingNumber(int value) { _loadingNumber = value; }
    // 0 none, 10000 + a device-service code, else the player SDK's failure code.
    int connectErrorCode() const { return _connectErrorCode; }
    void setConnectErrorCode(int code) { _connectErrorCode = code; }
    // "HD" or "SD"; empty counts as "SD".
    const std::string& streamBtnType() const { return _streamBtnType; }
    void setStreamBtnType(std::string type) { _streamBtnType = std::move(type); }

    bool isAudioing() const { return _isAudioing; }
    void setIsAudioing(bool value) { _isAudioing = value; }
    bool isTalking() const { return _isTalking; }
    void setIsTalking(bool value) { _isTalking = value; }
    bool isRecordingVideo() const { return _isRecordingVideo; }
    void setIsRecordingVideo(bool value) { _isRecordingVideo = value; }
    bool isVideoPause() const { return _isVideoPause; }
    void setIsVideoPause(bool value) { _isVideoPause = value; }
    bool isOpenEncrypt() const { return _isOpenEncrypt; }
    void setIsOpenEncrypt(bool value) { _isOpenEncrypt = value; }
    bool isChangeStream() const { return _isChangeStream; }
    void setIsChangeStream(bool value) { _isChangeStream = value; }
    bool isChangingSteam() const { return _isChangingSteam; }
    void setIsChangingSteam(bool value) { _isChangingSteam = value; }

    // Talk modes of the device: 1 both, 2 one-way, 3 two-way.
    NSInteger supportChatType() const { return _supportChatType; }
    void setSupportChatType(NSInteger type) { _supportChatType = type; }
    bool isSupportTalk() const { return _isSupportTalk; }
    void setIsSupportTalk(bool value) { _isSupportTalk = value; }
    bool isSupportCloudPZT() const { return _isSupportCloudPZT; }
    void setIsSupportCloudPZT(bool value) { _isSupportCloudPZT = value; }
    bool isSupportPTZSet() const { return _isSupportPTZSet; }
    void setIsSupportPTZSet(bool value) { _isSupportPTZSet = value; }
    bool isSupportLocalBack() const { return _isSupportLocalBack; }
    void setIsSupportLocalBack(bool value) { _isSupportLocalBack = value; }
    bool isSupportCloudBack() const { return _isSupportCloudBack; }
    void setIsSupportCloudBack(bool value) { _isSupportCloudBack = value; }
    bool isOpenCloud() const { return _isOpenCloud; }
    void setIsOpenCloud(bool value) { _isOpenCloud = value; }
    bool isU3CE() const { return _isU3CE; }
    void setIsU3CE(bool value) { _isU3CE = value; }
    float agcMutiple() const { return _agcMutiple; }
    void setAgcMutiple(float value) { _agcMutiple = value; }

    bool connectChannel() const { return _connectChannel; }
    void setConnectChannel(bool value) { _connectChannel = value; }
    bool getBasicSuccess() const { return _getBasicSuccess; }
    void setGetBasicSuccess(bool value) { _getBasicSuccess = value; }
    bool isStreamMediaBack() const { return _isStreamMediaBack; }
    void setIsStreamMediaBack(bool value) { _isStreamMediaBack = value; }
    bool isReqTextChatBack() const { return _isReqTextChatBack; }
    void setIsReqTextChatBack(bool value) { _isReqTextChatBack = value; }
    bool isModifyPassWord() const { return _isModifyPassWord; }
    void setIsModifyPassWord(bool value) { _isModifyPassWord = value; }
    bool isFountionCloudTip() const { return _isFountionCloudTip; }
    void setIsFountionCloudTip(bool value) { _isFountionCloudTip = value; }

    // The gap between retry icon and text for a window count (others count as 1); the text's font size
    // is the loading indicator's (LSProgressHUD::fontSizeForWindowNumber).
    static CGFloat retryGapForWindowNumber(int windowNumber);

private:
    // The status text centred in the window with the text, the retry icon shown or hidden.
    void showStatusText(const std::string& text, bool withRetryIcon);
    void placeRetryIcon(int windowNumber);

    UILabel::Ptr _statusLabel;
    UIImageView::Ptr _retryImageView;
    UIScrollView::Ptr _videoBackView;
    UIView::Ptr _videoView;
    UIImageView::Ptr _sceneImageV;
    UILabel::Ptr _connectTypeLabel;
    UIButton::Ptr _errorTipButton;

    std::shared_ptr<SAChannelModel> _channelModel;
    int _nLocalChannelNumber = 0;
    int _currentWindowNumber = 1;
    int _videoStatus = 1;
    int _isShowVideoView = 0;
    int _loadingNumber = 0;
    int _connectErrorCode = 0;
    std::string _streamBtnType;
    bool _isAudioing = false;
    bool _isTalking = false;
    bool _isRecordingVideo = false;
    bool _isVideoPause = false;
    bool _isOpenEncrypt = false;
    bool _isChangeStream = false;
    bool _isChangingSteam = false;
    NSInteger _supportChatType = 3;
    bool _isSupportTalk = false;
    bool _isSupportCloudPZT = false;
    bool _isSupportPTZSet = false;
    bool _isSupportLocalBack = false;
    bool _isSupportCloudBack = false;
    bool _isOpenCloud = false;
    bool _isU3CE = false;
    float _agcMutiple = 1;
    bool _connectChannel = false;
    bool _getBasicSuccess = false;
    bool _isStreamMediaBack = false;
    bool _isReqTextChatBack = false;
    bool _isModifyPassWord = false;
    bool _isFountionCloudTip = false;
};
