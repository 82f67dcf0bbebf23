#pragma once
// The service tab's root page; made by class name with a plain initialiser. It lists the service-centre
// entries of the device service in groups, four icons to a row, and opens what an entry names: a web page
// (https on the application's own hosts only), the customer-service chat, the feedback form or the owner's
// remote-operation page. It draws its own header, so its navigation bar is hidden while it is on top.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UICollectionView.h"
#include "UIKit/UICollectionViewFlowLayout.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "mine/SASeverEmptyView.h"
#include "mine/SASeverModel.h"
#include "shell/SABaseViewController.h"
#include "shell/SAServiceChatManager.h"

class SAServerController : public SABaseViewController,
                           public UICollectionViewDataSource,
                           public UICollectionViewDelegateFlowLayout,
                           public UINavigationControllerDelegate {
public:
    using Ptr = std::shared_ptr<SAServerController>;
    using PageFactory = std::function<UIViewController::Ptr()>;
    static constexpr const char* kListPath = "/v1/ums/service_centre/list";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() const override;

    // Loads the list; every outcome ends in refreshView.
    void net_getData();
    // The grid, or the empty view in its place when there are no groups.
    void refreshView();
    // An entry was tapped.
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

    // The pages this tab opens by class name ("SAFeedbackViewC"); a name without an entry opens nothing.
    static std::map<std::string, PageFactory>& pageClasses();
    // The grid's item side: the whole part of (screen width - 8) / 4.
    static CGFloat itemWidth();

    NSInteger numberOfSectionsInCollectionView(UICollectionView&) override;
    NSInteger numberOfItemsInSection(UICollectionView& collectionView, NSInteger section) override;
    UICollectionViewCell::Ptr cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override;
    UICollectionReusableView::Ptr viewForSupplementaryElementOfKind(UICollectionView& collectionView,
                                                                    const std::string& kind,
                                                                    const NSIndexPath& indexPath) override;

private:
    void buildViews();
    void handleReply(const PlistValue& reply);
    void pushPage(const UIViewController::Ptr& page);

    UICollectionView::Ptr _collectionView;
    std::vector<SASeverModel::Ptr> _dataArr;
    std::weak_ptr<UINavigationController> _navController;
    SASeverEmptyView::Ptr _emptyView;
    SAServiceChatManager::Ptr _serviceChatManager;
    UIImageView::Ptr _backgroundImageView;
    UILabel::Ptr _titleLabel;
    uint64_t _loadCount = 0;
};
