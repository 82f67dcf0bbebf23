#pragma once
// The local album's video player page: the video in a 1980:1080 preview with its control bar, and a
// share/delete bar below. In landscape the preview fills the screen, the bars of the page hide, and a back
// button and a lock over the video appear; while locked, the back button and the control bar take no
// touches. The page frees the application delegate's orientation lock on appearing and on leaving, so a
// lock another page left does not hold it in landscape. Deletion goes through the opener's block; when the
// file is still on the disk afterwards the page stays with a failure text instead of reporting success.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"
#include "media/SAFileMediaModel.h"
#include "media/SAFilePreviewBottomView.h"
#include "media/SAFileVideoPreviewHandleView.h"
#include "media/SAVideoPlayerView.h"
#include "shell/SABaseViewController.h"

class UIPanGestureRecognizer;

class SAFileVideoPlayerViewController : public SABaseViewController,
                                        public SAVideoPlayerViewDelegate {
public:
    using Ptr = std::shared_ptr<SAFileVideoPlayerViewController>;
    // Removes the file and its entry (the day list's).
    using PreviewBlock = std::function<void(const SAFileMediaModel::Ptr& model)>;

    ~SAFileVideoPlayerViewController() override;

    // Set by the opener before the push. Only the model's local path is read.
    const SAFileMediaModel::Ptr& fileMediaModel() const { return _fileMediaModel; }
    void setFileMediaModel(SAFileMediaModel::Ptr model) { _fileMediaModel = std::move(model); }
    bool isFromList() const { return _isFromList; }
    void setIsFromList(bool isFromList) { _isFromList = isFromList; }
    const PreviewBlock& fileVideoPreviewBlock() const { return _fileVideoPreviewBlock; }
    void setFileVideoPreviewBlock(PreviewBlock block) { _fileVideoPreviewBlock = std::move(block); }
    NSInteger selectChannel() const { return _selectChannel; }
    void setSelectChannel(NSInteger channel) { _selectChannel = channel; }

    // Made on first access.
    const UIView::Ptr& previewView();
    const SAFileVideoPreviewHandleView::Ptr& boxView();
    const UIButton::Ptr& landBackBtn();
    const SAVideoPlayerView::Ptr& playerView() const { return _playerView; }
    const UIButton::Ptr& lockBtn() const { return _lockBtn; }
    const UIButton::Ptr& replayBtn() const { return _replayBtn; }
    const SAFilePreviewBottomView::Ptr& bottomView() const { return _bottomView; }
    double totalTime() const { return _totalTime; }
    float reBackVoice() const { return _reBackVoice; }
    double lastPanY() const { return _lastPanY; }
    bool isLock() const { return _isLock; }
    bool isLand() const { return _isLand; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setup();
    void addObserve();
    void back() override;
    void shareAction();
    void deleteAction();
    void clickLockBtn(const UIButton::Ptr& button);
    void clickReplay();
    void sliderValueDidChanged(float value);
    void landscapeButtonDidClick();
    void standButtonDidClick();
    // 1 portrait, 3 landscape.
    void setDeviceOrientation(NSInteger orientation);
    bool shouldAutorotate() const override { return !_isLock; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) override;
    void enterForeground();
    void enterBackGround() {}

    // The volume pan: one event's vertical translation.
    void panVolume(CGFloat translationY);

    void playerViewDidPlayEnd(SAVideoPlayerView& playerView) override;
    void playerViewDidPlay(SAVideoPlayerView& playerView) override;
    void playerView(SAVideoPlayerView& playerView, double playTime, double totalTime) override;
    void playerViewDidFail(SAVideoPlayerView& playerView) override;

private:
    void clickPreviewHandle(NSInteger kind, bool selected);
    void askToDelete();
    void layoutForLandscape(bool landscape);
    void setControlsTakeTouches(bool take);

    SAFileMediaModel::Ptr _fileMediaModel;
    bool _isFromList = false;
    PreviewBlock _fileVideoPreviewBlock;
    NSInteger _selectChannel = 0;
    UIView::Ptr _previewView;
    SAVideoPlayerView::Ptr _playerView;
    SAFileVideoPreviewHandleView::Ptr _boxView;
    UIButton::Ptr _landBackBtn, _lockBtn, _replayBtn;
    SAFilePreviewBottomView::Ptr _bottomView;
    double _totalTime = 0;
    float _reBackVoice = 0;
    double _lastPanY = 0;
    bool _isLock = false;
    bool _isLand = false;
};
