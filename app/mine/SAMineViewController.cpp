/*
 * Runs the account tab: a table with a header, a menu row and three single rows, plus the profile,
 * version, certification and avatar requests behind them. Loading fills the shared profile first
 * and then tells the header to read it. A new avatar passes through picking, cropping, an upload
 * address, the upload and a registration, with _recAvatarImg and _uploadAvatarKey carrying the
 * picture and its name between the steps. Request callbacks hold the page weakly, so a reply that
 * comes after the page has gone still clears the progress display but touches no page state.
 */
#include "mine/SAMineViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "MJExtension/MJExtension.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "account/SAAvatarUpload.h"
#include "account/SAUserInfoModel.h"
#include "account/SAUserInfoViewController.h"
#include "cloud/SACloudOrderListVC.h"
#include "common/tools/SACameraOpening.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/controls/SACropImageViewController.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/ToolBox.h"
#include "contractor/SACertificationInfoModel.h"
#include "contractor/SACertificationStateViewController.h"
#include "contractor/SACompanyCerViewController.h"
#include "media/SAFileMainViewController.h"
#include "mine/SAAboutMineViewController.h"
#include "mine/SAAppUpdateModel.h"
#include "mine/SAGuideMinViewController.h"
#include "mine/SAMineMenuCell.h"
#include "mine/SAMineSingleCell.h"
#include "mine/SASettingViewController.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAMineModuleRequest.h"
#include "share/SAMyShareViewController.h"

namespace {

std::string mineText(const std::string& key) { return NSLocalizedString(key, ""); }

// Shared failure handler for the avatar requests: it takes the progress display down and shows no
// message.
SARequestFail mineDismissOnly() {
    return [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); };
}

// This page observes the same notification, so posting it also makes a living page load its
// profile again.
void postProfileChanged() { NSNotificationCenter::defaultCenter()->postNotificationName(SANoticeUpdateUSerInfo); }

// Sums of the corner bits that SAMineSingleCell takes: top-left 1 + top-right 2 = 3, and
// bottom-left 4 + bottom-right 8 = 12.
constexpr unsigned kTopCorners = 3;
constexpr unsigned kBottomCorners = 12;

}  // namespace

SAMineViewController::~SAMineViewController() {
    // The flag is set at registration in viewDidLoad, so a page whose view never loaded has
    // nothing to remove.
    if (_observing) NSNotificationCenter::defaultCenter()->removeObserver(this);
}

const SAMineTopView::Ptr& SAMineViewController::loginTopView() {
    // Built at first use. A profile reply can ask for the header too, and it then gets the same
    // instance that the table shows.
    if (!_loginTopView) {
        _loginTopView = NSAlloc<SAMineTopView>();
        _loginTopView->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(200)));
        if (_loginTopView->avatarImgView) _loginTopView->avatarImgView->setAccessibilityIdentifier("mineAvatar");
        // The page owns the header and the header owns this block, so a strong pointer to the page
        // would keep both alive for good.
        auto weak = NSWeak<SAMineViewController>(this);
        _loginTopView->setMineTopViewBlock([weak](NSInteger action) {
            auto page = weak.lock();
            if (!page) return;
            if (action == 1) page->gotoEditUserInfoVC();
            else if (action == 2) page->changeUserAvatarAction();
        });
    }
    return _loginTopView;
}

const UITableView::Ptr& SAMineViewController::tableView() {
    if (!_tableView) {
        _tableView = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
        _tableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
        _tableView->setSectionHeaderHeight(0);
        _tableView->setSectionFooterHeight(0);
        _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        _tableView->registerClass<SAMineMenuCell>(SAMineMenuCell::kReuseIdentifier);
        _tableView->registerClass<SAMineSingleCell>(SAMineSingleCell::kReuseIdentifier);
        auto me = self<SAMineViewController>();
        // The table belongs to the page, so it gets weak pointers back to it. self needs the page
        // to be held by a shared pointer, which rules out calling this from a constructor.
        _tableView->setDataSource(std::weak_ptr<UITableViewDataSource>(me));
        _tableView->setDelegate(std::weak_ptr<UITableViewDelegate>(me));
    }
    return _tableView;
}

void SAMineViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto table = tableView();
    view()->addSubview(table);
    // The header's picture runs under the status bar.
    mas_makeConstraints(table, [this](MASConstraintMaker& make) {
        make.left().right().bottom().equalTo(view());
        make.top().equalTo(view()).offset(-lvStatusBarHeight());
    });
    // The header already has its full frame from loginTopView, 200 design units high, so the table
    // can take its height at once.
    table->setTableHeaderView(loginTopView());

    // The rows must be in _dataSource before the table first asks for them; the profile and
    // version requests start here as well.
    initData();

    auto weak = NSWeak<SAMineViewController>(this);
    // One check after the delay: if the stored flag is still false by then, running requests are
    // cancelled. The block captures nothing of the page, so it fires even when the page has gone.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(kRealNetWatchdogDelay * NSEC_PER_SEC)), dispatch_get_main_queue(), [] {
        if (!NSUserDefaults::standardUserDefaults()->boolForKey("RealNetStatus")) SARequestManager::cancelRequest();
    });

    // Registered after initData, so the first profile load comes from there and later ones can
    // come from this notification.
    NSNotificationCenter::defaultCenter()->addObserver(
        weak, [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->loadUserInfo();
        },
        SANoticeUpdateUSerInfo, nullptr);
    _observing = true;

    guideAlert();
}

void SAMineViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // The header picture takes the place of the navigation bar here. viewWillDisappear brings the
    // bar back for the page that follows, so the two calls must stay paired.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
}

void SAMineViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void SAMineViewController::initData() {
    // The order is part of the behaviour: table row n shows entry n - 1, and
    // didSelectRowAtIndexPath and the update dot both use fixed row numbers. Moving an entry means
    // changing those too.
    _dataSource = {{mineText("mine_item0"), "mine_service_icon1"},
                   {mineText("mine_item2"), "mine_set_icon1"},
                   {mineText("mine_item3"), "mine_about_icon1"}};
    loadUserInfo();
    getAppVersion();
}

// ---- Profile and version ----

void SAMineViewController::loadUserInfo() {
    // Each outcome below must end this progress display, whether or not the page still exists.
    STProgressHUD::show();
    auto weak = NSWeak<SAMineViewController>(this);
    SAMineModuleRequest::getUserInfoWithParame(
        NSDictionary(),
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // Success needs code 1000 and a dictionary as data; a reply with code 1000 but other
            // data goes down the message path and leaves the shared profile alone.
            if (model && model->code() == 1000 && model->data().isDictionary()) {
                // The header's configData fetches the picture by the avatar rules (https, 2xx, 20 s, 4 MiB,
                // off the main thread), so the profile is applied without a second fetch.
                SAUserInfoModel::applyProfile(model->data(), false);
            } else {
                SACommonTools::showAccountWithMessage(model);
            }
            // Runs after a refused reply as well, and the header then shows whatever the shared
            // profile holds. After a success it must follow applyProfile, or the header would read
            // the old values.
            if (auto page = weak.lock()) page->loginTopView()->configData();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // The request manager's network status picks the answer: 0 or -1 gives the network
            // message, any other value ends the progress display without one.
            const NSInteger status = SARequestManager::sharedManager()->status();
            if (status == 0 || status == -1) STProgressHUD::saas_otherShowErrorWithStatus(mineText("network_error"));
            else STProgressHUD::dismiss();
        });
}

void SAMineViewController::getAppVersion() {
    auto weak = NSWeak<SAMineViewController>(this);
    SAAppUpdateModel::checkVersion([weak](const SAAppUpdateModel::Ptr& version) {
        auto page = weak.lock();
        if (!page) return;
        // Stored on the page because the reply can arrive before or after the rows are drawn;
        // cellForRowAtIndexPath reads it each time it fills the third single row.
        page->_needUpdate = version->isNewer();
        // The member is tested instead of calling tableView(), which would build a table just to
        // reload it.
        if (page->_tableView) page->_tableView->reloadData();
    });
}

// ---- The table ----

NSInteger SAMineViewController::numberOfRowsInSection(UITableView&, NSInteger) { return NSInteger(_dataSource.size()) + 1; }

UITableViewCell::Ptr SAMineViewController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) {
    // Row 0 is the menu and the entries of _dataSource follow, so three entries make four rows.
    if (indexPath.row == 0) {
        auto cell = std::dynamic_pointer_cast<SAMineMenuCell>(
            table.dequeueReusableCellWithIdentifier(SAMineMenuCell::kReuseIdentifier, indexPath));
        if (!cell) return cell;
        for (size_t i = 0; i < cell->items().size(); ++i)
            if (cell->items()[i]) cell->items()[i]->setAccessibilityIdentifier("mineMenu" + std::to_string(i));
        auto weak = NSWeak<SAMineViewController>(this);
        // Set on every pass, so a reused menu cell reports to this page. The page owns the table
        // and through it the cell, hence the weak pointer.
        cell->setMineMenuClickBlock([weak](NSInteger index) {
            if (auto page = weak.lock()) page->menuItemTapped(index);
        });
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<SAMineSingleCell>(
        table.dequeueReusableCellWithIdentifier(SAMineSingleCell::kReuseIdentifier, indexPath));
    // Row 1 maps to entry 0 and row 3 to entry 2. Row 0 has returned above, so the subtraction
    // cannot go below zero.
    const size_t index = size_t(indexPath.row - 1);
    if (!cell || index >= _dataSource.size()) return cell;
    const bool first = indexPath.row == 1;
    const bool last = index + 1 == _dataSource.size();
    // The rows together look like one rounded card: row 1 rounds its top, row 3 its bottom, and
    // row 2 passes noNeedCorners, which sets the radius to 0 and makes its corner bits irrelevant.
    // The red dot shows on row 3 while a newer version is known.
    cell->configDataWithTitle(_dataSource[index].title, _dataSource[index].icon, first ? kTopCorners : kBottomCorners,
                              indexPath.row == 3 && _needUpdate, !first && !last);
    // Numbered by entry and not by table row, so the first single row is "mineRow0".
    cell->setAccessibilityIdentifier("mineRow" + std::to_string(index));
    // The certification walk taps this one; the card holds it so that the row keeps its own.
    if (cell->cView) cell->cView->setAccessibilityIdentifier(first ? "mineCertification" : "");
    return cell;
}

CGFloat SAMineViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // 62 units is also the card height in SAMineSingleCell, so neighbouring cards touch without a
    // gap; changing one value alone would split or overlap them.
    return lvAdaptedWidth(indexPath.row == 0 ? 104 : 62);
}

CGFloat SAMineViewController::heightForHeaderInSection(UITableView&, NSInteger) { return 0; }
CGFloat SAMineViewController::heightForFooterInSection(UITableView&, NSInteger) { return 0; }

void SAMineViewController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    auto navigation = navigationController();
    // Row 1 asks the server first, since its target page depends on the certification state. Row 0
    // matches no branch, as its items report through the menu block.
    if (indexPath.row == 1) requestForState();
    else if (indexPath.row == 2 && navigation) navigation->pushViewController(NSNew<SASettingViewController>(), true);
    else if (indexPath.row == 3 && navigation) navigation->pushViewController(NSNew<SAAboutMineViewController>(), true);
}

void SAMineViewController::menuItemTapped(NSInteger index) {
    auto navigation = navigationController();
    // Without a navigation controller there is nowhere to push, so the tap is dropped.
    if (!navigation) return;
    if (index == 0) navigation->pushViewController(NSNew<SAMyShareViewController>(), false);
    else if (index == 1) navigation->pushViewController(NSNew<SAFileMainViewController>(), true);
    else if (index == 2) navigation->pushViewController(NSNew<SACloudOrderListVC>(), false);
}

void SAMineViewController::gotoEditUserInfoVC() {
    if (auto navigation = navigationController()) navigation->pushViewController(NSNew<SAUserInfoViewController>(), true);
}

// ---- Certification ----

void SAMineViewController::requestForState() {
    const std::string account = SAUserInfo::getAccount().value_or("");
    // One question at a time: a second tap while it is out would open two pages.
    if (account.empty() || _asking) return;
    // Set before the request goes out and cleared in both the success and the failure callback; a
    // path that left it set would block this row for the rest of the page's life.
    _asking = true;
    STProgressHUD::show();
    auto weak = NSWeak<SAMineViewController>(this);
    SAMineModuleRequest::getCompanyCertificationStateWithParam(
        NSDictionary{{"phone", account}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            // Cleared before the reply is examined, so the early returns below still allow another
            // tap.
            if (page) page->_asking = false;
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!model || model->code() != 1000) {
                // A missing model means the reply could not be read and gives the general network
                // text; otherwise the server's own message is shown.
                STProgressHUD::saas_otherShowErrorWithStatus(model ? model->msg() : NSLocalizedString("network_error", ""));
                return;
            }
            // Looked up when the reply arrives, because the page may have been freed or taken off
            // its stack during the wait.
            auto navigation = page ? page->navigationController() : nullptr;
            if (!navigation) return;
            auto record = model->data().isDictionary() ? mj_objectWithKeyValues<SACertificationInfoModel>(model->data()) : nullptr;
            // Empty when there is no record or its status has no matching state page; both cases
            // lead to the company certification form instead.
            const auto state = record ? SACertificationInfoModel::pageStateOfStatus(record->status) : std::nullopt;
            if (!state) return navigation->pushViewController(NSNew<SACompanyCerViewController>(), true);
            auto statePage = NSNew<SACertificationStateViewController>();
            // The record and the state are set before the push, so the page has both by the time
            // its view loads.
            statePage->setInfoModel(record);
            statePage->setState(*state);
            navigation->pushViewController(statePage, true);
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            if (auto page = weak.lock()) page->_asking = false;
        });
}

// ---- Avatar ----

void SAMineViewController::changeUserAvatarAction() {
    auto weak = NSWeak<SAMineViewController>(this);
    // The chosen index goes on unchanged as the type: 0 opens the camera, 1 the photo picker, 2
    // sends the avatar change without an upload.
    SAActionSheetView::showWithButtonTitles({mineText("mine_sheet_1"), mineText("mine_sheet_2"), mineText("mine_sheet_3")},
                                            [weak](NSInteger index) {
                                                if (auto page = weak.lock()) page->changeUserAvatarActionWithType(index);
                                            });
}

void SAMineViewController::changeUserAvatarActionWithType(NSInteger type) {
    auto me = self<SAMineViewController>();
    if (type == 0) {
        SACameraOpening::presentCameraIfAllowed(me);
    } else if (type == 1) {
        auto picker = NSNew<TZImagePickerController>();
        // At most one picture can be chosen, which is why the delegate method reads just the first
        // photo.
        picker->initWithMaxImagesCount(1, 4, std::weak_ptr<TZImagePickerControllerDelegate>(me), true);
        picker->allowPickingVideo = false;
        // The picker's own cropping stays off, since presentCrop sends the picked photo through
        // this app's crop page.
        picker->allowCrop = false;
        picker->allowPickingOriginalPhoto = false;
        picker->setModalPresentationStyle(UIModalPresentationFullScreen);
        presentViewController(picker, true);
    } else if (type == 2) {
        auto weak = NSWeak<SAMineViewController>(this);
        SAMineModuleRequest::changeAvatarWithParame(
            NSDictionary{{"fileName", std::string()}},
            [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                auto model = mj_objectWithKeyValues<SABaseModel>(reply);
                if (!model || model->code() != 1000) return SACommonTools::showAccountWithMessage(model);
                STProgressHUD::saas_showWithStatus(mineText("mine_update_success"));
                if (auto page = weak.lock()) {
                    // Dropping the key also stops an upload still under way: its completion finds
                    // no key and does not register the older picture over this change.
                    page->_uploadAvatarKey.reset();
                    page->loadUserInfo();
                }
                postProfileChanged();
            },
            mineDismissOnly());
    }
}

void SAMineViewController::showCameraDeniedAlert() { SACameraOpening::showDeniedAlert(*this); }

void SAMineViewController::imagePickerControllerDidFinishPickingPhotos(TZImagePickerController& picker,
                                                                       const std::vector<std::shared_ptr<UIImage>>& photos,
                                                                       const std::vector<PHAsset::Ptr>&, bool) {
    // An empty result or a null first photo ends here, before anything is dismissed or cropped.
    if (photos.empty() || !photos.front()) return;
    // The picker is still on screen while it answers: the crop page comes once it has gone.
    auto me = self<SAMineViewController>();
    auto picture = photos.front();
    // The strong pointer keeps the page alive until the picker has gone; it is released together
    // with the completion block.
    picker.dismissViewControllerAnimated(true, [me, picture] { me->presentCrop(picture); });
}

void SAMineViewController::didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info) {
    const auto found = info.find(UIImagePickerControllerOriginalImage);
    // A missing entry, or one that is not an image, becomes null; the camera is then dismissed and
    // no crop page follows.
    auto picture = found == info.end() ? nullptr : std::dynamic_pointer_cast<UIImage>(found->second);
    auto me = self<SAMineViewController>();
    picker.dismissViewControllerAnimated(true, [me, picture] {
        if (picture) me->presentCrop(picture);
    });
}

void SAMineViewController::presentCrop(const UIImage::Ptr& picture) {
    auto crop = NSNew<SACropImageViewController>();
    crop->setPrepareImage(picture);
    auto weak = NSWeak<SAMineViewController>(this);
    // The crop page keeps this block and can outlive the tab page, so it holds the page weakly and
    // a late result is dropped.
    crop->setCropImageBlock([weak](const UIImage::Ptr& image) {
        auto page = weak.lock();
        if (!page) return;
        // Kept on the page because the picture is needed twice more: for the upload, once the
        // address has arrived, and for local storage after registration.
        page->_recAvatarImg = image;
        page->submitAvatarAction();
    });
    presentViewController(crop, false);
}

void SAMineViewController::submitAvatarAction() {
    if (!_recAvatarImg) {
        STProgressHUD::saas_showWithStatus(mineText("mine_change_avatatr_tips"));
        return;
    }
    // URL-safe on one line: the account's standard Base64 would put "/", "+" and line breaks in the name.
    const std::string name = SAUserInfoViewController::avatarObjectName(LVDate::lv_getCurrentTimeStamp(),
                                                                        SAUserInfo::getAccount().value_or(""));
    // Saved before the request because the upload's completion reads it back. The name sent here
    // and the one registered later must be the same, or the account would point to an object that
    // was not uploaded.
    _uploadAvatarKey = name;
    STProgressHUD::show();
    auto weak = NSWeak<SAMineViewController>(this);
    SAMineModuleRequest::getUploadAvatarUrlWithParame(
        NSDictionary{{"fileName", name}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // Stays a null value when the data is not a dictionary, so the string test below
            // covers a missing address and one of the wrong type alike.
            const PlistValue url = model && model->data().isDictionary() ? model->data()["url"] : PlistValue();
            if (!model || model->code() != 1000 || !url.isString() || url.stringValue().empty()) {
                STProgressHUD::dismiss();
                SACommonTools::showAccountWithMessage(model);
                return;
            }
            // The progress display stays up through the upload and registration; if the page has
            // gone the chain stops, so it must be ended here.
            if (auto page = weak.lock()) page->uploadAvatarImgWithUrl(url.stringValue());
            else STProgressHUD::dismiss();
        },
        mineDismissOnly());
}

void SAMineViewController::uploadAvatarImgWithUrl(const std::string& url) {
    auto weak = NSWeak<SAMineViewController>(this);
    SAAvatarUpload::put(url, _recAvatarImg, [weak] {
        auto page = weak.lock();
        // The key is empty once a change has been registered or the avatar has been reset, and
        // there is then nothing left to register.
        if (!page || !page->_uploadAvatarKey) return STProgressHUD::dismiss();
        page->registerAvatar(*page->_uploadAvatarKey);
    });
}

void SAMineViewController::registerAvatar(const std::string& name) {
    auto weak = NSWeak<SAMineViewController>(this);
    // The last step: it ties the uploaded object to the account by name. Until code 1000 comes
    // back, the stored picture and the header stay as they were.
    SAMineModuleRequest::changeAvatarWithParame(
        NSDictionary{{"fileName", name}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!model || model->code() != 1000) return SACommonTools::showAccountWithMessage(model);
            STProgressHUD::saas_showWithStatus(mineText("mine_update_success"));
            if (auto page = weak.lock()) {
                page->_uploadAvatarKey.reset();
                // Stored before configData, which reads the saved picture, so the header shows the
                // new avatar without waiting for a download.
                SAUserInfo::saveUserAvatarWithImage(page->_recAvatarImg);
                page->loginTopView()->configData();
            }
            // Posted after the picture is saved, so observers that read the stored avatar find the
            // new one. It also goes out when this page has gone, since the account has changed
            // either way.
            postProfileChanged();
        },
        mineDismissOnly());
}

// ---- Guide ----

void SAMineViewController::guideAlert() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The flag lives in the user defaults, so the guide appears once per installation and not once
    // per page.
    if (defaults->boolForKey("SA_min_first_show")) return;
    // Stored before it shows, so a kill while it is up does not bring it back.
    defaults->setBool(true, "SA_min_first_show");
    defaults->synchronize();
    auto guide = NSNew<SAGuideMinViewController>();
    guide->setUserViewDidLoad([](GuideMaskViewController& shown) { shown.setMaskBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.8)); });
    guide->setPageDidLoad([](GuideMaskViewController&, NSInteger) {});
    guide->show();
}
