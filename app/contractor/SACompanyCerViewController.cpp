/*
 * Runs the certification form from filling in to sending. Row models built at load time hold the
 * texts; cells edit them in place, and the checks and the request body read them back by row
 * number. Submitting is a chain in which each step starts the next on success: check the rows, ask
 * for an upload address, upload the picture, send the record, then push the state page. Two flags
 * steer it: _isUploadPhoto says a picture is present, and _submitting blocks a second start while
 * a request is out. The record, the preset picture and the read-only flag must be set before the
 * view loads.
 */
#include "contractor/SACompanyCerViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "SDWebImage/UIImageView+WebCache.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/categories/NSString+Replace.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACameraOpening.h"
#include "contractor/SACerStatusView.h"
#include "contractor/SACertificationStateViewController.h"
#include "contractor/SACompanyCerCell.h"
#include "network/SABaseModel.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

// These indices, the key list below and the order of dataArray in creatSourceData describe the
// same rows. Moving a row means changing all three, or a text is checked by the wrong rule or sent
// under the wrong key: row 5, for instance, is the optional staff contact and goes out as
// korContacts.
constexpr size_t kCerCompanyRow = 0, kCerContactRow = 1, kCerStaffRow = 5;
// The keys the rows' texts go out under, in row order.
constexpr const char* kCerBodyKeys[] = {"enterpriseName", "contacts", "phone", "city", "enterpriseSite", "korContacts"};

UIColor::Ptr cerFormHex(const char* text) { return LVColor::lv_colorWithHexString(text); }
std::string cerFormText(const char* key) { return NSLocalizedString(key, ""); }

// A record's field, or nothing without a record.
std::string cerFormFilled(const SACertificationInfoModel::Ptr& record, std::string SACertificationInfoModel::*field) {
    // The dereference binds tighter than the member access, so this reads the chosen field of the
    // record itself.
    return record ? *record.*field : std::string();
}

// The item name without its first character, the required mark.
std::string cerFormWithoutMark(const std::string& name) { return NSString::substringFromIndex(name, std::min<NSUInteger>(1, NSString::length(name))); }

}  // namespace

// The button starts 16 down and is 44 high, which leaves 12 below it in the 72 bar; the other 34
// points go to the bottom inset.
CGFloat SACompanyCerViewController::bottomBarHeight() { return SACerStatusView::hasBottomInset() ? 106 : 72; }

void SACompanyCerViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(cerFormHex("f7f7f8"));
    setTitle(cerFormText("mine_item0Title"));
    // The rows come first because the table set up next takes its row count and contents from
    // dataArray.
    creatSourceData();
    setupTableview();
}

void SACompanyCerViewController::creatSourceData() {
    const std::string section = cerFormText("mine_companyCer_info");
    std::string staff = cerFormFilled(infoModel, &SACertificationInfoModel::korContacts);
    // Only the read-only form fills in a word for a missing staff contact. In the editable form
    // that word would count as input and be sent as a name.
    if (staff.empty() && fromCerTerminal) staff = cerFormText("none");
    // The arguments are section, item name, text, placeholder and length limit. A missing account
    // leaves the phone row empty, and as the row can't be edited, traverseModelArray then stops
    // the submit there.
    dataArray = {
        SACompanyItemModel::modelWithSectionName(section, cerFormText("mine_companyCer_compName"),
                                                 cerFormFilled(infoModel, &SACertificationInfoModel::enterpriseName),
                                                 cerFormText("mine_companyCer_inputCompname"), 50),
        SACompanyItemModel::modelWithSectionName(section, cerFormText("mine_companyCer_contact"),
                                                 cerFormFilled(infoModel, &SACertificationInfoModel::contacts),
                                                 cerFormText("mine_companyCer_inputContact"), 10),
        // The applicant is the signed-in account, whatever the record says.
        SACompanyItemModel::modelWithSectionName(section, cerFormText("mine_companyCer_phne"), SAUserInfo::getAccount().value_or(""),
                                                 cerFormText("Login_Input_Phone"), 0),
        SACompanyItemModel::modelWithSectionName(section, cerFormText("mine_companyCer_mainCity"),
                                                 cerFormFilled(infoModel, &SACertificationInfoModel::city),
                                                 cerFormText("mine_companyCer_inputCity"), 10),
        SACompanyItemModel::modelWithSectionName(section, cerFormText("mine_companyCer_address"),
                                                 cerFormFilled(infoModel, &SACertificationInfoModel::enterpriseSite),
                                                 cerFormText("mine_companyCer_inputAddress"), 100),
        SACompanyItemModel::modelWithSectionName(section, cerFormText("mine_companyCer_staff"), staff,
                                                 cerFormText("mine_companyCer_inputStaff"), 10),
    };
}

void SACompanyCerViewController::setupTableview() {
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    const CGFloat tableWidth = std::max<CGFloat>(0, W - 30);

    // Only the curved top of the white card shows: it opens the rows' card.
    auto header = NSNew<UIView>();
    // The white card runs from 15 to 46 inside a header that ends at 31, so clipping cuts off its
    // lower rounded corners and leaves 16 points that join the first row.
    header->setFrame(CGRectMake(0, 0, tableWidth, 31));
    header->setBackgroundColor(cerFormHex("f7f7f8"));
    header->setClipsToBounds(true);
    auto top = NSNew<UIView>();
    top->setBackgroundColor(UIColor::whiteColor());
    top->layer()->setCornerRadius(12);
    top->layer()->setMasksToBounds(true);
    top->setFrame(CGRectMake(0, 15, tableWidth, 31));
    header->addSubview(top);

    auto footer = NSNew<UIView>();
    footer->setFrame(CGRectMake(0, 0, tableWidth, kFooterHeight));
    uploadView = NSNew<SACertificationUploadView>();
    // The page owns the upload view, so the view gets only a weak pointer back to it.
    uploadView->delegate = std::weak_ptr<SACertificationUploadViewDelegate>(self<SACompanyCerViewController>());
    // Set before any picture is shown below, because hideViews decides by it whether the close
    // button appears.
    uploadView->fromCerTeminal = fromCerTerminal;
    // The height is worked out from the full screen width, although the view itself is 30 points
    // narrower.
    uploadView->setFrame(CGRectMake(0, 0, tableWidth, SACertificationUploadView::heightForWidth(W)));
    footer->addSubview(uploadView);
    // This is the upload view's own image view, not a copy, so reading its image later gives
    // whatever the photo area shows at that moment.
    cerImgView = uploadView->showPhotoView;

    cerTableView = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
    cerTableView->setBackgroundColor(cerFormHex("f7f7f8"));
    cerTableView->setShowsVerticalScrollIndicator(false);
    cerTableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // Zero turns off UIKit's height estimates, so the content size comes from the exact row,
    // header and footer heights.
    cerTableView->setEstimatedRowHeight(0);
    cerTableView->setEstimatedSectionHeaderHeight(0);
    cerTableView->setEstimatedSectionFooterHeight(0);
    // Dequeuing for an index path needs a class registered under the identifier, so this must come
    // before the table first asks for cells.
    cerTableView->registerClass<SACompanyCerCell>(SACompanyCerCell::kReuseIdentifier);
    auto me = self<SACompanyCerViewController>();
    cerTableView->setDataSource(std::weak_ptr<UITableViewDataSource>(me));
    cerTableView->setDelegate(std::weak_ptr<UITableViewDelegate>(me));
    cerTableView->setTableHeaderView(header);
    cerTableView->setTableFooterView(footer);
    view()->addSubview(cerTableView);

    bottomView = NSNew<UIView>();
    bottomView->setBackgroundColor(UIColor::whiteColor());
    bottomView->layer()->setShadowColor(UIColor::blackColor()->colorWithAlphaComponent(0.07)->CGColor());
    bottomView->layer()->setShadowOffset(CGSizeMake(0, -1));
    bottomView->layer()->setShadowOpacity(1);
    bottomView->layer()->setShadowRadius(4);
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTag(kSubmitTag);
    button->setTitle(cerFormText("Feedback_Commit"), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    button->layer()->setCornerRadius(22);
    button->layer()->setMasksToBounds(true);
    button->setBackgroundImage(SACerStatusView::buttonGradient(), UIControlStateNormal);
    button->setAccessibilityIdentifier("companySubmit");
    // The button belongs to the page and holds the action, so the action takes the page weakly;
    // the picture callback further down shares the same pointer and may run after the page is
    // gone.
    auto weak = NSWeak<SACompanyCerViewController>(this);
    button->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->submitAction();
        },
        UIControlEventTouchUpInside, "submitAction:");
    bottomView->addSubview(button);
    // A read-only form has no submit button to tap, but the bar is still created, so layout needs
    // no special case.
    bottomView->setHidden(fromCerTerminal);
    view()->addSubview(bottomView);
    bottmBtn = button;

    // The licence counts as present once its picture is in the area: a record's picture only when it arrived.
    const std::string licence = infoModel ? infoModel->businessLicenseUrl : std::string();
    // The record's licence wins over a preset picture, which is then not used. Until the download
    // delivers an image, _isUploadPhoto stays false and submitAction refuses; a failed download
    // leaves it that way until the user picks a picture.
    if (!licence.empty()) {
        UIImageViewWebCache::sd_setImageWithURL(
            cerImgView, NSURL::URLWithString(licence),
            [weak](const UIImage::Ptr& image, const std::optional<NSError>&, SDImageCacheType, const std::shared_ptr<NSURL>&) {
                auto page = weak.lock();
                if (!page || !image || !page->uploadView) return;
                page->uploadView->hideViews();
                page->_isUploadPhoto = true;
            });
    } else if (uploadImg) {
        // selectImage is not set for a preset picture; startUploadFile finds it through cerImgView
        // instead.
        uploadView->showImage(uploadImg);
        uploadView->hideViews();
        _isUploadPhoto = true;
    }
    // Only the button's title changes for a certified record; the tap goes through the same checks
    // and requests.
    if (infoModel && infoModel->status == SACertificationInfoModel::kCertified)
        bottmBtn->setTitle(cerFormText("mine_companyCer_reCer"), UIControlStateNormal);
}

void SACompanyCerViewController::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    const CGRect bounds = view()->bounds();
    // The views are missing until setupTableview has run, so each is tested before it is placed.
    if (cerTableView)
        cerTableView->setFrame(CGRectMake(15, 0, std::max<CGFloat>(0, bounds.size.width - 30),
                                          std::max<CGFloat>(0, bounds.size.height - 30)));
    if (bottomView) {
        const CGFloat height = bottomBarHeight();
        // The bar sits on the bottom edge and was added after the table, so it is drawn over the
        // table's lower end. On a view 375 wide the button gets 305 points, 35 in from either
        // side.
        bottomView->setFrame(CGRectMake(0, bounds.size.height - height, bounds.size.width, height));
        if (bottmBtn) bottmBtn->setFrame(CGRectMake(35, 16, std::max<CGFloat>(0, bounds.size.width - 70), 44));
    }
}

NSInteger SACompanyCerViewController::numberOfRowsInSection(UITableView&, NSInteger) { return NSInteger(dataArray.size()); }

UITableViewCell::Ptr SACompanyCerViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SACompanyCerCell>(
        tableView.dequeueReusableCellWithIdentifier(SACompanyCerCell::kReuseIdentifier, indexPath));
    const NSInteger row = indexPath.row;
    // A row outside dataArray gets its cell back unconfigured rather than reading past the end.
    if (!cell || row < 0 || size_t(row) >= dataArray.size()) return cell;
    const auto& model = dataArray[size_t(row)];
    // Both values are written into the model before configWithModel, which reads them for the
    // strip, the input's identifier and whether the input can be edited.
    model->pathRow = row;
    model->fromCerTeminal = fromCerTerminal;
    cell->configWithModel(model);
    return cell;
}

CGFloat SACompanyCerViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // Row 0 is 20 points taller to hold the 19.5 strip above its name.
    return indexPath.row == 0 ? 90 : 70;
}

// ---- The licence picture ----

void SACompanyCerViewController::uploadCertification() {
    // A read-only record (its licence failed to load) takes no new picture: nothing could be sent.
    if (fromCerTerminal) return;
    auto weak = NSWeak<SACompanyCerViewController>(this);
    // The sheet's index is passed on unchanged, so the order of the two titles must match
    // changeUserAvatarActionWithType: 0 opens the camera, 1 the album, and other values do
    // nothing.
    SAActionSheetView::showWithButtonTitles({cerFormText("mine_sheet_1"), cerFormText("mine_sheet_2")}, [weak](NSInteger index) {
        if (auto page = weak.lock()) page->changeUserAvatarActionWithType(index);
    });
}

// Clearing the flag is enough to block submitting. selectImage keeps the former choice, which the
// next picked picture replaces before the flag is set again.
void SACompanyCerViewController::changeUploadPhotoState() { _isUploadPhoto = false; }

void SACompanyCerViewController::changeUserAvatarActionWithType(NSInteger type) {
    auto me = self<SACompanyCerViewController>();
    if (type == 1) {
        auto picker = NSNew<TZImagePickerController>();
        // At most one picture can be chosen, which is why the picker's answer is read from the
        // front of the list alone.
        picker->initWithMaxImagesCount(1, 4, std::weak_ptr<TZImagePickerControllerDelegate>(me), true);
        picker->allowPickingVideo = false;
        picker->allowTakeVideo = false;
        picker->allowTakePicture = false;
        picker->allowCrop = false;
        picker->allowPickingOriginalPhoto = false;
        picker->allowPickingGif = false;
        picker->setModalPresentationStyle(UIModalPresentationFullScreen);
        presentViewController(picker, true);
        return;
    }
    if (type != 0) return;
    SACameraOpening::presentCameraIfAllowed(me);
}

void SACompanyCerViewController::showCameraDeniedAlert() { SACameraOpening::showDeniedAlert(*this); }

void SACompanyCerViewController::tookPicture(const UIImage::Ptr& image) {
    // Both pickers end here. Without a picture the earlier choice and the flag stay as they were.
    if (!image) return;
    selectImage = image;
    if (uploadView && uploadView->getImageBlock) uploadView->getImageBlock(image);
    _isUploadPhoto = true;
}

void SACompanyCerViewController::imagePickerControllerDidFinishPickingPhotos(TZImagePickerController&,
                                                                             const std::vector<std::shared_ptr<UIImage>>& photos,
                                                                             const std::vector<PHAsset::Ptr>&, bool) {
    if (!photos.empty()) tookPicture(photos.front());
}

void SACompanyCerViewController::didFinishPickingMediaWithInfo(UIImagePickerController& picker, const UIImagePickerInfo& info) {
    const auto found = info.find(UIImagePickerControllerOriginalImage);
    // A missing entry or one of another type becomes null, which tookPicture ignores; the camera
    // is dismissed either way.
    auto picture = found == info.end() ? nullptr : std::dynamic_pointer_cast<UIImage>(found->second);
    tookPicture(picture);
    picker.dismissViewControllerAnimated(true);
}

// ---- Checking and sending ----

std::string SACompanyCerViewController::rowText(size_t row) const {
    // A row that doesn't exist reads as empty text, so callers can use the fixed row numbers
    // without checking the size.
    return row < dataArray.size() && dataArray[row] ? dataArray[row]->itemText : std::string();
}

bool SACompanyCerViewController::traverseModelArray() {
    const NSCharacterSet blanks = NSCharacterSet::characterSetWithCharactersInString(" \t");
    for (size_t row = 0; row < dataArray.size(); ++row) {
        auto& model = *dataArray[row];
        // The trimmed text is written back into the model, so the later pattern checks and the
        // request body work on it and not on what was typed.
        model.itemText = NSString::stringByTrimmingCharactersInSet(model.itemText, blanks);
        const std::string name = cerFormWithoutMark(model.itemName);
        // Emptiness is tested after trimming, so a row of blanks counts as empty. Only the staff
        // contact may pass that way.
        if (model.itemText.empty() && row != kCerStaffRow) {
            STProgressHUD::saas_otherShowErrorWithStatus(NSString::stringWithFormat(cerFormText("mine_cerTextSpace"), name));
            return false;
        }
        // Spaces at the ends are gone by now, so this catches inner ones: " Li Wei " becomes "Li
        // Wei" and is refused. It applies to every row, the address and a filled staff contact
        // included.
        if (model.itemText.find(' ') != std::string::npos) {
            STProgressHUD::saas_otherShowErrorWithStatus(NSString::stringWithFormat(cerFormText("mine_cerNameInputLimits"), name));
            return false;
        }
    }
    return true;
}

void SACompanyCerViewController::submitAction() {
    view()->endEditing(true);
    // The guard is tested before the rows, so a tap during a running submit neither trims texts
    // nor shows a message.
    if (_submitting || !traverseModelArray()) return;
    if (!_isUploadPhoto) {
        STProgressHUD::saas_otherShowErrorWithStatus(cerFormText("mine_cerPhotoNotUpload"));
        return;
    }
    // The pattern checks need the trimmed, non-empty text that traverseModelArray leaves behind,
    // so they come after it. The first failure ends the submit, and the user sees one message at a
    // time.
    if (!Replace::matchNumCharacterChinese(rowText(kCerCompanyRow))) {
        STProgressHUD::saas_otherShowErrorWithStatus(
            NSString::stringWithFormat(cerFormText("mine_cerNameInputLimits"), cerFormWithoutMark(cerFormText("mine_companyCer_compName"))));
        return;
    }
    if (!Replace::matchChineseAndCharacter(rowText(kCerContactRow))) {
        STProgressHUD::saas_otherShowErrorWithStatus(
            NSString::stringWithFormat(cerFormText("mine_cerContactInputLimits"), cerFormWithoutMark(cerFormText("mine_companyCer_contact"))));
        return;
    }
    const std::string staff = rowText(kCerStaffRow);
    // An empty staff contact skips the pattern check. Its name goes into the message whole, since
    // this row carries no required mark to cut off.
    if (!staff.empty() && !Replace::matchChineseAndCharacter(staff)) {
        STProgressHUD::saas_otherShowErrorWithStatus(
            NSString::stringWithFormat(cerFormText("mine_cerContactInputLimits"), cerFormText("mine_companyCer_staff")));
        return;
    }
    getUploadUrl();
}

void SACompanyCerViewController::getUploadUrl() {
    // Raised before the request goes out. Both callbacks lower it again, so a failed attempt can
    // be repeated, and the next step raises it for its own request.
    _submitting = true;
    STProgressHUD::show();
    auto weak = NSWeak<SACompanyCerViewController>(this);
    SAMineModuleRequest::getCertificationFileUploadAdressWithParam(
        NSDictionary{{"fileSuffix", "png"}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (page) page->_submitting = false;
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // Only code 1000 counts as success. A reply that can't be read as a model gets the
            // general failure text, otherwise the server's own message is shown.
            if (!model || model->code() != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(model ? model->msg() : cerFormText("Feedback_Upload_Fail"));
                return;
            }
            auto file = model->data().isDictionary() ? mj_objectWithKeyValues<SAGetFileModel>(model->data()) : nullptr;
            // An address without a name (or the reverse) cannot be uploaded to and then named.
            if (!file || file->url.empty() || file->fileName.empty()) {
                STProgressHUD::saas_otherShowErrorWithStatus(cerFormText("Feedback_Upload_Fail"));
                return;
            }
            // The progress display doesn't belong to the page, so it has to be taken down even
            // when the page is gone and the chain ends here.
            if (!page) return STProgressHUD::dismiss();
            // Kept on the page because two later steps need it: the upload uses the address, and
            // requestForSubmit sends the file name.
            page->fileModel = file;
            page->startUploadFile();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (auto page = weak.lock()) page->_submitting = false;
            STProgressHUD::dismiss();
        });
}

void SACompanyCerViewController::startUploadFile() {
    // A freshly picked picture goes before the one on display. The fallback covers a record's or
    // preset picture, which is uploaded again because each submit names a newly issued file.
    UIImage::Ptr picture = selectImage ? selectImage : (cerImgView ? cerImgView->image() : nullptr);
    // Returning here leaves _submitting false, as the address reply has already lowered it, so the
    // user can try again.
    if (!fileModel || !picture) {
        STProgressHUD::saas_otherShowErrorWithStatus(cerFormText("mine_cerPhotoNotUpload"));
        return;
    }
    _submitting = true;
    auto weak = NSWeak<SACompanyCerViewController>(this);
    // The record names the file: it goes out only once the file is there.
    SAMineModuleRequest::uploadAvatarUrlWithUrl(fileModel->url, picture,
                                                [weak](const std::optional<NSData>&, const std::optional<NSError>& error) {
                                                    auto page = weak.lock();
                                                    if (page) page->_submitting = false;
                                                    // An upload error ends the chain before the record
                                                    // is sent, so no record names a file that failed to
                                                    // upload.
                                                    if (error) {
                                                        STProgressHUD::saas_otherShowErrorWithStatus(error->localizedDescription());
                                                        return;
                                                    }
                                                    if (!page) return STProgressHUD::dismiss();
                                                    page->requestForSubmit();
                                                });
}

void SACompanyCerViewController::requestForSubmit() {
    NSDictionary body;
    // Row number and key position are the same index, so row 2 goes out as phone. An empty staff
    // contact is still sent, as an empty string.
    for (size_t row = 0; row < std::size(kCerBodyKeys); ++row) body[kCerBodyKeys[row]] = rowText(row);
    body["fileName"] = fileModel ? fileModel->fileName : std::string();
    _submitting = true;
    STProgressHUD::show();
    auto weak = NSWeak<SACompanyCerViewController>(this);
    SAMineModuleRequest::addCompanyCertificationWithParam(
        body,
        [weak, body](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Dismissed before the reply is examined, so that an error message shown below isn't
            // taken down with the progress display.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (page) page->_submitting = false;
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!model || model->code() != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(model ? model->msg() : cerFormText("network_error"));
                return;
            }
            if (!page) return;
            // The new record is built from what was sent, not from the reply. It has a file name
            // but no licence address, so the state page is given the picture itself.
            page->infoModel = mj_objectWithKeyValues<SACertificationInfoModel>(PlistValue(body));
            auto state = NSNew<SACertificationStateViewController>();
            state->setState(1);
            state->setInfoModel(page->infoModel);
            state->setUploadPhoto(page->cerImgView ? page->cerImgView->image() : nullptr);
            // The form stays below the state page on the navigation stack; without a navigation
            // controller nothing is pushed, although the record was accepted.
            if (auto navigation = page->navigationController()) navigation->pushViewController(state, true);
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // Lowering the flag lets the user submit again after a failed request; that starts
            // from the checks and asks for a new upload address.
            if (auto page = weak.lock()) page->_submitting = false;
            STProgressHUD::dismiss();
        });
}
