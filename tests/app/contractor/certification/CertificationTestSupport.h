/*
 * Builds a certification page inside the test window, drives it by touches and typed text, and
 * reads back both the screen and the requests the local cloud recorded. openForm and openState put
 * a fresh root page under the page they push, and the row, typing and album helpers then work on
 * the shared form pointer, so they need openForm first. A touch goes through tap, which lays the
 * window out, finds the view by its accessibility identifier and runs the loop until idle. Insets,
 * authorisations and the photo library are set through static calls and outlive a test, so set-up
 * and tear-down both put them back.
 */
#pragma once
// What the certification tests share: a signed-in account on one local cloud, the form or the state page
// pushed over a plain root page, pictures for the photo area, typing into the rows, the HUD's text and
// pictures of the window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "ImagePicker/TZImagePickerController.h"
#include "MJExtension/MJExtension.h"
#include "Photos/PHPhotoLibrary.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UIScreen.h"
#include "app/home/ScenePagesTestSupport.h"
#include "common/alerts/SAActionSheetView.h"
#include "common/hud/STProgressHUD.h"
#include "contractor/SACerStatusView.h"
#include "contractor/SACertificationStateViewController.h"
#include "contractor/SACompanyCerCell.h"
#include "contractor/SACompanyCerViewController.h"
#include "network/SABaseModel.h"
#include "network/requests/SAMineModuleRequest.h"
#include "platform/ImagePicker/ImagePickerTestSupport.h"
#include "support/Pixels.h"

namespace CertificationTest {

using namespace SceneTest;

inline constexpr const char* kAddressPath = "/v1/ums/get_upload_enterprise_file_url";
inline constexpr const char* kAddPath = "/v1/ums/enterprise/add";
inline constexpr const char* kGetPath = "/v1/ums/enterprise/get";
inline constexpr const char* kStoragePath = "/storage/object";

// The localised format with one text argument.
inline std::string formatted(const std::string& key, const std::string& argument) {
    // The key goes through localized before the argument is filled in, so an expectation carries
    // no fixed wording of its own.
    return NSString::stringWithFormat(localized(key), argument);
}
// The text the application reads out of a refusal's reply ({"code", "msg": "refused"}).
inline std::string refusalText(long code) {
    // The expected text comes out of SABaseModel itself and not from the literal, so whatever
    // msg() makes of the code is part of the expectation. A reply that gives no model counts as an
    // empty text.
    auto model = mj_objectWithKeyValues<SABaseModel>(PlistValue::dictionary({{"code", PlistValue((long long)code)}, {"msg", "refused"}, {"data", PlistValue()}}));
    return model ? model->msg() : std::string();
}
// A localised item name without its first character, the required mark.
inline std::string unmarked(const std::string& key) { return NSString::substringFromIndex(localized(key), 1); }

class CertificationPageTest : public ScenePageTest {
protected:
    void SetUp() override {
        ScenePageTest::SetUp();
        SAUserInfo::saveAccount(account);
        UIScreen::mainScreen()->setPortraitSafeAreaInsets(UIEdgeInsetsZero);
        // Photo access is granted for each test, so the sheet's album row can lead straight to the
        // picker. The camera's status is only reset, and the camera test sets the one it needs.
        PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusAuthorized);
        AVCaptureDevice::resetAuthorizationForTesting();
        NimbravaTest::clearPhotoLibrary();
    }
    // A failed ASSERT can leave a test at any point, so a presented page, the sheet or the HUD may
    // still be up. They are taken down, with time to settle, before form and root are released.
    void TearDown() override {
        if (navigation && navigation->presentedViewController()) navigation->dismissViewControllerAnimated(false);
        // The picker is presented by the form and the camera alert by the navigation controller,
        // so both presenters are asked.
        if (form && form->presentedViewController()) form->dismissViewControllerAnimated(false);
        if (auto sheet = window->viewWithTag(SAActionSheetView::sheetTag)) sheet->removeFromSuperview();
        STProgressHUD::dismiss();
        settle(3);
        form.reset();
        root.reset();
        UIScreen::mainScreen()->setPortraitSafeAreaInsets(UIEdgeInsetsZero);
        AVCaptureDevice::resetAuthorizationForTesting();
        // A picture staged for the camera but not taken would otherwise wait for the next test.
        UIImagePickerController::setNextPickedImageForTesting(nullptr);
        NimbravaTest::clearPhotoLibrary();
        ScenePageTest::TearDown();
    }

    // The form pushed over a plain root page, set up as its opener would.
    SACompanyCerViewController::Ptr openForm(const SACertificationInfoModel::Ptr& record = nullptr,
                                            const UIImage::Ptr& picture = nullptr, bool readOnly = false) {
        // A new root for each call lets one test open several forms in a loop; form then points to
        // the newest.
        root = NSNew<UIViewController>();
        show(root);
        form = NSNew<SACompanyCerViewController>();
        // Record, picture and read-only flag go in before the push, so they are in place when the
        // page is laid out.
        form->setInfoModel(record);
        form->setUploadImg(picture);
        form->setFromCerTerminal(readOnly);
        navigation->pushViewController(form, false);
        layout();
        return form;
    }
    // The page is returned and not kept in form, so layout and tap leave out their table steps
    // while form is null.
    SACertificationStateViewController::Ptr openState(unsigned state, const SACertificationInfoModel::Ptr& record = nullptr,
                                                      const UIImage::Ptr& picture = nullptr) {
        root = NSNew<UIViewController>();
        show(root);
        auto page = NSNew<SACertificationStateViewController>();
        page->setState(state);
        page->setInfoModel(record);
        page->setUploadPhoto(picture);
        navigation->pushViewController(page, false);
        layout();
        return page;
    }
    // The loop runs between two passes, so that changes queued before or during the first are laid
    // out by the second. The table gets a pass of its own at the end, and is skipped when no form
    // is open or it has no table yet.
    void layout() {
        window->layoutIfNeeded();
        loop->runUntilIdle();
        window->layoutIfNeeded();
        if (form && form->cerTableView) form->cerTableView->layoutIfNeeded();
    }

    // A table hands out cells only for rows on screen, so it is scrolled to the top first. The
    // photo area may leave the screen by this, which is why tap scrolls down again for it.
    SACompanyCerCell::Ptr row(NSInteger index) {
        form->cerTableView->setContentOffset(CGPointZero);
        layout();
        return std::dynamic_pointer_cast<SACompanyCerCell>(
            form->cerTableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(index, 0)));
    }
    // inputTF is a weak pointer, so the reference is good only while the table keeps the cell. Ask
    // again after opening another form.
    XXTextField& field(NSInteger index) {
        auto cell = row(index);
        EXPECT_TRUE(cell) << index;
        return *cell->inputTF.lock();
    }
    // Types into the row one piece at a time, as a keyboard would; the field's text afterwards.
    std::string type(NSInteger index, const std::vector<std::string>& pieces) {
        XXTextField& input = field(index);
        input.becomeFirstResponder();
        // Each piece is its own insertion, so the limit and the emoji filter act after every one.
        // The text is added to what the row holds; nothing is cleared first.
        for (const auto& piece : pieces) input.insertText(piece);
        loop->runUntilIdle();
        return input.text();
    }
    std::string type(NSInteger index, const std::string& text) {
        std::vector<std::string> pieces;
        NSString::enumerateComposedCharacters(text, [&](const std::string& character, NSRange, bool*) { pieces.push_back(character); });
        return type(index, pieces);
    }
    // The texts of the six rows as their models hold them.
    std::vector<std::string> rowTexts() const {
        std::vector<std::string> texts;
        for (const auto& model : form->dataArray) texts.push_back(model->itemText);
        return texts;
    }
    // Every editable row typed with a valid text.
    void fillValid() {
        // Row 2 is left out because the phone field is disabled. The texts hold no spaces, and the
        // contact and staff names no digits, since the form's checks refuse those. Call it on
        // empty rows, or the texts join what is there.
        type(0, "Nimbrava2026");
        type(1, "LinHai");
        type(3, "Hangzhou");
        type(4, "No.1,BinjiangRoad");
        type(5, "WangWu");
    }

    UIView::Ptr identified(const std::string& identifier) {
        layout();
        return NimbravaTest::viewWithIdentifier(window, identifier);
    }
    // False means that no view carries the identifier, so the caller can assert with its own
    // message. The test for position 0 is a prefix match and covers companyPhoto as well as
    // companyPhotoRemove.
    bool tap(const std::string& identifier) {
        // The photo area is in the table's footer, below the first screen.
        if (form && identifier.rfind("companyPhoto", 0) == 0) showFooter();
        auto view = identified(identifier);
        if (!view) return false;
        input->tap(view);
        loop->runUntilIdle();
        return true;
    }
    void showFooter() {
        auto& table = *form->cerTableView;
        table.layoutIfNeeded();
        // Content 901 high in a table 600 high scrolls to 301; content shorter than the table
        // gives 0 and not a negative offset. The layout before it brings the content size up to
        // date.
        table.setContentOffset(CGPointMake(0, std::max<CGFloat>(0, table.contentSize().height - table.bounds().size.height)));
        layout();
    }
    bool submit() {
        // True says only that the button was found and touched. Whether the checks passed shows in
        // the HUD or in the requests.
        return tap("companySubmit");
    }
    // What was sent on the path since the last reset, by method.
    static size_t sentWith(const std::string& method, const std::string& path) {
        // Path alone is not enough: the storage path takes a PUT for an upload and a GET when a
        // picture is loaded.
        size_t count = 0;
        PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path && all[i]["method"].stringValue() == method) ++count;
        return count;
    }
    static std::string hudText() { return NimbravaTest::ServiceClientTest::hudText(); }
    // Waits for replies while the manual clock moves on, so that the HUD's animations end.
    bool waitMoving(const std::function<bool()>& condition, int seconds = 20) {
        // Four steps stand for one second, each waiting up to 0.25 for replies and then moving the
        // clock by 0.3; the default of 20 gives 80 steps. The condition is asked once more at the
        // end, so a change in the last settle still counts.
        for (int step = 0; step < seconds * 4; ++step) {
            if (condition()) return true;
            waitFor(condition, 0.25);
            settle(0.3);
        }
        return condition();
    }

    // The sheet's rows: 0 camera, 1 album.
    bool chooseFromSheet(NSInteger index) {
        auto sheet = window->viewWithTag(SAActionSheetView::sheetTag);
        if (!sheet) return false;
        // The clock moves on before the row is looked up, so the sheet has time to come into place
        // and the touch meets the row where it stays.
        UIEventInjector::advance(0.3);
        window->layoutIfNeeded();
        auto rowView = sheet->viewWithTag(SAActionSheetView::rowTagBase + index);
        if (!rowView) return false;
        input->tap(rowView);
        loop->runUntilIdle();
        settle(1);
        return true;
    }
    // Pictures in the library, oldest first, each its own colour.
    void addPictures(size_t count) {
        const std::vector<UIColor::Ptr> colours{UIColor::redColor(), UIColor::greenColor(), UIColor::blueColor()};
        for (size_t i = 0; i < count; ++i) {
            // The colour repeats after three: pictures 0 to 2 differ, and picture 3 is red again.
            const NSData png = *UIImagePNGRepresentation(NimbravaTest::solidPicture(colours[i % colours.size()], CGSizeMake(300, 200)));
            const auto failed = NimbravaTest::runLibraryChange([&] {
                PHAssetResourceCreationOptions options{"licence" + std::to_string(i) + ".png"};
                PHAssetCreationRequest::creationRequestForAsset()->addResourceWithType(PHAssetResourceTypePhoto, png, &options);
            });
            EXPECT_FALSE(failed);
        }
    }
    // Through the photo area, the sheet's album row and the picker: the library's picture at that index.
    void pickFromAlbum(NSInteger index) {
        // An ASSERT in a helper ends only the helper, and the test goes on. Callers therefore
        // check the form's picture afterwards.
        ASSERT_TRUE(tap("companyPhoto"));
        ASSERT_TRUE(chooseFromSheet(1));
        auto picker = std::dynamic_pointer_cast<TZImagePickerController>(form->presentedViewController());
        ASSERT_TRUE(picker) << "the album row opens the picker";
        EXPECT_EQ(picker->maxImagesCount, 1);
        EXPECT_FALSE(picker->allowPickingVideo);
        EXPECT_FALSE(picker->allowCrop);
        EXPECT_FALSE(picker->allowPickingOriginalPhoto);
        layout();
        auto grid = picker->photoPickerPage();
        ASSERT_TRUE(grid);
        grid->didTapAssetAtIndex(index);
        // The grid's tap chooses the picture and finishPicking hands it over; both are called
        // directly and not by touch.
        picker->finishPicking();
        settle(1);
        layout();
    }
    void picture(const std::string& name) {
        layout();
        settle(1);
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }

    // A record on the service with a licence picture really stored there; the record as the service reads it.
    SACertificationInfoModel::Ptr storedRecordWithLicence(long long status) {
        // The same three steps as the form's own submission: ask for an address, put the picture
        // there, add a record. The reply carries the url for the upload and the fileName that ties
        // the picture to the record.
        PlistValue address = post(kAddressPath, PlistValue::dictionary({{"fileSuffix", "png"}}));
        EXPECT_EQ(address["code"].longLongValue(), 1000);
        bool done = false;
        std::optional<NSError> failure;
        SAMineModuleRequest::uploadAvatarUrlWithUrl(address["data"]["url"].stringValue(),
                                                    NimbravaTest::solidPicture(UIColor::blueColor(), CGSizeMake(300, 200)),
                                                    [&](const std::optional<NSData>&, const std::optional<NSError>& error) {
                                                        done = true;
                                                        failure = error;
                                                    });
        // The callback writes to locals by reference, so the wait must come before they go out of
        // scope.
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        EXPECT_FALSE(failure);
        PlistValue added = post(kAddPath, PlistValue::dictionary({{"enterpriseName", "Stored"}, {"contacts", "Lin"},
                                                                 {"phone", account}, {"city", "Hangzhou"},
                                                                 {"enterpriseSite", "Road1"}, {"korContacts", ""},
                                                                 {"fileName", address["data"]["fileName"]}}));
        EXPECT_EQ(added["code"].longLongValue(), 1000);
        // The status is set after the add, because a newly added record is put under review,
        // status 2.
        cloud().setCertificationStatus(status, account);
        PlistValue record = post(kGetPath, PlistValue::dictionary({{"phone", account}}));
        // Clearing the log here keeps these preparing requests out of the test's own counts; the
        // record has already been read.
        cloud().reset();
        return mj_objectWithKeyValues<SACertificationInfoModel>(record["data"]);
    }

    UIViewController::Ptr root;
    // Only openForm sets it among these helpers. Tests that loop over cases reset it after
    // emptying the navigation stack, so that the old form can go before the next one opens.
    SACompanyCerViewController::Ptr form;
};

}  // namespace CertificationTest
