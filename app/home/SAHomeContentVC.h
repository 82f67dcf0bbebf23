#pragma once
// One tab of the home page: tab 0 lists all devices, tab 1 and above one scene's channels. The list comes
// from the device service and becomes sections (one per NVR or DVR, then one that gathers every camera),
// drawn as a grid of cards; tab 0 pre-connects its devices, every tab asks the cameras with a physical cover
// for its state, and a summary line says what was found. An empty list shows the empty state.
// A card opens live view; its buttons and a header's open the upgrade, offline-help, cloud-storage pages
// and the device menus, switch the privacy cover, delete a device, give back a share or take a channel out
// of a scene; the empty state's button starts adding devices.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSTimer.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UILabel.h"
#include "home/SADeviceEmptyView.h"
#include "home/SADeviceMoreHelper.h"
#include "home/SADeviceModel.h"
#include "home/SAHomeCollectionCell.h"
#include "home/SAHomeCollectionViewLayout.h"
#include "home/SAHomeSectionHeaderView.h"
#include "home/SASceneModel.h"
#include "shell/SABaseViewController.h"

class SAHomeContentVCDelegate {
public:
    virtual ~SAHomeContentVCDelegate() = default;
    virtual void homeContentDidScroll(UIScrollView& /*scrollView*/, double /*offSet*/, double /*solds*/,
                                      bool /*direction*/) {}
    virtual void noSceneReload() {}
    // Answers whether noSceneReload is implemented: pull-to-refresh then only asks the home page to reload.
    virtual bool respondsToNoSceneReload() const { return false; }
    virtual void homeContentReCorrect(UIViewController& /*page*/) {}
};

class SAHomeContentVC : public SABaseViewController,
                        public UICollectionViewDataSource,
                        public UICollectionViewDelegateFlowLayout,
                        public VVCollectionDecorationLayoutDelegte,
                        public SAHomeCollectionCellDelegate,
                        public SAHomeSectionHeaderViewDelegate,
                        public SADeviceEmptyViewDelegate,
                        public SADeviceMoreHelperDelegate {
public:
    using Ptr = std::shared_ptr<SAHomeContentVC>;
    ~SAHomeContentVC() override;

    NSInteger type() const { return _type; }
    // Style 0 one card a row, 1 two; remembered for the account; reloads the grid.
    void setType(NSInteger type);
    NSInteger index() const { return _index; }
    void setIndex(NSInteger index) { _index = index; }
    const SASceneModel::Ptr& model() const { return _model; }
    void setModel(SASceneModel::Ptr model) { _model = std::move(model); }
    NSInteger sceneCount() const { return _sceneCount; }
    void setSceneCount(NSInteger count) { _sceneCount = count; }
    std::shared_ptr<SAHomeContentVCDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<SAHomeContentVCDelegate>& delegate) { _delegate = delegate; }
    double contentOffSet() const { return _contentOffSet; }
    void setContentOffSet(double offset) { _contentOffSet = offset; }
    const std::vector<SADeviceModel::Ptr>& sources() const { return _sources; }

    const UILabel::Ptr& headerLab() const { return _headerLab; }
    UICollectionView::Ptr collectionView();
    const SAHomeCollectionViewLayout::Ptr& layout() const { return _layout; }
    SADeviceEmptyView::Ptr emptyView() const { return _emptyView.lock(); }
    // Privacy queries of the running pass; 0 when none runs.
    int pendingPrivacyQueries() const { return _privacyOpen; }
    // List replies and failures handled since the page loaded.
    int loadsAnswered() const { return _loadsAnswered; }
    // The last list request found no service: the cards show the states of the last list that came, and the
    // summary line (or the empty state) says so, until a reply comes again.
    bool isServiceUnreachable() const { return _serviceUnreachable; }

    void refreshDeviceList();
    void noNet();
    void refreshDevicList() override;
    // The pull-to-refresh header's action.
    void pullToRefresh();
    void endRefresh();
    // Asks the privacy state of the shown covered cameras again (after every non-empty load).
    void startPrivacyPass();
    // Whether a pull-to-refresh still shows its refreshing state.
    bool isPullRefreshing();

    void viewDidLoad() override;

    // Grid.
    NSInteger numberOfSectionsInCollectionView(UICollectionView&) override;
    NSInteger numberOfItemsInSection(UICollectionView&, NSInteger section) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override;
    UICollectionReusableView::Ptr viewForSupplementaryElementOfKind(UICollectionView& view, const std::string& kind,
                                                                   const NSIndexPath& path) override;
    CGSize sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& path) override;
    CGSize referenceSizeForHeaderInSection(UICollectionView&, UICollectionViewLayout&, NSInteger section) override;
    CGSize referenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout&, NSInteger) override;
    CGFloat minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override {
        return 0;
    }
    CGFloat minimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger) override {
        return 0;
    }
    DecorationClass decorationViewClassOfSection(NSInteger section) override;
    void scrollViewDidScroll(UIScrollView& scrollView) override;

    // Sends the record's flipped privacy flag. The flag flips back unless the service accepts it (1000);
    // while one change of a record is on its way another tap on it does nothing.
    void setDevicePrivateRequestWithModel(const SADeviceBaseModel::Ptr& model);
    bool privacyChangeInFlight(const SADeviceBaseModel& model) const;

    // The firmware page of a device or channel.
    void jumpToUpdateWithModel(const SADeviceBaseModel::Ptr& model);
    // What to check for an offline device or channel.
    void jumpToOfflineHelpWithModel(const SADeviceBaseModel::Ptr& model);
    // A scene tab takes the channel out of the scene; tab 0 deletes an own device or gives back a shared one
    // (after asking); a channel of an NVR goes only with its NVR.
    void removeDeviceWithModel(const SADeviceBaseModel::Ptr& model);
    // Deletes the device from the account; on success its pre-connection goes, every list reloads and the
    // navigation returns to its root a second later.
    void deviceDeleteRequestWithModel(const SADeviceBaseModel::Ptr& model);
    // Gives back a device shared to this account: its share record first, then the cancellation. Only a
    // record of this very device with a share number is cancelled; anything else is an error and sends
    // nothing.
    void getShareDetailWithModel(const SADeviceBaseModel::Ptr& model);
    void removeSharedDeviceRequest(const SADeviceBaseModel::Ptr& model);
    const NSDictionary& shareDict() const { return _shareDict; }
    // Saves the scene's working channel list, then loads the scene's channels again.
    void updateSceneRequest();
    // The live page on a card: a stand-alone channel or any card of a scene tab alone, a channel of an
    // NVR among all of the NVR's channels (also those a collapsed section hides).
    void openLiveWithSection(NSInteger section, NSInteger item);
    // One-key preview of all of a recorder's channels.
    void previewAllChannelsOf(const SADeviceModel::Ptr& model);

    // The scene manager; the devices search page that adds channels to this scene tab's scene.
    void openSceneManager();
    void openSceneDeviceSearch();

    void didSelectItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override;
    void homeCollectionCellDidClick(NSInteger code, const SADeviceBaseModel::Ptr& model) override;
    void homeSectionHeaderViewDidClick(NSInteger code, const SADeviceModel::Ptr& model) override;
    void deviceEmptyViewClick(NSInteger tag) override;
    void addSceneClick();

private:
    void requestDevices();
    void requestScene();
    // A list request that got no reply: the page stays as it is.
    void listRequestFailed();
    void serviceLost();
    void serviceAnswered();
    // A list reply of either kind (devices, or a scene's channels): the HUD dismissed if this load showed it.
    void listAnswered(const PlistValue& reply, bool hud, bool fromScene);
    // Whether a list of a successful reply reads (an array); else the failure is told and the page stays.
    bool showsReadableList(const PlistValue& list);
    void showList(const std::vector<SADeviceModel::Ptr>& devices, const std::vector<SAChannelModel::Ptr>& channels,
                  bool fromScene);
    void buildDeviceSections(const std::vector<SADeviceModel::Ptr>& devices);
    void buildSceneSection(const std::vector<SAChannelModel::Ptr>& channels);
    void finishPrivacyPass();
    void showEmptyView();
    void removeEmptyView();
    void writeSummary();
    void cancelEndRefresh();
    void endPullAnimation(std::function<void()> completion = {});
    bool hudBelongsHere() const;
    static bool isRecorder(const SADeviceBaseModel& device);

    UILabel::Ptr _headerLab;
    UICollectionView::Ptr _collectionView;
    SAHomeCollectionViewLayout::Ptr _layout;
    double _oldOffY = 0;
    int _privacyOpen = 0;
    int _loadsAnswered = 0;
    bool _privacyRunning = false;
    bool _serviceUnreachable = false;
    std::weak_ptr<SADeviceEmptyView> _emptyView;
    NSInteger _index = 0;
    NSInteger _type = 0;
    SASceneModel::Ptr _model;
    std::weak_ptr<SAHomeContentVCDelegate> _delegate;
    double _contentOffSet = 0;
    NSInteger _sceneCount = 1;
    std::vector<SADeviceModel::Ptr> _sources;
    std::shared_ptr<NSTimer> _endRefreshTimer;
    std::vector<std::shared_ptr<NSObject>> _observers;
    NSDictionary _shareDict;
};
