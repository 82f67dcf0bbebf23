#pragma once
// What the two service pages share (the user mode's service tab and the contractor mode's service page):
// the header picture and title, the grid of entries in groups, four icons to a row, the empty view with its
// retry, the navigation bar hidden while the page is on top, the load of "/v1/ums/service_centre/list" and
// the first tap checks (reachability, a closed entry, a web entry on the application's own hosts). Each page
// names its application type, reads its groups from the reply's data and opens its own entry types.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "mine/SASeverEmptyView.h"
#include "mine/SASeverModel.h"
#include "shell/SABaseViewController.h"
#include "shell/SAServiceChatManager.h"

class SASeverGridController : public SABaseViewController,
                              public UICollectionViewDataSource,
                              public UICollectionViewDelegateFlowLayout,
                              public UINavigationControllerDelegate {
public:
    using Ptr = std::shared_ptr<SASeverGridController>;
    static constexpr const char* kListPath = "/v1/ums/service_centre/list";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() const override;

    // The header picture, its title and the grid.
    void setUI();
    // Loads the list; every outcome ends in refreshView with dataArr replaced as a whole.
    void net_getData();
    // The grid, or the empty view in its place when there are no groups.
    void refreshView();
    // An entry was tapped: the shared checks in their order, then the page's own types.
    void cellDidTap(const SASeverModel_item::Ptr& model);

    void willShowViewController(UINavigationController& navigationController, const UIViewController::Ptr& viewController,
                                bool animated) override;

    const UICollectionView::Ptr& collectionView();
    const std::vector<SASeverModel::Ptr>& dataArr() const { return _dataArr; }
    UINavigationController::Ptr navController() const { return _navController.lock(); }
    const SASeverEmptyView::Ptr& emptyView();
    const SAServiceChatManager::Ptr& serviceChatManager() const { return _serviceChatManager; }
    const UIImageView::Ptr& backgroundImageView() const { return _backgroundImageView; }
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    // Replies and failures handled so far.
    uint64_t loadCount() const { return _loadCount; }

    // The grid's item side: the whole part of (screen width - 8) / 4.
    static CGFloat itemWidth();

    NSInteger numberOfSectionsInCollectionView(UICollectionView&) override;
    NSInteger numberOfItemsInSection(UICollectionView& collectionView, NSInteger section) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    UICollectionReusableView::Ptr viewForSupplementaryElementOfKind(UICollectionView& collectionView,
                                                                    const std::string& kind,
                                                                    const NSIndexPath& indexPath) override;

protected:
    // The "appType" the page asks the list for.
    virtual std::string appType() const = 0;
    // The groups of a code-1000 reply's data (any JSON value).
    virtual std::vector<SASeverModel::Ptr> groupsOfData(const PlistValue& data) const = 0;
    // An open, non-web entry of this type was tapped.
    virtual void openEntryOfType(NSInteger type, const SASeverModel_item::Ptr& model) = 0;

    // Pushed animated on the page's navigation controller; nothing for no page.
    void pushPage(const UIViewController::Ptr& page);
    static void showNotOpen();

private:
    void handleReply(const PlistValue& reply);
    void takeNavigationDelegate(bool animated);

    UICollectionView::Ptr _collectionView;
    std::vector<SASeverModel::Ptr> _dataArr;
    std::weak_ptr<UINavigationController> _navController;
    SASeverEmptyView::Ptr _emptyView;
    SAServiceChatManager::Ptr _serviceChatManager;
    UIImageView::Ptr _backgroundImageView;
    UILabel::Ptr _titleLabel;
    uint64_t _loadCount = 0;
};
