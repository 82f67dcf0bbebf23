/*
 * Loads the service groups and shows them in a grid, leaving the application type, the parsing of
 * groups and the opening of native entries to the subclass. Loading starts once the views exist; a
 * reply or a failure replaces _dataArr and goes through refreshView, which picks between the
 * grid's entries and the empty view, whose retry starts the same load again. The data source
 * methods read only _dataArr, so it must not change without a reload. Taps come back from the
 * cells to cellDidTap.
 */
#include "mine/SASeverGridController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSURL.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIFont.h"
#include "common/hud/STProgressHUD.h"
#include "mine/SASeverCell.h"
#include "mine/SASeverHeaderView.h"
#include "mine/SANavigationBarHiding.h"
#include "network/SABaseModel.h"
#include "network/SARequestManager.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "shell/SAWebViewController.h"

namespace {

constexpr CGFloat kBackgroundHeight = 320;
constexpr CGFloat kGridTop = 72;

// rfind with position 0 can match only at the very start, so the rest of the text is not searched.
bool beginsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// On a screen 375 wide, 367 / 4 = 91.75 becomes 91, and four items take 364. Rounding down keeps
// the four from outgrowing the row.
CGFloat SASeverGridController::itemWidth() { return std::floor((lvScreenWidth() - 8) / 4); }

void SASeverGridController::takeNavigationDelegate(bool animated) {
    // The controller is remembered weakly, and a null result leaves the one from an earlier call
    // in place.
    if (auto navigation = SANavigationBarHiding::pageWillAppear(*this, self<SASeverGridController>(), animated))
        _navController = navigation;
}

void SASeverGridController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    takeNavigationDelegate(false);
    setUI();
    net_getData();
    // The page's style of this moment: light content, as no manager exists yet.
    _serviceChatManager = std::make_shared<SAServiceChatManager>(self<UIViewController>(), preferredStatusBarStyle());
}

void SASeverGridController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    takeNavigationDelegate(animated);
}

UIStatusBarStyle SASeverGridController::preferredStatusBarStyle() const {
    // Until viewDidLoad has made the manager the style is light content; from then on the manager
    // decides.
    return _serviceChatManager ? _serviceChatManager->preferredStatusBarStyle() : UIStatusBarStyleLightContent;
}

void SASeverGridController::willShowViewController(UINavigationController& navigationController,
                                                   const UIViewController::Ptr& viewController, bool animated) {
    SANavigationBarHiding::willShow(*this, *this, navigationController, viewController, animated);
}

void SASeverGridController::setUI() {
    const CGRect bounds = view()->bounds();
    _backgroundImageView = NSNew<UIImageView>();
    _backgroundImageView->setImage(lvImageNamed("sever_bg"));
    _backgroundImageView->setFrame(CGRectMake(0, 0, bounds.size.width, lvAdaptedWidth(kBackgroundHeight)));
    _backgroundImageView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view()->addSubview(_backgroundImageView);

    _titleLabel = NSNew<UILabel>();
    _titleLabel->setText(NSLocalizedString("sever", ""));
    _titleLabel->setTextColor(UIColor::whiteColor());
    _titleLabel->setFont(UIFont::systemFontOfSize(std::min(lvScreenWidth(), lvScreenHeight()) / 375 * 23, UIFontWeightMedium));
    // Sized first, because the frame below reads the fitted width and height back.
    _titleLabel->sizeToFit();
    _titleLabel->setFrame(CGRectMake(20, lvStatusBarHeight() + 20, _titleLabel->frame().size.width,
                                     _titleLabel->frame().size.height));
    _backgroundImageView->addSubview(_titleLabel);

    // The grid starts below the title and is added after the picture, so it is drawn over it. The
    // height is held at 0 or more for a view shorter than this top.
    const CGFloat top = lvStatusBarHeight() + lvAdaptedWidth(kGridTop);
    auto grid = collectionView();
    grid->setFrame(CGRectMake(0, top, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - top)));
    grid->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(grid);
}

const UICollectionView::Ptr& SASeverGridController::collectionView() {
    if (_collectionView) return _collectionView;
    auto layout = NSNew<UICollectionViewFlowLayout>();
    const CGFloat side = itemWidth();
    // Two points lower than wide, for example 91 by 89. With both spacings at 0, the item width
    // alone decides how many fit in a row.
    layout->setItemSize(CGSizeMake(side, side - 2));
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setHeaderReferenceSize(CGSizeMake(lvScreenWidth(), lvAdaptedWidth(66)));
    layout->setFooterReferenceSize(CGSizeMake(lvScreenWidth(), lvAdaptedWidth(36)));
    _collectionView = UICollectionView::collectionViewWithFrame(CGRectZero, layout);
    _collectionView->setBackgroundColor(UIColor::whiteColor());
    _collectionView->layer()->setCornerRadius(16);
    _collectionView->setClipsToBounds(true);
    _collectionView->registerClass<SASeverCell>(SASeverCell::reuseIdentifier);
    _collectionView->registerClassForSupplementaryView<SASeverHeaderView>(UICollectionElementKindSectionHeader,
                                                                          SASeverHeaderView::reuseIdentifier);
    // Footers use the same class as headers and get an empty title, which leaves a blank gap after
    // each group.
    _collectionView->registerClassForSupplementaryView<SASeverHeaderView>(UICollectionElementKindSectionFooter,
                                                                          SASeverHeaderView::reuseIdentifier);
    // Passed as weak pointers: the page owns the grid, so the grid must not own the page.
    _collectionView->setDataSource(std::weak_ptr<UICollectionViewDataSource>(self<SASeverGridController>()));
    _collectionView->setDelegate(std::weak_ptr<UICollectionViewDelegate>(self<SASeverGridController>()));
    return _collectionView;
}

const SASeverEmptyView::Ptr& SASeverGridController::emptyView() {
    if (_emptyView) return _emptyView;
    _emptyView = NSNew<SASeverEmptyView>();
    std::weak_ptr<SASeverGridController> weak = self<SASeverGridController>();
    // The page keeps the empty view, which keeps this handler, hence the weak capture.
    _emptyView->setHandler([weak] {
        if (auto page = weak.lock()) page->net_getData();
    });
    return _emptyView;
}

void SASeverGridController::net_getData() {
    STProgressHUD::show();
    // The request may finish after the page has gone; the callbacks then find no page and touch
    // nothing.
    std::weak_ptr<SASeverGridController> weak = self<SASeverGridController>();
    SAHomeModuleRequest::getSeverItemWithParame(
        {{"appType", appType()}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->handleReply(reply);
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // The client has told of the failure itself.
            auto page = weak.lock();
            if (!page) return;
            STProgressHUD::dismiss();
            // A failed reload also drops the groups shown before, so the user gets the empty view
            // with its retry rather than old entries.
            page->_dataArr.clear();
            ++page->_loadCount;
            page->refreshView();
        });
}

void SASeverGridController::handleReply(const PlistValue& reply) {
    STProgressHUD::dismiss();
    // Cleared before the reply is read, so one that cannot be parsed or has a code other than 1000
    // ends with no groups, just like a failure.
    _dataArr.clear();
    const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
    if (base && base->code() == 1000) _dataArr = groupsOfData(base->data());
    ++_loadCount;
    refreshView();
}

void SASeverGridController::refreshView() {
    auto grid = collectionView();
    // With no groups there are no sections either, so nothing covers the empty view behind them.
    // Passing null takes it away again once groups arrive.
    grid->setBackgroundView(_dataArr.empty() ? UIView::Ptr(emptyView()) : nullptr);
    grid->reloadData();
}

NSInteger SASeverGridController::numberOfSectionsInCollectionView(UICollectionView&) { return NSInteger(_dataArr.size()); }

NSInteger SASeverGridController::numberOfItemsInSection(UICollectionView&, NSInteger section) {
    if (section < 0 || size_t(section) >= _dataArr.size()) return 0;
    return NSInteger(_dataArr[size_t(section)]->serviceInfos.size());
}

UICollectionViewCell::Ptr SASeverGridController::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                        const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SASeverCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(SASeverCell::reuseIdentifier, indexPath));
    if (!cell) return nullptr;
    SASeverModel_item::Ptr item;
    // A negative section becomes a huge size_t, so the comparison with the size refuses it too.
    const auto section = size_t(indexPath.section);
    if (section < _dataArr.size() && indexPath.item() >= 0 &&
        size_t(indexPath.item()) < _dataArr[section]->serviceInfos.size())
        item = _dataArr[section]->serviceInfos[size_t(indexPath.item())];
    // Set even when the path is out of range: a null entry clears the title left in a reused cell,
    // and a tap on it ends in showNotOpen.
    cell->setModel(item);
    cell->setAccessibilityIdentifier("serviceItem" + (item ? item->title : std::string()));
    std::weak_ptr<SASeverGridController> weak = self<SASeverGridController>();
    // Set again each time a cell is handed out. The page owns the grid and the grid its cells, so
    // the page is captured weakly.
    cell->setClicked([weak](const SASeverModel_item::Ptr& model) {
        if (auto page = weak.lock()) page->cellDidTap(model);
    });
    return cell;
}

UICollectionReusableView::Ptr SASeverGridController::viewForSupplementaryElementOfKind(UICollectionView& collectionView,
                                                                                      const std::string& kind,
                                                                                      const NSIndexPath& indexPath) {
    auto view = std::dynamic_pointer_cast<SASeverHeaderView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, SASeverHeaderView::reuseIdentifier, indexPath));
    if (!view) return nullptr;
    const auto section = size_t(indexPath.section);
    const bool header = kind == UICollectionElementKindSectionHeader;
    // A title is always loaded, even an empty one, because a reused view would otherwise keep its
    // previous text.
    view->loadTitle(header && section < _dataArr.size() ? _dataArr[section]->modeName : std::string());
    return view;
}

void SASeverGridController::pushPage(const UIViewController::Ptr& page) {
    if (!page) return;
    // Without a navigation controller the page is simply not shown.
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void SASeverGridController::showNotOpen() {
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_function_no_open", ""));
}

void SASeverGridController::cellDidTap(const SASeverModel_item::Ptr& model) {
    // Checked first, so without a network even a closed entry gets the network message.
    if (SARequestManager::sharedManager()->status() == 0) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error_again", ""));
        return;
    }
    // integerOf gives 0 for text without digits, so an entry whose status is missing or unreadable
    // counts as closed, like "0".
    if (!model || SASeverModel_item::integerOf(model->status) == 0) {
        showNotOpen();
        return;
    }
    // A web entry ends here whether or not its address is accepted: a refused one is dropped
    // without a message and never reaches openEntryOfType.
    if (SASeverModel_item::integerOf(model->serviceType) == 2) {
        // Only what the browser itself would show: https on the application's own web hosts.
        if (!beginsWith(model->serviceUrl, "http") || !SAWebViewController::isAllowedPageURL(NSURL::URLWithString(model->serviceUrl)))
            return;
        auto web = NSNew<SAWebViewController>();
        web->loadWebURLSring(model->serviceUrl);
        pushPage(web);
        return;
    }
    // A type without leading digits arrives as 0, so a subclass has to expect that value as well
    // as the types it knows.
    openEntryOfType(SASeverModel_item::integerOf(model->type), model);
}
