/*
 * Runs the about page, a header above a table whose rows open stored documents. A row tap opens
 * its page at once while the stored link is valid; otherwise the links are fetched first and the
 * page opens from the reply. The version reply is kept in _updateModel, which both lights the
 * header's update row and supplies the address its tap opens. Replies and prompt closures hold the
 * page weakly, so they leave a closed page alone.
 */
#include "mine/SAAboutMineViewController.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "account/SAAgreementLinks.h"
#include "account/SAFormTableLook.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "mine/SAAboutMineAccessCode.h"
#include "mine/SAMeHandleViewC.h"

void SAAboutMineViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    navigationItem()->setTitle(NSLocalizedString("mine_about_title", ""));
    _formModel = NSNew<SAAboutMineFormModel>();

    _topView = NSAlloc<SAAboutMineTopView>();
    _topView->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(225)));
    // The page owns the header and the header owns this block, so a strong capture would form a
    // cycle.
    auto weak = NSWeak<SAAboutMineViewController>(this);
    _topView->setMineTopViewBlock([weak](NSInteger event) {
        auto page = weak.lock();
        if (!page) return;
        if (event == SAAboutMineTopView::EventLongPress) {
            page->turnPasswordAlert();
        } else if (event == SAAboutMineTopView::EventUpdate && page->_updateModel) {
            // Without a download address the tap has no effect.
            if (auto url = page->_updateModel->downloadURL()) UIApplication::sharedApplication()->openURL(url);
        }
    });

    auto self = this->self<SAAboutMineViewController>();
    _tableView = SAFormTableLook::makeTable(self, self);
    _tableView->setContentInset(UIEdgeInsetsZero);
    // The table takes the header's height from its frame, which is why the header was sized before
    // this call.
    _tableView->setTableHeaderView(_topView);
    view()->addSubview(_tableView);
}

void SAAboutMineViewController::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    // The table exists only once viewDidLoad has made it.
    if (!_tableView) return;
    const CGRect bounds = view()->bounds();
    // Stops above the bottom safe area: a view 812 high with a margin of 34 gives a table of 778.
    _tableView->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - lvTabbarSafeBottomMargin()));
}

void SAAboutMineViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    getAppVersion();
    // This refresh passes no index path, so its reply only stores the links and opens nothing.
    if (!checkUrlAvailab()) getAgreementUrl();
}

bool SAAboutMineViewController::checkUrlAvailab() { return SACommonTools::checkUrlAvailab(); }

void SAAboutMineViewController::getAgreementUrl() { getAgreementUrlWith(std::nullopt); }

void SAAboutMineViewController::getAgreementUrlWith(const std::optional<NSIndexPath>& indexPath) {
    auto weak = NSWeak<SAAboutMineViewController>(this);
    SAAgreementLinks::fetch([weak, indexPath](bool stored) {
        // Handled before the page is looked up, so a failed fetch dismisses the progress display
        // even if the page has closed meanwhile.
        if (!stored) {
            STProgressHUD::dismiss();
            return;
        }
        auto page = weak.lock();
        // Only a fetch started by a row tap carries an index path; the new links are already
        // stored here, so the page can be opened from them.
        if (page && indexPath) page->gotoAgreementVCWith(*indexPath);
    });
}

void SAAboutMineViewController::gotoAgreementVCWith(const NSIndexPath& indexPath) {
    if (indexPath.row != 0 && indexPath.row != 1) {
        STProgressHUD::saas_showWithStatus(NSLocalizedString("mine_func_noability", ""));
        return;
    }
    // Pages are numbered from 1: row 0 opens page 1 and row 1 opens page 2.
    SAAgreementLinks::pushStoredPage(self<SAAboutMineViewController>(), indexPath.row + 1);
}

void SAAboutMineViewController::getAppVersion() {
    auto weak = NSWeak<SAAboutMineViewController>(this);
    SAAppUpdateModel::checkVersion([weak](const SAAppUpdateModel::Ptr& model) {
        auto page = weak.lock();
        if (!page) return;
        // Kept for the update tap, which may come long after this reply and reads the address from
        // here.
        page->_updateModel = model;
        if (page->_topView) page->_topView->setIsNew(model->isNewer());
    });
}

void SAAboutMineViewController::turnPasswordAlert() {
    // Each prompt starts empty: confirming without typing must not reuse an earlier prompt's text.
    _recUsername.clear();
    auto weak = NSWeak<SAAboutMineViewController>(this);
    auto alert = SAAlertView::showWithTitleInputText(
        NSLocalizedString("sure_pwd", ""), "", 10,
        {NSLocalizedString("msg_filter_cancel_btn", ""), NSLocalizedString("msg_filter_submit_btn", "")},
        [weak](const std::string& text) {
            // The button closure below receives only an index, so the typed text has to be carried
            // over in a member.
            if (auto page = weak.lock()) page->_recUsername = text;
        },
        [weak](NSInteger index) {
            auto page = weak.lock();
            // Index 1 is the submit button, second in the title list. Cancelling and a text that
            // does not match both end here without a message.
            if (!page || index != 1 || !SAAboutMineAccessCode::matches(page->_recUsername)) return;
            if (auto navigation = page->navigationController())
                navigation->pushViewController(NSNew<SAMeHandleViewC>(), true);
        });
    if (auto field = alert ? alert->inputTextField() : nullptr) field->setAccessibilityIdentifier("developerCode");
}

// ---- The table ----

LVFormItemModel::Ptr SAAboutMineViewController::item(const NSIndexPath& indexPath) const {
    // Every row lookup goes through here, so the missing form model is dealt with in one place.
    return _formModel ? SAFormTableLook::item(_formModel->sectionArray(), indexPath.section, indexPath.row) : nullptr;
}

NSInteger SAAboutMineViewController::numberOfSectionsInTableView(UITableView&) {
    return _formModel ? NSInteger(_formModel->sectionArray().size()) : 0;
}

NSInteger SAAboutMineViewController::numberOfRowsInSection(UITableView&, NSInteger section) {
    return _formModel ? SAFormTableLook::rowCount(_formModel->sectionArray(), section) : 0;
}

UITableViewCell::Ptr SAAboutMineViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = SAFormTableLook::cell(tableView, indexPath, item(indexPath), self<SAAboutMineViewController>());
    cell->setAccessibilityIdentifier("aboutRow" + std::to_string(indexPath.row));
    return cell;
}

CGFloat SAAboutMineViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SAFormTableLook::rowHeight(item(indexPath));
}

CGFloat SAAboutMineViewController::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SAFormTableLook::headerHeight(section);
}

UIView::Ptr SAAboutMineViewController::viewForHeaderInSection(UITableView&, NSInteger section) {
    return SAFormTableLook::headerView(section);
}

void SAAboutMineViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The row's own action, if it has one, runs in addition to opening the document and before it.
    if (auto row = item(indexPath); row && row->executeCode) row->executeCode();
    if (checkUrlAvailab()) gotoAgreementVCWith(indexPath);
    else getAgreementUrlWith(indexPath);
}
