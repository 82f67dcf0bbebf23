#pragma once
// The frame both cloud drawing pages stand on (motion rectangles, perimeter areas and lines): a landscape page
// over one cloud channel's live video on player window 1, the last scene picture blurred behind it, a canvas
// over the video, a strip of numbered buttons in the lower right corner, a back and a save button.
//
// How a page plugs in:
// - makeBackView: the canvas (the rectangle page's pass-through canvas, the perimeter page's plain view);
//   addViewsBelowCanvas / addViewsAboveCanvas: its own views in the layer order it needs; stripHiddenAtStart.
// - loadShapes: runs once, at the first playing event; the page loads its shapes and fills sectionArray.
// - videoEvent: a state the page handles its own way (answer true); everything else takes the shared table.
// - the strip: numberOfItemsInSection, cellForItemAtIndexPath, the item sizes, insets and line spacing and
//   didSelectItemAtIndexPath are the page's (the frame registers, places, and answers the spacing between items
//   and the header and footer sizes); stripWidth gives countCollectionViewFrame the width.
// - hasShapes / hasLoadedShapes / hasChanges / sendShapes: goBack asks "device_save_changed" when hasChanges and
//   sends on "sure"; saveAreaMethod toasts "not_set" when there is nothing at all. The perimeter page runs its
//   checks around these by overriding goBack, backTapped and saveAreaMethod.
// - sendSaveAndLeave: sends one command and leaves at once; the reply (which may come after the page has left)
//   refreshes the opener on 1000, or puts the loaded value back into the shared dictionary, refreshes the
//   opener and shows the code's text.
// - makeAreaFinish, openDrawArea, showOpenButton: the page's own.
//
// Only window 1's video events are taken. Whatever way the page is removed (popBack, sign-out, a stack
// replaced) window 1 is disconnected and the orientation unlocked. Main thread only; the player's events and
// the requests' replies are re-posted to the main queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSNotification.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/devicelink/SAVideoView.h"
#include "shell/BasicViewController.h"

class SADrawConfigViewModel;

class SADrawPageViewC : public BasicViewController,
                        public ConnectDelegate,
                        public SAReloadVideoResponder,
                        public UICollectionViewDataSource,
                        public UICollectionViewDelegateFlowLayout {
public:
    using Ptr = std::shared_ptr<SADrawPageViewC>;
    static constexpr int kLocalChannel = 1;
    static constexpr int kStreamId = 1;
    static constexpr CGFloat kBlurRadius = 5;
    static constexpr NSTimeInterval kPopDelay = 0.2;
    // The strip's section identifiers: the cell class names.
    static constexpr const char* kManage = "SADrawAreaManageCell";
    static constexpr const char* kAdd = "SADrawAreaAddCell";
    static constexpr const char* kLess = "SADrawAreaLessCell";

    ~SADrawPageViewC() override;

    // ---- Geometry (set when the views are built) ----
    // L: the screen's longer side; S: its shorter side; B: the status bar's height when the views were built.
    CGFloat screenLong() const { return _L; }
    CGFloat screenShort() const { return _S; }
    CGFloat statusBar() const { return _B; }
    // The row's "channelId" (text or number) as the device's channel number.
    long long remoteChannel() const;
    // (5 + B, 44, L - (B + 68), S - 105) in page coordinates.
    CGRect canvasFrame() const;

    // ---- State ----
    bool autoLand() const { return _autoLand; }
    void setAutoLand(bool value) { _autoLand = value; }
    bool isFirstConnectSuccess() const { return _isFirstConnectSuccess; }
    void setIsFirstConnectSuccess(bool value) { _isFirstConnectSuccess = value; }
    // Removed from the stack (popBack or any other way): video events are dropped from then on.
    bool isLeft() const { return _isLeft; }

    // ---- Views ----
    const SAVideoView::Ptr& previewView() const { return _previewView; }
    const UIImageView::Ptr& effectImageView() const { return _effectImageView; }
    const UIView::Ptr& backView() const { return _backView; }
    // The blurred picture set by afterSetImage (nil before).
    const UIImage::Ptr& blurredImage() const { return _blurredImage; }
    const UICollectionView::Ptr& mainCollectionView();
    std::vector<std::string>& sectionArray() { return _sectionArray; }
    const UILabel::Ptr& deviceNameLabel() const { return _deviceNameLabel; }
    const UIButton::Ptr& saveButton() const { return _saveButton; }
    std::shared_ptr<UIButton> backBtn() const { return _backBtn.lock(); }
    // Made on first use with init.
    const std::shared_ptr<SADrawConfigViewModel>& drawConfigViewModel();

    // ---- Lifecycle ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Removal (parent nil): window 1 disconnected, portrait asked, the lock released, once.
    void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) override;
    bool shouldAutorotate() const override { return _autoLand; }
    // Portrait, landscape-left, landscape-right (26).
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override;

    // ---- Layout ----
    void setupUI();
    void addNavConfig();
    // 0 portrait, anything else landscape (the geometry request from system 16 on, the device before).
    void setControllerOrientation(int orientation);

    // ---- Background ----
    void getStreamSnapshotRequest();
    void afterSetImage();
    void creatBlurBackgound(const UIImage::Ptr& image, const UIImageView::Ptr& view, CGFloat blurRadius);

    // ---- Video ----
    void getMts();
    void reloadVideo() override;
    void VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) override;
    // The shared table, on the main queue.
    void handleVideoEvent(int state, const NSDictionary& msg);
    void connectResultTip(const std::string& text, bool retry);
    void enterForeground(const NSNotification& notification);

    // ---- Strip ----
    // 36 high at (L - width - 20, S - 56), then reloaded.
    void countCollectionViewFrame();
    NSInteger numberOfSectionsInCollectionView(UICollectionView&) override;
    // No gap between items of a row and no section header or footer on either page.
    CGFloat minimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override;
    CGSize referenceSizeForHeaderInSection(UICollectionView&, UICollectionViewLayout&, NSInteger) override;
    CGSize referenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout&, NSInteger) override;
    bool sectionsContain(const std::string& identifier) const;

    // ---- Leaving ----
    virtual void saveAreaMethod();
    virtual void goBack();
    // What the back button runs (goBack unless a page checks first).
    virtual void backTapped() { goBack(); }
    // The "device_save_changed" question: cancel leaves, confirm runs onSure.
    void askToSave(const std::string& cancelKey, std::function<void()> onSure);
    // Snapshot while playing, disconnect window 1, portrait and unlocked, then the pop (0.2 s later).
    void popBack();
    // Sends, then leaves at once. key: the member of the shared dictionary the command replaces; loaded: its
    // value as loaded, put back when the device does not take the new one.
    using SendCall = std::function<void(const NSDictionary& parame, SARequestSuccess, SARequestFail)>;
    void sendSaveAndLeave(SendCall send, const NSDictionary& parame, std::shared_ptr<NSDictionary> shared,
                          const std::string& key, PlistValue loaded);

    // The text shown for a refused or failed save (tests read it).
    static std::string saveFailureText(const PlistValue& code);

protected:
    SADrawPageViewC() = default;

    // ---- Hooks ----
    virtual UIView::Ptr makeBackView();
    virtual void addViewsBelowCanvas() {}
    virtual void addViewsAboveCanvas() {}
    virtual bool stripHiddenAtStart() const { return true; }
    virtual void loadShapes() = 0;
    // true: handled; false: the shared table handles it.
    virtual bool videoEvent(int /*state*/, const NSDictionary& /*msg*/) { return false; }
    virtual CGFloat stripWidth() const = 0;
    // Register the strip's cells (the frame registers the three it shares).
    virtual void registerCells(UICollectionView& strip);
    virtual bool hasShapes() const = 0;
    virtual bool hasLoadedShapes() const = 0;
    virtual bool hasChanges() = 0;
    virtual void sendShapes() = 0;
    virtual void makeAreaFinish() {}
    virtual void openDrawArea() {}
    virtual void showOpenButton() {}
    // Is this page the one on view for the foreground reconnect.
    virtual bool isVisiblePage() const;

    // This page as T (a base or the page's own class), held weakly.
    template <class T> std::weak_ptr<T> weakAs() { return std::static_pointer_cast<T>(self<SADrawPageViewC>()); }

    UIView::Ptr pageView();

private:
    void connectResponse(const PlistValue& reply);
    void playing();
    void lockLandscape();
    // Disconnect and unlock; once per visit.
    void leaveWindow();

    CGFloat _L = 0, _S = 0, _B = 0;
    bool _autoLand = false;
    bool _isFirstConnectSuccess = false;
    bool _isLeft = false;
    bool _windowReleased = false;
    uint64_t _connectRound = 0;
    SAVideoView::Ptr _previewView;
    UIImageView::Ptr _effectImageView;
    UIView::Ptr _backView;
    UIImage::Ptr _blurredImage;
    UICollectionView::Ptr _mainCollectionView;
    std::vector<std::string> _sectionArray;
    UILabel::Ptr _deviceNameLabel;
    UIButton::Ptr _saveButton;
    std::weak_ptr<UIButton> _backBtn;
    std::shared_ptr<SADrawConfigViewModel> _drawConfigViewModel;
    std::shared_ptr<NSObject> _foregroundObserver;
};
