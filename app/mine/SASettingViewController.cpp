/*
 * Shows the settings form and writes its changes back to the preferences. The table reads its rows
 * from _formModel through item(), and the shared form helper makes the cells. A change goes to the
 * stored preference and to the row model, and then reloadRow redraws the cell from that model.
 * Switches arrive in switchValueChanged and taps in didSelectRowAtIndexPath; turning the
 * mobile-network reminder off and clearing the cache first ask for confirmation in an alert.
 */
#include "mine/SASettingViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "account/SAFormTableLook.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/UIColor+Extension.h"
#include "common/controls/LQXSwitch.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAUserDefaultsTools.h"

namespace {

std::string appSettingText(const char* key) { return NSLocalizedString(key, ""); }

// "PingFangSC-Regular" ("PingFang SC" before system 9), the system font where neither is installed.
UIFont::Ptr appSettingFooterFont(CGFloat size) {
    // The two names belong to different system generations, and fontWithName gives null for a font
    // that is not installed.
    const bool old = !NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({9, 0, 0});
    auto font = UIFont::fontWithName(old ? "PingFang SC" : "PingFangSC-Regular", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

UIView::Ptr appSettingPlainView(CGRect frame, UIColor::Ptr color) {
    auto view = UIView::viewWithFrame(frame);
    view->setBackgroundColor(std::move(color));
    return view;
}

}  // namespace

void SASettingViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    navigationItem()->setTitle(appSettingText("mine_item2"));
    // The model comes before the table, whose data source reports no sections while the model is
    // null.
    _formModel = NSNew<SASettingFormModel>();
    view()->addSubview(tableView());
}

void SASettingViewController::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    // Layout does not create the table; it leaves that to viewDidLoad.
    if (!_tableView) return;
    const CGRect bounds = view()->bounds();
    _tableView->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - lvTabbarSafeBottomMargin()));
}

// Creates the table on first use, with this controller as both of the arguments makeTable takes
// besides the table itself.
const UITableView::Ptr& SASettingViewController::tableView() {
    if (!_tableView) {
        auto self = this->self<SASettingViewController>();
        _tableView = SAFormTableLook::makeTable(self, self);
        _tableView->setAccessibilityIdentifier("settingsTable");
    }
    return _tableView;
}

// May give null, for instance before the model exists, so callers check the row before using it.
LVFormItemModel::Ptr SASettingViewController::item(NSInteger section, NSInteger row) const {
    return _formModel ? SAFormTableLook::item(_formModel->sectionArray(), section, row) : nullptr;
}

void SASettingViewController::reloadRow(const NSIndexPath& indexPath) {
    if (_tableView) _tableView->reloadRowsAtIndexPaths({indexPath}, UITableViewRowAnimationNone);
}

// Applies a switch's new value. Echo suppression takes effect in both directions at once; the
// mobile-network reminder turns on at once but needs a confirmation to turn off. A value equal to
// the model's is ignored, so a repeated report does not write the preference or raise the alert
// again.
void SASettingViewController::switchValueChanged(bool isOn, const LVFormItemModel::Ptr& model, const NSIndexPath& indexPath) {
    if (!model || isOn == model->gender) return;
    // The row is recognised by its localized text, so this key must stay the same as the one the
    // form model uses. A switch with other text is treated as the mobile-network reminder.
    if (model->funcName == appSettingText("Echo_Suppressio")) {
        SAUserDefaultsTools::updateEchoSuppressioStatus(isOn);
        // The model changes before the reload, since the redrawn cell takes its state from it.
        model->gender = isOn;
        // Talk picks the new setting up at once, without a restart.
        QZSPlayerSDK::shareInstanceSDK()->playerAecSetStatus(isOn);
        reloadRow(indexPath);
        return;
    }
    if (isOn) {
        // The stored flag has the opposite sense to the switch: reminder on is stored as false,
        // reminder off as true.
        SAUserDefaultsTools::updateNeedMobileNetworkStatus(false);
        STProgressHUD::saas_showWithStatus(appSettingText("mine_open_success"));
        model->gender = true;
        reloadRow(indexPath);
        return;
    }
    // The alert can outlive the page, so the page is held weakly. The row model is held strongly,
    // and a confirmed choice is stored even if the page has gone.
    auto weak = NSWeak<SASettingViewController>(this);
    SAAlertView::showWithTitle(appSettingText("mine_open_mobile_net"), "",
                               {appSettingText("msg_filter_cancel_btn"), appSettingText("msg_filter_submit_btn")},
                               [weak, model, indexPath](NSInteger index) {
                                   // Index 1 is the second title, the submit button. With another
                                   // index the model keeps gender true and nothing is stored.
                                   if (index == 1) {
                                       model->gender = false;
                                       SAUserDefaultsTools::updateNeedMobileNetworkStatus(true);
                                   }
                                   // A cancel shows the switch on again.
                                   if (auto page = weak.lock()) page->reloadRow(indexPath);
                               });
}

// Asks before clearing and names the current cache size in the question. After a confirmation the
// steps run in order: clear, show the success message, then update the row.
void SASettingViewController::showClearCacheAlert(const NSIndexPath& indexPath) {
    // The size at this moment, not the one the row was built with.
    const std::string size = SACommonTools::transformatFileSizeWithPath("");
    auto weak = NSWeak<SASettingViewController>(this);
    SAAlertView::showWithTitle(NSString::stringWithFormat(appSettingText("mine_cach_clear_tips"), size), "",
                               {appSettingText("msg_filter_cancel_btn"), appSettingText("msg_filter_submit_btn")},
                               [weak, indexPath](NSInteger index) {
                                   if (index != 1) return;
                                   // The row is changed in the completion, not straight after the
                                   // call, so it shows the empty size once the clearing has
                                   // reported its end.
                                   SACommonTools::clearCache("", [weak, indexPath] {
                                       STProgressHUD::saas_showWithStatus(appSettingText("msg_tips_success"));
                                       auto page = weak.lock();
                                       // If the page was closed meanwhile, the success message
                                       // still appears and just the row update is dropped.
                                       if (!page) return;
                                       // The text is set directly rather than measured again; the
                                       // model needs it too, or the reload would bring the old
                                       // size back.
                                       if (auto row = page->item(indexPath.section, indexPath.row)) row->detailText = "0.00KB";
                                       page->reloadRow(indexPath);
                                   });
                               });
}

// ---- The table ----

NSInteger SASettingViewController::numberOfSectionsInTableView(UITableView&) {
    return _formModel ? NSInteger(_formModel->sectionArray().size()) : 0;
}

NSInteger SASettingViewController::numberOfRowsInSection(UITableView&, NSInteger section) {
    return _formModel ? SAFormTableLook::rowCount(_formModel->sectionArray(), section) : 0;
}

UITableViewCell::Ptr SASettingViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto row = item(indexPath.section, indexPath.row);
    auto cell = SAFormTableLook::cell(tableView, indexPath, row, self<SASettingViewController>());
    const std::string number = std::to_string(indexPath.row);
    // Identifiers are built from the row number alone: row 0 gives "settingsRow0" and its switch
    // "settingsSwitch0". They stay unique because the form has one section.
    cell->setAccessibilityIdentifier("settingsRow" + number);
    // The switch is reached only when the cell is a form cell and its row is a switch row; the
    // arrow rows get no switch identifier.
    if (auto form = std::dynamic_pointer_cast<LVFormTableViewCell>(cell);
        form && row && row->accessoryType == LVFormItemModel::AccessorySwitch)
        form->aswitch()->setAccessibilityIdentifier("settingsSwitch" + number);
    return cell;
}

CGFloat SASettingViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SAFormTableLook::rowHeight(item(indexPath.section, indexPath.row));
}

CGFloat SASettingViewController::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SAFormTableLook::headerHeight(section);
}

UIView::Ptr SASettingViewController::viewForHeaderInSection(UITableView&, NSInteger) {
    return appSettingPlainView(CGRectZero, UIColorExtension::colorWithHexString("#F6F7FA"));
}

CGFloat SASettingViewController::heightForFooterInSection(UITableView&, NSInteger section) {
    // A grouped table takes a height of 0 as a request for its default, so 0.01 is used to make a
    // footer practically vanish.
    return section == 0 ? lvAdaptedWidth(37) : 0.01;
}

UIView::Ptr SASettingViewController::viewForFooterInSection(UITableView&, NSInteger section) {
    if (section != 0) return appSettingPlainView(CGRectZero, UIColor::colorWithWhite(245.0 / 255.0, 1));
    const CGFloat width = lvScreenWidth();
    auto footer = appSettingPlainView(CGRectMake(0, 0, width, lvAdaptedWidth(37)), UIColorExtension::colorWithHexString("#F6F7FA"));
    // At a scale of 1 the label covers 10 to 27 of the footer's 37 points; on a 375-point screen
    // it is 343 wide, with 16 left free on both sides.
    auto info = UILabel::labelWithFrame(CGRectMake(16, lvAdaptedWidth(10), width - 32, 17));
    info->setFont(appSettingFooterFont(12));
    info->setTextColor(UIColor::colorWithWhite(153.0 / 255.0, 1));
    info->setText(appSettingText("Echo_Suppressio_info"));
    info->setAccessibilityIdentifier("settingsFooter");
    footer->addSubview(info);
    return footer;
}

void SASettingViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Deselecting first lets the highlight fade whatever the row does next.
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto row = item(indexPath.section, indexPath.row);
    // The system-settings row acts through its own executeCode. The cache row is handled here
    // instead, because its alert needs the page and the index path. Tapping a switch row outside
    // its switch just deselects it.
    if (row && row->executeCode) row->executeCode();
    if (indexPath.row == SASettingFormModel::RowCache) showClearCacheAlert(indexPath);
}
