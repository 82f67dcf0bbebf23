#include "settings/SANimbravaOneSetController.h"

#include "Foundation/NSBundle.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "home/scene/SASceneReply.h"

void SANimbravaOneSetController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_set_name", ""));
    _tableView = makeTable(*this, UITableViewStyleGrouped);
    auto self = std::static_pointer_cast<SANimbravaOneSetController>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    _headerView = makeHeader(*this, _channelModel);
    _tableView->setTableHeaderView(_headerView);
}

UITableView::Ptr SANimbravaOneSetController::makeTable(SABaseViewController& page, UITableViewStyle style) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat bars = SASceneReply::barsHeight();
    auto table = UITableView::tableViewWithFrame(CGRectMake(0, bars, screen.width, std::max<CGFloat>(0, screen.height - bars)),
                                                 style);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    table->setBackgroundColor(UIColor::colorWithRed(245 / 255.0, 245 / 255.0, 245 / 255.0, 1));
    page.view()->setBackgroundColor(UIColor::whiteColor());
    page.view()->addSubview(table);
    return table;
}

SANimbravaOneSetHeaderView::Ptr SANimbravaOneSetController::makeHeader(SABaseViewController& page,
                                                                       const SADeviceBaseModel::Ptr& model) {
    auto header = NSNew<SANimbravaOneSetHeaderView>();
    header->setFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, SANimbravaOneSetHeaderView::headerHeight));
    header->setChannelModel(model);
    auto weakPage = NSWeak<SABaseViewController>(&page);
    std::weak_ptr<SANimbravaOneSetHeaderView> weakHeader = header;
    header->setCallBack([weakPage, weakHeader, model] {
        auto opener = weakPage.lock();
        if (!opener || !model) return;
        auto rename = renamePage(model);
        rename->setRefreshVoidBlock([weakPage, weakHeader, model, row = rename->setModel()](const std::string& text) {
            auto opener = weakPage.lock();
            if (!opener) return;
            if (text == "1") {
                // The new name shows at once, in the header and for the page's opener.
                const PlistValue name = row->fact("deviceName");
                if (name.isString() && !name.stringValue().empty()) model->updateName(name.stringValue());
                if (auto header = weakHeader.lock()) header->setChannelModel(model);
                if (opener->refreshVoidBlock()) opener->refreshVoidBlock()("");
            }
            if (opener->refreshRequestBlock()) opener->refreshRequestBlock()("");
        });
        if (auto navigation = opener->navigationController()) navigation->pushViewController(rename, true);
    });
    return header;
}

SAEditDeviceNameVC::Ptr SANimbravaOneSetController::renamePage(const SADeviceBaseModel::Ptr& model) {
    auto row = NSNew<SADeviceSetModel>();
    NSDictionary facts{{"deviceSn", PlistValue(model->deviceSn)},
                       {"channelId", PlistValue(model->channelId.empty() ? std::string("0") : model->channelId)},
                       {"deviceName", PlistValue(model->mName())},
                       {"accessProtocol", "PUBLICCLOUD"},
                       {"shareType", PlistValue(model->shareType)}};
    // A device shared to the account opens as its details.
    if (model->shareType == "SHARED") facts["deviceDetail"] = "1";
    row->setDict(std::move(facts));
    auto page = NSNew<SAEditDeviceNameVC>();
    page->setSetModel(row);
    return page;
}
