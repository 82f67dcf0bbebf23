/*
 * Runs a two-row table under an account header and opens the page behind each row. viewDidLoad
 * builds the table, header and rows once, while viewWillAppear refills the header on each
 * appearance. Each row is an item carrying its own handler, so a tap goes from
 * didSelectRowAtIndexPath through _dataArr to that handler. The company row first asks the service
 * for the certification record and pushes the form from the reply; the mode row pushes its page at
 * once.
 */
#include "contractor/SAContractorsUserCenterController.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIBezierPath.h"
#include "common/hud/STProgressHUD.h"
#include "contractor/SAAccountSwitchController.h"
#include "contractor/SACertificationInfoModel.h"
#include "contractor/SACompanyCerViewController.h"
#include "contractor/SAContractorsTableParts.h"
#include "mine/SAMineSingleCell.h"
#include "mine/SANavigationBarHiding.h"
#include "network/SABaseModel.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {
constexpr CGFloat kHeaderHeight = 167;
constexpr CGFloat kRowHeight = 60;
// The first row rounds its top and the other its bottom, so the two read as one card. This holds
// for exactly two rows: a middle row would get rounded bottom corners too.
constexpr unsigned kFirstRowCorners = UIRectCornerTopLeft | UIRectCornerTopRight;
constexpr unsigned kOtherRowCorners = UIRectCornerBottomLeft | UIRectCornerBottomRight;
}  // namespace

void SAContractorsUserCenterController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // Creates _headerView, which viewWillAppear uses without a null check, so it has to stay in
    // viewDidLoad.
    setUI();
    configData();
    takeNavigationDelegate(false);
    // The header's height already includes the status bar. With automatic adjustment the system
    // could add a top inset and push the background picture down.
    tableView()->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
}

void SAContractorsUserCenterController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    takeNavigationDelegate(animated);
    _headerView->updateInfo();
}

void SAContractorsUserCenterController::takeNavigationDelegate(bool animated) {
    // A null result leaves the controller remembered earlier in place. The reference is weak, so
    // the page does not keep its navigation controller alive.
    if (auto navigation = SANavigationBarHiding::pageWillAppear(*this, self<SAContractorsUserCenterController>(), animated))
        _navController = navigation;
}

void SAContractorsUserCenterController::willShowViewController(UINavigationController& navigationController,
                                                               const UIViewController::Ptr& viewController, bool animated) {
    SANavigationBarHiding::willShow(*this, *this, navigationController, viewController, animated);
}

void SAContractorsUserCenterController::setUI() {
    auto table = tableView();
    table->setFrame(view()->bounds());
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(table);
    _headerView = NSNew<SAContractorsUserCenterHeaderView>();
    // The picture runs up behind the status bar: a bar of 47 points gives a header of 47 + 167 =
    // 214.
    _headerView->setFrame(CGRectMake(0, 0, lvScreenWidth(), lvStatusBarHeight() + kHeaderHeight));
    table->setTableHeaderView(_headerView);
}

const UITableView::Ptr& SAContractorsUserCenterController::tableView() {
    if (_tableView) return _tableView;
    _tableView = SAContractorsTableParts::greyPlainTable(kRowHeight);
    _tableView->registerClass<SAMineSingleCell>(SAMineSingleCell::kReuseIdentifier);
    // Data source and delegate are passed as weak pointers, since the page owns the table and a
    // strong link back would keep both alive.
    _tableView->setDataSource(std::weak_ptr<UITableViewDataSource>(self<SAContractorsUserCenterController>()));
    _tableView->setDelegate(std::weak_ptr<UITableViewDelegate>(self<SAContractorsUserCenterController>()));
    return _tableView;
}

void SAContractorsUserCenterController::configData() {
    _dataArr.clear();
    _dataArr.reserve(3);
    // The page owns the items and the items own their handlers, so a strong capture would form a
    // cycle and the page would never be freed.
    std::weak_ptr<SAContractorsUserCenterController> weak = self<SAContractorsUserCenterController>();
    auto info = NSAlloc<GYListBaseItem>();
    info->initWithIcon("icon_contractors_info", NSLocalizedString("contractors_info", ""), {}, {}, nullptr, nullptr, nullptr,
                       [weak](const GYListBaseItem::Ptr&) {
                           if (auto page = weak.lock()) page->requestForState();
                       });
    auto modes = NSAlloc<GYListBaseItem>();
    modes->initWithIcon("icon_account_switch", NSLocalizedString("account_switch", ""), {}, {}, nullptr, nullptr, nullptr,
                        [weak](const GYListBaseItem::Ptr&) {
                            auto page = weak.lock();
                            if (!page || !page->navigationController()) return;
                            page->navigationController()->pushViewController(NSNew<SAAccountSwitchController>(), true);
                        });
    // The order matters: cellForRowAtIndexPath picks the corners by row index, and the row's
    // accessibility identifier is numbered the same way.
    _dataArr = {info, modes};
    tableView()->reloadData();
}

void SAContractorsUserCenterController::requestForState() {
    const auto account = SAUserInfo::getAccount();
    // Without a stored account there is no phone parameter to send, so the tap does nothing and no
    // spinner appears.
    if (!account || account->empty()) return;
    STProgressHUD::show();
    std::weak_ptr<SAContractorsUserCenterController> weak = self<SAContractorsUserCenterController>();
    SAMineModuleRequest::getCompanyCertificationStateWithParam(
        {{"phone", *account}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Comes before the page check, so the spinner goes away even if the page was closed
            // while the request ran.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            // Counted before the reply is judged, so refused replies are included.
            ++page->_stateAnswers;
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            // 1000 is the success code. A reply that maps to no model takes the same branch, with
            // an empty message.
            if (!answer || answer->code() != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(answer ? answer->msg() : std::string());
                return;
            }
            // No record: the form opens empty, still read-only.
            const PlistValue& data = answer->data();
            SACertificationInfoModel::Ptr record;
            // An empty dictionary counts as no record and leaves the pointer null instead of
            // giving a model with blank fields.
            if (data.isDictionary() && data.count() > 0) record = mj_objectWithKeyValues<SACertificationInfoModel>(data);
            auto form = NSNew<SACompanyCerViewController>();
            // The record and the read-only flag are set before the push, so they are in place when
            // the form loads its view.
            form->setInfoModel(record);
            form->setFromCerTerminal(true);
            if (auto navigation = page->navigationController()) navigation->pushViewController(form, true);
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // The client has taken the spinner down and shows its own message, which stays.
            if (auto page = weak.lock()) ++page->_stateAnswers;
        });
}

NSInteger SAContractorsUserCenterController::numberOfRowsInSection(UITableView&, NSInteger) {
    return NSInteger(_dataArr.size());
}

UITableViewCell::Ptr SAContractorsUserCenterController::cellForRowAtIndexPath(UITableView& tableView,
                                                                              const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAMineSingleCell>(
        tableView.dequeueReusableCellWithIdentifier(SAMineSingleCell::kReuseIdentifier, indexPath));
    // A row outside the data returns the dequeued cell unconfigured, as the table still expects a
    // cell back.
    if (!cell || indexPath.row < 0 || size_t(indexPath.row) >= _dataArr.size()) return cell;
    const auto& item = _dataArr[size_t(indexPath.row)];
    cell->configDataWithTitle(item->title, item->icon, indexPath.row == 0 ? kFirstRowCorners : kOtherRowCorners, false,
                              false);
    cell->setAccessibilityIdentifier("centreRow" + std::to_string(indexPath.row));
    return cell;
}

void SAContractorsUserCenterController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || size_t(indexPath.row) >= _dataArr.size()) return;
    const auto& item = _dataArr[size_t(indexPath.row)];
    if (item->listItemHandler) item->listItemHandler(item);
}
