/*
 * Shows a two-row page for switching between user and contractor mode, and carries out the switch.
 * viewDidLoad builds the title and table and then fills the rows, whose order comes from the
 * window's current root. A tap travels from a cell through its handler to changeType, which asks
 * the service first and replaces the root only on a stated success. The request callbacks and the
 * cell handlers hold the page weakly, so a running request does not keep it alive.
 */
#include "contractor/SAAccountSwitchController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSClassHierarchy.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "contractor/SAAccountSwitchTableViewCell.h"
#include "contractor/SAContractorsTableParts.h"
#include "network/SABaseModel.h"
#include "network/requests/SAMineModuleRequest.h"
#include "shell/SASwitchAccountTypeManager.h"

namespace {
constexpr CGFloat kTitleTop = 6;
constexpr CGFloat kTitleHeight = 30;
constexpr CGFloat kTableGap = 120;
constexpr CGFloat kTableHeight = 200;
constexpr CGFloat kRowHeight = 102;

// The mode on screen is the window's root: the user tab bar means user mode, anything else contractor mode.
bool userModeInUse() {
    // A missing delegate, window or root gives false, and configData then marks the contractor row
    // as the one in use.
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    auto root = window ? window->rootViewController() : nullptr;
    return root && NSObjectIsKindOfClassNamed(*root, "SATabBarController");
}
}  // namespace

void SAAccountSwitchController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setUI();
    configData();
}

void SAAccountSwitchController::setUI() {
    const CGFloat width = view()->bounds().size.width;
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setText(NSLocalizedString("account_switch", ""));
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    _titleLabel->setFont(UIFont::systemFontOfSize(23, UIFontWeightMedium));
    _titleLabel->setTextColor(UIColor::blackColor());
    _titleLabel->setFrame(CGRectMake(0, kTitleTop, width, kTitleHeight));
    // The width is read once in this method; the flexible mask lets the title, and the table
    // below, follow later changes of the view's width.
    _titleLabel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view()->addSubview(_titleLabel);

    auto table = tableView();
    // The table's top is measured from the title's bottom, 6 + 30 = 36, plus the adapted gap, so
    // the title must have its frame by now.
    table->setFrame(CGRectMake(0, CGRectGetMaxY(_titleLabel->frame()) + lvAdaptedWidth(kTableGap), width, kTableHeight));
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view()->addSubview(table);
}

// Builds the table on the first call and returns the same one afterwards, so setUI and configData
// can ask for it in either order. The page owns the table; the table gets the page back as weak
// pointers, which avoids a cycle.
const UITableView::Ptr& SAAccountSwitchController::tableView() {
    if (_tableView) return _tableView;
    _tableView = SAContractorsTableParts::greyPlainTable(kRowHeight);
    _tableView->setBounces(false);
    // The class has to be registered before the first dequeue with this identifier.
    _tableView->registerClass<SAAccountSwitchTableViewCell>(SAAccountSwitchTableViewCell::kReuseIdentifier);
    _tableView->setDataSource(std::weak_ptr<UITableViewDataSource>(self<SAAccountSwitchController>()));
    _tableView->setDelegate(std::weak_ptr<UITableViewDelegate>(self<SAAccountSwitchController>()));
    return _tableView;
}

// Starts from an empty list, so a repeated call adds no duplicates. In user mode the types run 1,
// 2 and row 1 is marked as in use; otherwise they run 2, 1 and the contractor row is marked. The
// flags are opposites, so exactly one row offers the switch button.
void SAAccountSwitchController::configData() {
    _dataArr.clear();
    _dataArr.reserve(2);
    const bool user = userModeInUse();
    auto userRow = NSAlloc<SAAccountSwitchModel>();
    userRow->initWithTitle(NSLocalizedString("account_user", ""), "icon_contractors_user", user, 1);
    auto contractorRow = NSAlloc<SAAccountSwitchModel>();
    contractorRow->initWithTitle(NSLocalizedString("account_cont", ""), "icon_contractors", !user, 2);
    if (user) _dataArr = {userRow, contractorRow};
    else _dataArr = {contractorRow, userRow};
    tableView()->reloadData();
}

// Sends "ENGINEER" for type 2 and "USER" for any other value. The screen changes only after the
// reply, so a refused switch leaves the page as it was.
void SAAccountSwitchController::changeType(long long type) {
    STProgressHUD::show();
    // The callbacks may run after the page has gone. The count is then skipped, but a stated
    // success still changes the root, since that step needs only the captured type.
    std::weak_ptr<SAAccountSwitchController> weak = self<SAAccountSwitchController>();
    SAMineModuleRequest::changeTypeWithParam(
        {{"switchType", type == 2 ? "ENGINEER" : "USER"}},
        [weak, type](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (page) ++page->_answerCount;
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            // A reply without a code would read as success: the root changes only on a stated 1000.
            const bool stated = reply.isDictionary() && !reply["code"].isNull();
            // A dictionary with code 1000 passes; a dictionary with another code, or a reply that
            // is no dictionary, falls through to the message below.
            if (stated && answer && answer->code() == 1000) {
                // The old root takes this page and its stack with it.
                SASwitchAccountTypeManager::sharedInstance()->changeRootViewController(type);
                return;
            }
            STProgressHUD::saas_showWithStatus(answer ? answer->msg() : std::string());
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // The client has shown its own message; the page stays for another try.
            if (auto page = weak.lock()) ++page->_answerCount;
        });
}

NSInteger SAAccountSwitchController::numberOfRowsInSection(UITableView&, NSInteger) { return NSInteger(_dataArr.size()); }

UITableViewCell::Ptr SAAccountSwitchController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAAccountSwitchTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(SAAccountSwitchTableViewCell::kReuseIdentifier, indexPath));
    if (!cell) return nullptr;
    const auto row = size_t(indexPath.row);
    // An index outside the list gives the cell a null model, which empties it, so a reused cell
    // keeps nothing of its former row.
    cell->setModel(indexPath.row >= 0 && row < _dataArr.size() ? _dataArr[row] : nullptr);
    std::weak_ptr<SAAccountSwitchController> weak = self<SAAccountSwitchController>();
    // Set on each dequeue, because a reused cell may carry an older handler. A strong capture
    // would close a cycle from page to table to cell and back to the page.
    cell->setHandler([weak](long long type) {
        if (auto page = weak.lock()) page->changeType(type);
    });
    return cell;
}
