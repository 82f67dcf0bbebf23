/*
 * Shows the account's avatar, nickname and security rows, and carries out the avatar and nickname
 * changes. A new avatar passes through a chain in which each step starts the next: pick, crop, ask
 * for an upload address, upload, register the name. _recAvatarImg and _uploadAvatarKey carry the
 * picture and its name along that chain, as _recUsername carries the nickname from the dialog to
 * the request. A change counts once the service answers 1000; the row is then refreshed if the
 * page still exists, and a notification tells the rest of the app.
 */
#include "account/SAUserInfoViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "account/SAAccountSafeViewController.h"
#include "account/SAAvatarUpload.h"
#include "account/SAAccountCommon.h"
#include "account/SAFormTableLook.h"
#include "account/SAUserInfoModel.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/NSString+Replace.h"
#include "common/controls/SACropImageViewController.h"
#include "common/hud/STProgressHUD.h"
#include "common/hud/SAToastHud.h"
#include "common/tools/SACommonTools.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

std::string userInfoText(const std::string& key) { return NSLocalizedString(key, ""); }

void showUserInfoAccountCode(NSInteger code) { STProgressHUD::saas_otherShowErrorWithStatus(SACommonTools::accountMessageForCode(code)); }

// The progress display spans whole request chains, so a failed request has to take it down here or
// it would stay on screen. No message is shown.
SARequestFail userInfoDismissOnly() {
    return [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); };
}

// The reply handlers call this outside their check for a living page, so observers learn of a
// change even when the page has been closed meanwhile.
void postProfileChanged() { NSNotificationCenter::defaultCenter()->postNotificationName(SANoticeUpdateUSerInfo); }

std::string trimmedNickname(const std::string& value) {
    const size_t first = value.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks ends here, because substr with npos as its start would throw. For
    // "  Ann Lee \n" first is 2 and the last kept index 8, so the length is 8 - 2 + 1 = 7 and "Ann
    // Lee" remains, inner blank included.
    if (first == std::string::npos) return {};
    return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// ---- The rows ----

void SAUserInfoFormModel::init() { setupSections(); }

// The positions are relied on elsewhere: avatar at section 0 row 0, nickname at section 0 row 1,
// security in section 1. Taps, row updates and reloads use these numbers, so a moved row needs
// changes there too.
void SAUserInfoFormModel::setupSections() {
    const auto profile = SAUserInfo::userInfo()->userInfoModel();
    auto avatar = SAFormTableLook::row(userInfoText("mine_userinfo_item1"), LVFormItemModel::AccessoryAvatar);
    avatar->showLine = true;
    avatar->avatarImg = SAUserInfo::getUserAvatar();
    if (!avatar->avatarImg) avatar->avatarImg = UIImage::imageNamed("mine_small_avatar");
    avatar->cellHeight = lvAdaptedWidth(52);
    auto nickname = SAFormTableLook::row(userInfoText("mine_userinfo_item2"), LVFormItemModel::AccessoryArrow);
    // The row gets its own copy of the nickname, so a later change must be written into the row as
    // well. The profile can be null, which leaves the text empty.
    nickname->detailText = profile ? profile->nickname : std::string();
    auto security = SAFormTableLook::row(userInfoText("mine_userinfo_item3"), LVFormItemModel::AccessoryArrow);
    auto first = NSNew<LVFormSectionModel>();
    first->itemArray = LVFormSectionModel::Items{avatar, nickname};
    auto second = NSNew<LVFormSectionModel>();
    second->itemArray = LVFormSectionModel::Items{security};
    _sectionArray = {first, second};
}

// ---- The page ----

std::string SAUserInfoViewController::avatarObjectName(const std::string& timestamp, const std::string& account) {
    std::string encoded;
    // Rewrites Base64 so it fits in a file name: '/' would split a path, and padding and line
    // breaks are dropped. The account "ab?" encodes to "YWI/" and becomes "YWI_"; with timestamp
    // "1700000000" the result is "avatar_1700000000YWI_.png".
    for (char c : LVString::lv_encodingBase64WithString(account)) {
        if (c == '+') encoded.push_back('-');
        else if (c == '/') encoded.push_back('_');
        else if (c != '=' && c != '\n' && c != '\r') encoded.push_back(c);
    }
    return "avatar_" + timestamp + encoded + ".png";
}

LVFormItemModel::Ptr SAUserInfoViewController::item(NSInteger section, NSInteger row) const {
    // Null until viewDidLoad has made the form model; callers that change a row test for it.
    return _formModel ? SAFormTableLook::item(_formModel->sectionArray(), section, row) : nullptr;
}

void SAUserInfoViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    navigationItem()->setTitle(userInfoText("mine_userinfo_title"));
    // The form model must exist before the table does, because the section and row counts
    // dereference it without a check.
    _formModel = NSNew<SAUserInfoFormModel>();
    auto self = std::static_pointer_cast<SAUserInfoViewController>(shared_from_this());
    _tableView = SAFormTableLook::makeTable(self, self);
    view()->addSubview(_tableView);
}

void SAUserInfoViewController::viewWillLayoutSubviews() {
    // Layout may be requested before the table has been made. Setting the frame here also lets it
    // follow later changes of the view's size.
    if (!_tableView) return;
    const CGRect bounds = view()->bounds();
    _tableView->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - lvTabbarSafeBottomMargin()));
}

NSInteger SAUserInfoViewController::numberOfSectionsInTableView(UITableView&) { return NSInteger(_formModel->sectionArray().size()); }
NSInteger SAUserInfoViewController::numberOfRowsInSection(UITableView&, NSInteger section) {
    return SAFormTableLook::rowCount(_formModel->sectionArray(), section);
}
UITableViewCell::Ptr SAUserInfoViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& path) {
    return SAFormTableLook::cell(tableView, path, item(path.section, path.row),
                                 std::static_pointer_cast<SAUserInfoViewController>(shared_from_this()));
}
CGFloat SAUserInfoViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& path) {
    return SAFormTableLook::rowHeight(item(path.section, path.row));
}
CGFloat SAUserInfoViewController::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SAFormTableLook::headerHeight(section);
}
UIView::Ptr SAUserInfoViewController::viewForHeaderInSection(UITableView&, NSInteger section) {
    return SAFormTableLook::headerView(section);
}

void SAUserInfoViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    // A row's own action runs in addition to the navigation below, not instead of it.
    if (auto model = item(path.section, path.row); model && model->executeCode) model->executeCode();
    // Section 1 is decided by section alone, so a row added there would open the security page
    // too; in section 0 the row number decides.
    if (path.section == 1) {
        if (auto navigation = navigationController()) navigation->pushViewController(NSNew<SAAccountSafeViewController>(), true);
    } else if (path.row == 0) {
        changeUserAvatarAction();
    } else if (path.row == 1) {
        changeUsernameAction();
    }
}

// A tap on the picture does the same as a tap on its row. The arguments can be ignored because
// only one row carries an avatar.
void SAUserInfoViewController::changeAvatarActionWithModel(const LVFormItemModel::Ptr&, const NSIndexPath&) { changeUserAvatarAction(); }

// ---- Avatar ----

void SAUserInfoViewController::changeUserAvatarAction() {
    auto weak = NSWeak(this);
    // The index passed on is the button's place in this list, and changeUserAvatarActionWithType
    // gives 0, 1 and 2 their meaning, so the titles cannot be reordered alone.
    SAActionSheetView::showWithButtonTitles({userInfoText("mine_sheet_1"), userInfoText("mine_sheet_2"), userInfoText("mine_sheet_3")}, [weak](NSInteger index) {
        if (auto page = weak.lock()) page->changeUserAvatarActionWithType(index);
    });
}

void SAUserInfoViewController::changeUserAvatarActionWithType(NSInteger type) {
    if (type == 0 || type == 1) {
        auto picker = NSAlloc<UIImagePickerController>();
        picker->init();
        picker->setSourceType(type == 0 ? UIImagePickerControllerSourceTypeCamera : UIImagePickerControllerSourceTypePhotoLibrary);
        picker->setDelegate(std::static_pointer_cast<SAUserInfoViewController>(shared_from_this()));
        presentViewController(picker, true);
        return;
    }
    // Indexes other than the three handled ones do nothing.
    if (type != 2) return;
    NSDictionary body;
    body["fileName"] = "";
    auto weak = NSWeak(this);
    // This choice uploads no picture. The page reloads the profile afterwards, because the address
    // of the picture now in force is known only to the service.
    SAMineModuleRequest::changeAvatarWithParame(
        body,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            const NSInteger code = SAAccountCommon::replyCode(reply);
            if (code != 1000) {
                STProgressHUD::dismiss();
                showUserInfoAccountCode(code);
                return;
            }
            if (auto page = weak.lock()) {
                // Without a key, an upload still under way stops in uploadAvatarImgWithUrl instead
                // of registering its picture over this newer choice.
                page->_uploadAvatarKey.reset();
                page->loadUserInfo();
            }
            postProfileChanged();
        },
        userInfoDismissOnly());
}

void SAUserInfoViewController::didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info) {
    const auto found = info.find(UIImagePickerControllerOriginalImage);
    // A missing entry or one that is not an image gives null; the picker then closes and nothing
    // else happens.
    auto picture = found == info.end() ? nullptr : std::dynamic_pointer_cast<UIImage>(found->second);
    auto self = std::static_pointer_cast<SAUserInfoViewController>(shared_from_this());
    // The crop page is presented from the completion because UIKit will not present a second
    // controller from this page while the picker is still up. The strong capture keeps the page
    // until the animation has ended.
    picker.dismissViewControllerAnimated(true, [self, picture] {
        if (picture) self->presentCrop(picture);
    });
}

void SAUserInfoViewController::presentCrop(const UIImage::Ptr& picture) {
    auto crop = NSNew<SACropImageViewController>();
    crop->setPrepareImage(picture);
    auto weak = NSWeak(this);
    // The page holds the crop controller while presenting it, and that controller holds this
    // block, hence the weak reference.
    crop->setCropImageBlock([weak](const UIImage::Ptr& image) {
        if (auto page = weak.lock()) page->croppedImage(image);
    });
    presentViewController(crop, false);
}

void SAUserInfoViewController::croppedImage(const UIImage::Ptr& image) {
    _recAvatarImg = image;
    submitAvatarAction();
}

void SAUserInfoViewController::submitAvatarAction() {
    // Stops before any request when cropping delivered no picture.
    if (!_recAvatarImg) {
        STProgressHUD::saas_showWithStatus(userInfoText("mine_avatar_tips"));
        return;
    }
    const std::string name = avatarObjectName(LVDate::lv_getCurrentTimeStamp(), SAUserInfo::getAccount().value_or(""));
    // The name is stored because it is needed twice: the upload address is requested for it, and
    // registerAvatar must send the very same one. Building it again later would give another
    // timestamp and so another name.
    _uploadAvatarKey = name;
    NSDictionary params;
    params["fileName"] = name;
    // Stays up through address request, upload and registration, so each way out of the chain has
    // to dismiss it.
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SAMineModuleRequest::getUploadAvatarUrlWithParame(
        params,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // -1 stands for a reply that could not be read as a model, which keeps it apart from
            // the success code 1000.
            const NSInteger code = model ? model->code() : -1;
            const PlistValue url = model && model->data().isDictionary() ? model->data()["url"] : PlistValue();
            // Code 1000 alone is not enough: without a non-empty url text there is nowhere to
            // upload to, so the chain ends here.
            if (code != 1000 || !url.isString() || url.stringValue().empty()) {
                STProgressHUD::dismiss();
                showUserInfoAccountCode(code);
                return;
            }
            if (auto page = weak.lock()) page->uploadAvatarImgWithUrl(url.stringValue());
            else STProgressHUD::dismiss();
        },
        userInfoDismissOnly());
}

void SAUserInfoViewController::uploadAvatarImgWithUrl(const std::string& url) {
    auto weak = NSWeak(this);
    SAAvatarUpload::put(url, _recAvatarImg, [weak] {
        auto page = weak.lock();
        // The key is gone when a registration or the change without upload has succeeded in the
        // meantime; this upload is then left unregistered.
        if (!page || !page->_uploadAvatarKey) return STProgressHUD::dismiss();
        page->registerAvatar(*page->_uploadAvatarKey);
    });
}

void SAUserInfoViewController::registerAvatar(const std::string& name) {
    NSDictionary body;
    // The name refers to the text inside _uploadAvatarKey, which the reply handler resets. It is
    // copied into the body here and must not be captured by reference.
    body["fileName"] = name;
    auto weak = NSWeak(this);
    SAMineModuleRequest::changeAvatarWithParame(
        body,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // The progress display goes first, so that dismissing it cannot remove the message
            // shown afterwards.
            STProgressHUD::dismiss();
            const NSInteger code = SAAccountCommon::replyCode(reply);
            if (code != 1000) {
                showUserInfoAccountCode(code);
                return;
            }
            STProgressHUD::saas_showWithStatus(userInfoText("mine_update_success"));
            if (auto page = weak.lock()) {
                page->_uploadAvatarKey.reset();
                // The cropped picture is already at hand, so it is saved and shown directly,
                // without the download that loadUserInfo makes.
                SAUserInfo::saveUserAvatarWithImage(page->_recAvatarImg);
                // The row model is changed before the reload, because the reloaded cell is built
                // from it.
                if (auto row = page->item(0, 0)) row->avatarImg = page->_recAvatarImg;
                page->reloadAvatarRow();
            }
            postProfileChanged();
        },
        userInfoDismissOnly());
}

void SAUserInfoViewController::reloadAvatarRow() {
    if (_tableView) _tableView->reloadRowsAtIndexPaths({NSIndexPath::indexPathForRow(0, 0)}, UITableViewRowAnimationNone);
}

void SAUserInfoViewController::loadUserInfo() {
    auto weak = NSWeak(this);
    SAMineModuleRequest::getUserInfoWithParame(
        NSDictionary(),
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // The data must be a dictionary before it reaches applyProfile, which would otherwise
            // install a blank profile.
            if (!model || model->code() != 1000 || !model->data().isDictionary()) {
                showUserInfoAccountCode(model ? model->code() : -1);
                return;
            }
            STProgressHUD::saas_showWithStatus(userInfoText("mine_update_success"));
            // Passes false because the avatar is fetched just below with a completion that updates
            // the row; with true the picture would be fetched without the page hearing of it. The
            // profile is applied even when the page has gone.
            auto profile = SAUserInfoModel::applyProfile(model->data(), false);
            if (!profile) return;
            SAUserInfoModel::fetchAvatar(profile->headPictureUrl, [weak](bool saved) {
                auto page = weak.lock();
                // When nothing was saved, the row keeps the picture it already shows.
                if (!page || !saved) return;
                if (auto row = page->item(0, 0)) row->avatarImg = SAUserInfo::getUserAvatar();
                page->reloadAvatarRow();
            });
        },
        userInfoDismissOnly());
}

// ---- Nickname ----

void SAUserInfoViewController::changeUsernameAction() {
    const auto profile = SAUserInfo::userInfo()->userInfoModel();
    // Starts from the current nickname, which fills the input field and is what gets submitted if
    // the user types nothing.
    _recUsername = profile ? profile->nickname : std::string();
    auto weak = NSWeak(this);
    SAAlertView::showWithTitleInputText(
        userInfoText("mine_change_nickname"), _recUsername, userInfoText("device_mine_userNickname"), 20,
        {userInfoText("msg_filter_cancel_btn"), userInfoText("msg_filter_submit_btn")},
        [weak](const std::string& typed) {
            // Trimming happens as the text is stored, so the check and the request both work on
            // the trimmed form.
            if (auto page = weak.lock()) page->_recUsername = trimmedNickname(typed);
        },
        [weak](NSInteger index) {
            auto page = weak.lock();
            // 1 is the second title, submit; cancel is 0 and leaves the nickname alone.
            if (!page || index != 1) return;
            if (!Replace::matchAction(page->_recUsername)) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSString::stringWithFormat(userInfoText("device_inputlimits"), std::string("20")));
                return;
            }
            page->submitNicknameAction();
        });
}

void SAUserInfoViewController::submitNicknameAction() {
    // Catches what trimming has emptied, such as a nickname of blanks only, before a request is
    // made.
    if (LVString::lv_checkEmptyWithString(_recUsername)) {
        STProgressHUD::saas_showWithStatus(userInfoText("mine_nickname_tips"));
        return;
    }
    NSDictionary body;
    body["nickname"] = _recUsername;
    STProgressHUD::show();
    auto weak = NSWeak(this);
    // _recUsername can change if the dialog is opened again while the request runs, so the handler
    // keeps the text that was actually sent and shows that.
    const std::string name = _recUsername;
    SAMineModuleRequest::changeUsernameWithParame(
        body,
        [weak, name](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const NSInteger code = SAAccountCommon::replyCode(reply);
            // For this request 1001 has a message of its own and must be tested before the general
            // branch. It is a service code, unrelated to the 1001 that SATouchIDManager reports.
            if (code == 1001) {
                STProgressHUD::saas_otherShowErrorWithStatus(userInfoText("mine_nickname_tips1"));
                return;
            }
            if (code != 1000) {
                showUserInfoAccountCode(code);
                return;
            }
            if (auto page = weak.lock()) {
                // item takes the section first and indexPathForRow takes the row first, so (0, 1)
                // here and (1, 0) below both mean the nickname row.
                if (auto row = page->item(0, 1)) row->detailText = name;
                page->_tableView->reloadRowsAtIndexPaths({NSIndexPath::indexPathForRow(1, 0)}, UITableViewRowAnimationNone);
            }
            postProfileChanged();
            SAToastHud::shareInstance()->showMessageWithHud(userInfoText("mine_nickname_modify_success"));
        },
        userInfoDismissOnly());
}
