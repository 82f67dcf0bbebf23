#include "mine/SAMineViewController.h"

#include "Foundation/NSBundle.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "common/hud/STProgressHUD.h"
#include "contractor/SACertificationInfoModel.h"
#include "contractor/SACertificationStateViewController.h"
#include "contractor/SACompanyCerViewController.h"
#include "mine/SAMineSingleCell.h"
#include "network/SABaseModel.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAMineModuleRequest.h"

void SAMineViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("f7f7f8"));
    tableView = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
    tableView->setBackgroundColor(UIColor::clearColor());
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    tableView->registerClass<SAMineSingleCell>(SAMineSingleCell::kReuseIdentifier);
    auto me = self<SAMineViewController>();
    tableView->setDataSource(std::weak_ptr<UITableViewDataSource>(me));
    tableView->setDelegate(std::weak_ptr<UITableViewDelegate>(me));
    view()->addSubview(tableView);
}

void SAMineViewController::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    if (tableView) tableView->setFrame(view()->bounds());
}

NSInteger SAMineViewController::numberOfRowsInSection(UITableView&, NSInteger) { return 1; }

UITableViewCell::Ptr SAMineViewController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAMineSingleCell>(
        table.dequeueReusableCellWithIdentifier(SAMineSingleCell::kReuseIdentifier, indexPath));
    if (!cell) return cell;
    cell->configDataWithTitle(NSLocalizedString("mine_item0", ""), "mine_service_icon1", 3, false, false);
    cell->setAccessibilityIdentifier("mineCertification");
    return cell;
}

CGFloat SAMineViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return lvAdaptedWidth(62); }

void SAMineViewController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    requestForState();
}

void SAMineViewController::requestForState() {
    const std::string account = SAUserInfo::getAccount().value_or("");
    // One question at a time: a second tap while it is out would open two pages.
    if (account.empty() || _asking) return;
    _asking = true;
    STProgressHUD::show();
    auto weak = NSWeak<SAMineViewController>(this);
    SAMineModuleRequest::getCompanyCertificationStateWithParam(
        NSDictionary{{"phone", account}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (page) page->_asking = false;
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!model || model->code() != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(model ? model->msg() : NSLocalizedString("network_error", ""));
                return;
            }
            auto navigation = page ? page->navigationController() : nullptr;
            if (!navigation) return;
            auto record = model->data().isDictionary() ? mj_objectWithKeyValues<SACertificationInfoModel>(model->data()) : nullptr;
            const auto state = record ? SACertificationInfoModel::pageStateOfStatus(record->status) : std::nullopt;
            if (!state) return navigation->pushViewController(NSNew<SACompanyCerViewController>(), true);
            auto statePage = NSNew<SACertificationStateViewController>();
            statePage->setInfoModel(record);
            statePage->setState(*state);
            navigation->pushViewController(statePage, true);
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            if (auto page = weak.lock()) page->_asking = false;
        });
}
