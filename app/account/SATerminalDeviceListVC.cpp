/*
 * Loads the terminals into _sources, shows one row for each and changes them through two dialogs.
 * A good reply to loadList replaces the whole list; the cells and the pending requests share its
 * model objects by pointer. A rename therefore writes into the model and reloads the table, and a
 * removal erases by pointer instead of by a row number that may have shifted meanwhile. Dialog and
 * reply handlers hold the page weakly but the terminal strongly, so a late reply has its object
 * even when the page is gone.
 */
#include "account/SATerminalDeviceListVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationItem.h"
#include "account/SAAccountCommon.h"
#include "common/alerts/SAAlertManager.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/NSString+Replace.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/XQFastMethod.h"
#include "network/SABaseModel.h"
#include "network/SARequestManager.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

std::string terminalListText(const std::string& key) { return NSLocalizedString(key, ""); }

// Spaces and tabs at both ends; line breaks stay.
std::string trimmedName(const std::string& name) {
    const size_t first = name.find_first_not_of(" \t");
    // A name of blanks only becomes empty; going on with npos as the start would make substr
    // throw.
    if (first == std::string::npos) return {};
    // For two blanks, "Ab c" and two more blanks, first is 2 and the last index is 5, so 5 - 2 + 1
    // = 4 characters remain. The inner blank is kept.
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

// The value of NSURLErrorNotConnectedToInternet; the rename's failure handler uses it to choose
// the offline text.
constexpr long kNotConnectedToInternet = -1009;

}  // namespace

// ---- The cell ----

void SATerminalDeviceCell::initWithStyle(UITableViewCellStyle style, const std::string& identifier) {
    UITableViewCell::initWithStyle(style, identifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColorExtension::colorWithHexString("#F6F7FA"));
    _nameLab = UILabel::labelWithFrame(CGRectZero);
    _nameLab->setFont(UIFont::systemFontOfSize(16));
    _nameLab->setTextColor(UIColorExtension::colorWithHexString("#333333"));
    _timeLab = UILabel::labelWithFrame(CGRectZero);
    _timeLab->setFont(UIFont::systemFontOfSize(13));
    _timeLab->setTextColor(UIColorExtension::colorWithHexString("#999999"));
    _tipsLab = UILabel::labelWithFrame(CGRectZero);
    _tipsLab->setFont(UIFont::systemFontOfSize(12));
    _tipsLab->setTextColor(UIColorExtension::colorWithHexString("#46B2FF"));
    _tipsLab->setText(terminalListText("mine_terminal_t1"));
    for (const auto& label : {_nameLab, _timeLab, _tipsLab}) contentView()->addSubview(label);
    // The widest the name may become; setModel narrows it to the text.
    _nameLabWidthCons = lvScreenWidth() - 90;
}

void SATerminalDeviceCell::setModel(const SATerminalDeviceModel::Ptr& model) {
    _model = model;
    // With a null model the labels keep what they last showed.
    if (!model) return;
    _nameLab->setText(model->phoneModel);
    _timeLab->setText(model->lastLoginTime);
    // Measured with the same 16-point font as _nameLab; the two must change together or names get
    // cut. The 10 is slack.
    const CGFloat width =
        NSStringDrawing::sizeWithAttributes(model->phoneModel, {{NSFontAttributeName, UIFont::systemFontOfSize(16)}}).width + 10;
    // On a screen 375 wide the cap is 285: a name measuring 120 gets 130, one measuring 400 gets
    // 285. The cap leaves room for the mark to the right of the name.
    _nameLabWidthCons = std::min(width, lvScreenWidth() - 90);
    const auto own = XQFastMethod::generateUUID();
    // Set for each model in both directions, because a reused cell still has the state of its
    // former row. Without an own id the mark is hidden.
    _tipsLab->setHidden(!own || *own != model->terminalId);
    // The new width takes effect only in layoutSubviews.
    setNeedsLayout();
}

void SATerminalDeviceCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    _nameLab->setFrame(CGRectMake(16, 14, _nameLabWidthCons, 22));
    // The mark follows the name's frame, so the name has to be placed first: a width of 130 ends
    // at 146 and the mark starts at 150.
    _tipsLab->setFrame(CGRectMake(CGRectGetMaxX(_nameLab->frame()) + 4, 14, _tipsLab->intrinsicContentSize().width, 22));
    _timeLab->setFrame(CGRectMake(16, 40, contentView()->bounds().size.width - 32, 18));
}

// ---- The page ----

void SATerminalDeviceListVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    navigationItem()->setTitle(terminalListText("mine_terminal_title"));
    view()->setBackgroundColor(UIColorExtension::colorWithHexString("#F6F7FA"));
    _loginLabel = UILabel::labelWithFrame(CGRectZero);
    _loginLabel->setText(terminalListText("yanzheng_login"));
    _loginLabel->setFont(UIFont::boldSystemFontOfSize(16));
    _desLabel = UILabel::labelWithFrame(CGRectZero);
    _desLabel->setText(terminalListText("yanzheng_tip"));
    _desLabel->setFont(UIFont::systemFontOfSize(13));
    _desLabel->setTextColor(UIColorExtension::colorWithHexString("#999999"));
    _desLabel->setNumberOfLines(0);
    view()->addSubview(_loginLabel);
    view()->addSubview(_desLabel);

    _tableView = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(UIColorExtension::colorWithHexString("#F6F7FA"));
    // Zero turns height estimates off, so the table works with the fixed height from
    // heightForRowAtIndexPath.
    _tableView->setEstimatedRowHeight(0);
    // The class has to be registered under this identifier before cellForRowAtIndexPath dequeues
    // with it.
    _tableView->registerClass<SATerminalDeviceCell>(SATerminalDeviceCell::reuseIdentifier);
    auto self = std::static_pointer_cast<SATerminalDeviceListVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    // Comes last because the reply reloads _tableView without checking it.
    loadList();
}

void SATerminalDeviceListVC::viewWillLayoutSubviews() {
    // The table is created after both labels, so once it exists they do too.
    if (!_tableView) return;
    const CGFloat width = view()->bounds().size.width;
    const CGFloat top = view()->safeAreaInsets().top;
    _loginLabel->setFrame(CGRectMake(16, top + 12, width - 32, 22));
    _desLabel->setFrame(CGRectMake(16, top + 38, width - 32, 36));
    // The 80 taken from the height is the label block above the table. A screen of 844 with bars
    // of 88 leaves 676.
    _tableView->setFrame(CGRectMake(0, top + 80, width, lvScreenHeight() - lvStatusBarAndNavigationBarHeight() - 80));
}

void SATerminalDeviceListVC::loadList() {
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SAMineModuleRequest::getTerminalListWithParame(
        NSDictionary(),
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // A reply that can't be mapped counts as code -1 and takes the error path.
            const NSInteger code = model ? model->code() : -1;
            if (code != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code));
                return;
            }
            const PlistValue& list = model->data()["terminals"];
            // Success without a list is treated as a failure, and the rows already shown stay.
            if (!list.isArray()) {
                STProgressHUD::saas_otherShowErrorWithStatus(terminalListText("network_error_again"));
                return;
            }
            auto page = weak.lock();
            if (!page) return;
            // Cleared only after the reply has passed its checks, so a failed reload doesn't empty
            // the table.
            page->_sources.clear();
            // Entries that are not dictionaries or can't be mapped are skipped: five entries with
            // one plain string among them give four rows.
            for (const auto& entry : list.arrayValue())
                if (entry.isDictionary())
                    if (auto terminal = mj_objectWithKeyValues<SATerminalDeviceModel>(entry)) page->_sources.push_back(terminal);
            page->_tableView->reloadData();
        },
        SAAccountCommon::leaveNetworkMessage());
}

NSInteger SATerminalDeviceListVC::numberOfRowsInSection(UITableView&, NSInteger) { return NSInteger(_sources.size()); }

UITableViewCell::Ptr SATerminalDeviceListVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& path) {
    auto cell = std::static_pointer_cast<SATerminalDeviceCell>(
        tableView.dequeueReusableCellWithIdentifier(SATerminalDeviceCell::reuseIdentifier, path));
    // A row past the end gets a cell without a new model instead of reading outside the list.
    if (size_t(path.row) < _sources.size()) cell->setModel(_sources[size_t(path.row)]);
    return cell;
}

void SATerminalDeviceListVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& path) {
    // renameTerminalAtIndex indexes without a check of its own and relies on this one.
    if (path.row >= 0 && size_t(path.row) < _sources.size()) renameTerminalAtIndex(size_t(path.row));
}

UISwipeActionsConfiguration::Ptr SATerminalDeviceListVC::trailingSwipeActionsConfigurationForRowAtIndexPath(UITableView&,
                                                                                                          const NSIndexPath& path) {
    auto weak = NSWeak(this);
    const size_t index = size_t(path.row);
    auto remove = UIContextualAction::contextualActionWithStyle(
        UIContextualActionStyleDestructive, terminalListText("mine_terminal_delete"),
        [weak, index](UIContextualAction&, const std::shared_ptr<UIView>&, std::function<void(bool)> completion) {
            if (auto page = weak.lock()) page->removeTerminalAtIndex(index);
            // Ends the swipe once the dialog has been requested, without waiting for the answer;
            // the row itself goes only with the delete reply.
            if (completion) completion(true);
        });
    return UISwipeActionsConfiguration::configurationWithActions({remove});
}

// The index must be below _sources.size().
void SATerminalDeviceListVC::renameTerminalAtIndex(size_t index) {
    auto terminal = _sources[index];
    // Starts from the current name, so submitting without typing sends that name.
    _terminalName = terminal->phoneModel;
    auto weak = NSWeak(this);
    SAAlertView::showWithTitleInputText(
        terminalListText("mine_terminal_tip1"), terminal->phoneModel, terminalListText("mine_terminal_tip2"), 30,
        {terminalListText("msg_filter_cancel_btn"), terminalListText("msg_filter_submit_btn")},
        [weak](const std::string& typed) {
            if (auto page = weak.lock()) page->_terminalName = trimmedName(typed);
        },
        [weak, terminal](NSInteger button) {
            auto page = weak.lock();
            // Buttons count from 0 in the order of the captions above: 0 cancels, 1 submits.
            if (!page || button != 1) return;
            if (!Replace::matchAction(page->_terminalName)) {
                // The "30" in the message repeats the limit given to the dialog; keep the two
                // equal.
                STProgressHUD::saas_showWithStatus(NSString::stringWithFormat(terminalListText("device_inputlimits"), std::string("30")));
                return;
            }
            const NSInteger status = SARequestManager::sharedManager()->status();
            // Both values are taken as no network: the user gets the message and nothing is sent.
            if (status == -1 || status == 0) {
                STProgressHUD::saas_showWithStatus(terminalListText("network_error"));
                return;
            }
            NSDictionary body;
            body["terminalID"] = terminal->terminalId;
            body["terminalName"] = page->_terminalName;
            // Copied because opening another rename overwrites _terminalName while this request is
            // still running.
            const std::string name = page->_terminalName;
            STProgressHUD::show();
            SAMineModuleRequest::editTerminalDeviceWithParame(
                body,
                [weak, terminal, name](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                    STProgressHUD::dismiss();
                    const NSInteger code = SAAccountCommon::replyCode(reply);
                    if (code == 1000) {
                        // The name that was sent, not whatever the dialog holds by now.
                        terminal->phoneModel = name;
                        STProgressHUD::saas_showWithStatus(terminalListText("mine_change_success"));
                    } else {
                        STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code));
                    }
                    // Only the table needs the page; the model was already updated through its own
                    // pointer.
                    if (auto held = weak.lock()) held->_tableView->reloadData();
                },
                [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError& error) {
                    STProgressHUD::saas_showWithStatus(terminalListText(error.code == kNotConnectedToInternet ? "network_error" : "tvm_modify_fail"));
                });
        });
}

void SATerminalDeviceListVC::removeTerminalAtIndex(size_t index) {
    // The index was captured when the swipe was set up, and the list may have become shorter
    // since.
    if (index >= _sources.size()) return;
    // From here on the object is kept instead of the index, so a list that moves while the dialog
    // is open can't redirect the removal.
    auto terminal = _sources[index];
    auto weak = NSWeak(this);
    SAAlertManager::showDeviceTipsAlertWithText(terminalListText("mine_terminal_tip3"), [weak, terminal](const std::string&, NSInteger button) {
        if (button != 1) return;
        NSDictionary item;
        item["terminalID"] = terminal->terminalId;
        NSDictionary body;
        // The service takes a list of dictionaries, so a single id "A1" travels as terminalIDs:
        // [{terminalID: "A1"}].
        body["terminalIDs"] = NSArray{PlistValue(item)};
        STProgressHUD::show();
        SAMineModuleRequest::deleteTerminalDeviceWithParame(
            body,
            [weak, terminal](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                STProgressHUD::dismiss();
                const NSInteger code = SAAccountCommon::replyCode(reply);
                if (code != 1000) {
                    STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code));
                    return;
                }
                STProgressHUD::saas_showWithStatus(terminalListText("mine_delete_success"));
                auto page = weak.lock();
                if (!page) return;
                // Only what the service removed leaves the list.
                std::erase(page->_sources, terminal);
                page->_tableView->reloadData();
            },
            SAAccountCommon::leaveNetworkMessage());
    });
}
