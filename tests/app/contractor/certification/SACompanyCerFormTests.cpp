// The certification form: its three openings, typing limits, the checks in order, the licence picture and
// the submission against the local service.

#include "CertificationTestSupport.h"

namespace CertificationTest {
namespace {

class SACompanyCerFormTest : public CertificationPageTest {};

// Callers that compare the shown picture by pointer must keep the result.
UIImage::Ptr licencePicture(const UIColor::Ptr& colour = UIColor::orangeColor()) {
    return NimbravaTest::solidPicture(colour, CGSizeMake(300, 200));
}

// The phone is a fixed number and not the account, and the prefill test still expects the account
// in row 2. korContacts is left unset, so the staff row starts without a text.
SACertificationInfoModel::Ptr record(long long status) {
    auto model = NSNew<SACertificationInfoModel>();
    model->enterpriseName = "Nimbrava";
    model->contacts = "LinHai";
    model->phone = "13800000000";
    model->city = "Hangzhou";
    model->enterpriseSite = "Binjiang";
    model->status = status;
    return model;
}

TEST_F(SACompanyCerFormTest, TheEmptyFormShowsSixRowsThePhotoAreaAndTheBar) {
    openForm();
    EXPECT_EQ(form->title(), localized("mine_item0Title"));
    const std::vector<std::string> names{"mine_companyCer_compName", "mine_companyCer_contact", "mine_companyCer_phne",
                                         "mine_companyCer_mainCity", "mine_companyCer_address", "mine_companyCer_staff"};
    const std::vector<std::string> placeholders{"mine_companyCer_inputCompname", "mine_companyCer_inputContact", "Login_Input_Phone",
                                                "mine_companyCer_inputCity", "mine_companyCer_inputAddress", "mine_companyCer_inputStaff"};
    // The phone row has 0 because it cannot be typed into; the others are the counts at which
    // typing is cut.
    const std::vector<NSInteger> limits{50, 10, 0, 10, 100, 10};
    ASSERT_EQ(form->dataArray.size(), 6u);
    // All six rows have to be on screen together, as row finds no others: the header's 31, the
    // first row's 90 and five times 70 come to 471 points.
    for (NSInteger i = 0; i < 6; ++i) {
        auto cell = row(i);
        ASSERT_TRUE(cell) << i;
        const auto& model = *form->dataArray[size_t(i)];
        EXPECT_EQ(model.sectionName, localized("mine_companyCer_info"));
        EXPECT_EQ(model.itemName, localized(names[size_t(i)])) << i;
        EXPECT_EQ(model.itemPlaceHolder, localized(placeholders[size_t(i)])) << i;
        EXPECT_EQ(model.limits, limits[size_t(i)]) << i;
        EXPECT_EQ(model.pathRow, i);
        EXPECT_EQ(cell->inputTF.lock()->maxLength(), limits[size_t(i)]) << i;
        EXPECT_EQ(cell->inputTF.lock()->inputType(), XXTextField::InputTypeForbidEmoji);
        EXPECT_EQ(cell->inputTF.lock()->isEnabled(), i != 2) << "only the phone row is never editable";
        EXPECT_EQ(cell->topView.lock()->isHidden(), i != 0) << "the section strip on the first row only";
        EXPECT_EQ(cell->topviewH, i == 0 ? 19.5 : 0);
        // The first row is 20 taller than the rest, which makes room for its strip of 19.5.
        EXPECT_EQ(cell->frame().size.height, i == 0 ? 90 : 70);
        EXPECT_EQ(cell->inputTF.lock()->accessibilityIdentifier(), "companyInput" + std::to_string(i));
        // The required mark is red, except on the optional staff row.
        const auto mark = cell->itemName.lock()->attributedText().attributesAtIndex(0);
        // Index 0 is the first character, where the required mark stands. The staff row must have
        // a colour there too, only not this red.
        const auto colour = mark.at(NSForegroundColorAttributeName).objectAs<UIColor>();
        ASSERT_TRUE(colour);
        EXPECT_EQ(colour->isEqual(LVColor::lv_colorWithHexString("fe5c5c")), i != 5) << i;
    }
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"", "", account, "", "", ""})) << "the phone row shows the account";
    EXPECT_FALSE(form->isUploadPhoto());
    EXPECT_FALSE(form->bottomView->isHidden());
    EXPECT_EQ(form->bottomView->frame().size.height, 72);
    EXPECT_EQ(CGRectGetMaxY(form->bottomView->frame()), form->view()->bounds().size.height);
    // 35 on each side of a 375-point width leaves 305. In the 72-point bar the button has 16 above
    // it and 12 below.
    EXPECT_EQ(form->bottmBtn->frame(), CGRectMake(35, 16, 375 - 70, 44));
    EXPECT_EQ(form->bottmBtn->titleForState(UIControlStateNormal), localized("Feedback_Commit"));
    // 15 on each side leaves 345 of the width. The table ends 30 above the view's bottom and so
    // runs 42 points under the 72-point bar.
    EXPECT_EQ(form->cerTableView->frame(), CGRectMake(15, 0, 345, form->view()->bounds().size.height - 30));
    EXPECT_EQ(form->cerTableView->tableHeaderView()->frame().size.height, 31);
    EXPECT_EQ(form->cerTableView->tableFooterView()->frame().size.height, 430);
    // 345 × 0.88 is 303.6, and 30 more makes 333.6. That is no whole number, hence the comparison
    // for doubles; it fits in the footer's 430.
    EXPECT_DOUBLE_EQ(form->uploadView->frame().size.height, 345 * 0.88 + 30);
    // Both names lead to one view, so a picture set through either is the one shown.
    EXPECT_EQ(form->cerImgView, form->uploadView->showPhotoView);
    EXPECT_FALSE(form->uploadView->addImgView->isHidden());
    EXPECT_FALSE(form->uploadView->tipLabel->isHidden());
    EXPECT_TRUE(form->uploadView->closeBtn->isHidden());
    EXPECT_TRUE(form->cerImgView->isUserInteractionEnabled());
    picture("company-certification-form-empty.png");
}

TEST_F(SACompanyCerFormTest, TheBarIsTallerWithABottomInset) {
    // The insets are set before the form is opened, so the bar is built with them. Only the bottom
    // one counts: 72 + 34 is 106, and the 44 at the top adds nothing.
    UIScreen::mainScreen()->setPortraitSafeAreaInsets(UIEdgeInsetsMake(44, 0, 34, 0));
    window->setFrame(UIScreen::mainScreen()->bounds());
    openForm();
    EXPECT_EQ(form->bottomView->frame().size.height, 106);
    EXPECT_EQ(CGRectGetMaxY(form->bottomView->frame()), form->view()->bounds().size.height);
}

TEST_F(SACompanyCerFormTest, ARecordFromTheStatePagePrefillsTheFormButNeverThePhone) {
    struct Case {
        long long status;
        const char* button;
    };
    // Only status 1 changes the button's title. 0 is the status of a record made by a submission,
    // which the service has not numbered yet.
    for (const Case c : {Case{1, "mine_companyCer_reCer"}, Case{2, "Feedback_Commit"}, Case{4, "Feedback_Commit"}, Case{0, "Feedback_Commit"}}) {
        auto licence = licencePicture();
        openForm(record(c.status), licence);
        // Row 2 keeps the account whatever the record says, and the last row is empty because the
        // record names no staff contact.
        EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Nimbrava", "LinHai", account, "Hangzhou", "Binjiang", ""})) << c.status;
        EXPECT_EQ(field(0).text(), "Nimbrava");
        EXPECT_EQ(form->bottmBtn->titleForState(UIControlStateNormal), localized(c.button)) << c.status;
        EXPECT_TRUE(form->isUploadPhoto());
        // The form shows the opener's picture object itself, so identity is enough here and
        // nothing has to be loaded.
        EXPECT_EQ(form->cerImgView->image(), licence);
        EXPECT_TRUE(form->uploadView->addImgView->isHidden());
        EXPECT_FALSE(form->uploadView->closeBtn->isHidden());
        EXPECT_TRUE(field(0).isEnabled());
        if (c.status == 1) picture("company-certification-form-filled.png");
        // The stack is emptied and the pointer dropped, so the next case starts with a form of its
        // own.
        navigation->setViewControllers({}, false);
        form.reset();
    }
}

TEST_F(SACompanyCerFormTest, ReadOnlyShowsTheRecordWithoutBarInputsOrCloseButton) {
    auto model = record(1);
    openForm(model, licencePicture(), true);
    EXPECT_TRUE(form->bottomView->isHidden());
    EXPECT_TRUE(form->bottmBtn->superview()->isHidden());
    // The phone row is disabled in any form; the other five are what read-only changes.
    for (NSInteger i = 0; i < 6; ++i) EXPECT_FALSE(field(i).isEnabled()) << i;
    EXPECT_EQ(rowTexts()[5], localized("none")) << "an empty staff row reads none when read-only";
    EXPECT_TRUE(form->uploadView->closeBtn->isHidden());
    EXPECT_TRUE(form->uploadView->addImgView->isHidden());
    picture("company-certification-form-readonly.png");

    // Editable, an empty staff row stays empty; a record's staff contact shows in both.
    navigation->setViewControllers({}, false);
    // The same record opened for editing, so the only difference from the first form, the picture
    // aside, is the read-only flag.
    openForm(model);
    EXPECT_EQ(rowTexts()[5], "");
    // Changed on the shared object after the second form has built its rows; the third form is new
    // and reads the new value.
    model->korContacts = "WangWu";
    navigation->setViewControllers({}, false);
    openForm(model, nullptr, true);
    EXPECT_EQ(rowTexts()[5], "WangWu");
    // Without a picture the area offers no sheet: a read-only record takes none.
    ASSERT_TRUE(tap("companyPhoto"));
    // The tap above found and touched the area, so a missing sheet is the form's own refusal and
    // not a lost touch.
    EXPECT_FALSE(window->viewWithTag(SAActionSheetView::sheetTag));
}

TEST_F(SACompanyCerFormTest, TypingIsCutToEachRowsLimitAndLosesEmoji) {
    struct Case {
        NSInteger row;
        std::string typed;
        std::string shown;
    };
    // Each long text is the limit plus a final z. As the z is what goes missing, the cut is shown
    // to fall on the end and not on what was typed before.
    const std::string fifty(50, 'a'), ten(10, 'b'), hundred(100, 'c');
    // The last case is the counterpart of the emoji ones: Chinese characters lie outside ASCII as
    // well and must stay.
    const std::vector<Case> cases{
        {0, fifty + "z", fifty},
        {1, ten + "z", ten},
        {3, ten + "z", ten},
        {4, hundred + "z", hundred},
        {5, ten + "z", ten},
        {0, "Nim\U0001F600brava", "Nimbrava"},
        {1, "\U0001F44DLin", "Lin"},
        {4, "Road\u2764\uFE0F1", "Road1"},
        {3, "\u676D\u5DDE", "\u676D\u5DDE"},
    };
    for (const auto& c : cases) {
        // A new form for each case, because typing adds to what a row already holds and several
        // cases use the same row.
        openForm();
        EXPECT_EQ(type(c.row, c.typed), c.shown) << c.row << " " << c.typed;
        // The submission checks and sends the models' texts, so a cut made only in the field would
        // let the longer text out.
        EXPECT_EQ(form->dataArray[size_t(c.row)]->itemText, c.shown) << "the model follows the field";
        navigation->setViewControllers({}, false);
        form.reset();
    }
}

TEST_F(SACompanyCerFormTest, EveryCheckFailsWithItsMessageInOrderAndSendsNothing) {
    struct Case {
        // Five texts for six rows: the phone row is missing, as it cannot be typed into.
        std::vector<std::string> texts;  // rows 0, 1, 3, 4, 5
        bool picture;
        std::string message;
    };
    // The messages name a row without its required mark. The staff row's name loses its first
    // character in the space message but appears whole in the letters message.
    const std::string name = unmarked("mine_companyCer_compName"), contact = unmarked("mine_companyCer_contact"),
                      city = unmarked("mine_companyCer_mainCity"), address = unmarked("mine_companyCer_address"),
                      staff = unmarked("mine_companyCer_staff");
    // The order shows where two faults meet. "Acme Co" without a picture reports the space, so
    // spaces come before the picture. "Acme-1" without a picture reports the picture, yet with one
    // it reports the name, so the character checks come last. Moving a check in the form changes
    // which message wins here.
    const std::vector<Case> cases{
        {{"", "", "", "", ""}, true, formatted("mine_cerTextSpace", name)},
        {{"   ", "Lin", "Hz", "Rd", ""}, true, formatted("mine_cerTextSpace", name)},
        {{"Acme", "", "Hz", "Rd", ""}, true, formatted("mine_cerTextSpace", contact)},
        {{"Acme", "Lin", "\t", "Rd", ""}, true, formatted("mine_cerTextSpace", city)},
        {{"Acme", "Lin", "Hz", "", ""}, true, formatted("mine_cerTextSpace", address)},
        // Each row is checked whole before the next: the company's space comes before the contact's blank.
        {{"Acme Co", "", "Hz", "Rd", ""}, true, formatted("mine_cerNameInputLimits", name)},
        {{"Acme", "Li Lei", "Hz", "Rd", ""}, true, formatted("mine_cerNameInputLimits", contact)},
        {{"Acme", "Lin", "New York", "Rd", ""}, true, formatted("mine_cerNameInputLimits", city)},
        {{"Acme", "Lin", "Hz", "Rd", "Wang Wu"}, true, formatted("mine_cerNameInputLimits", staff)},
        // The picture only after all six rows passed their blank and space checks.
        {{"Acme Co", "Lin", "Hz", "Rd", ""}, false, formatted("mine_cerNameInputLimits", name)},
        {{"Acme", "Lin", "Hz", "Rd", ""}, false, localized("mine_cerPhotoNotUpload")},
        {{"Acme-1", "Lin", "Hz", "Rd", ""}, true, formatted("mine_cerNameInputLimits", name)},
        {{"Acme-1", "Lin", "Hz", "Rd", ""}, false, localized("mine_cerPhotoNotUpload")},
        {{"Acme", "Lin2", "Hz", "Rd", ""}, true, formatted("mine_cerContactInputLimits", contact)},
        {{"Acme", "Lin", "Hz", "Rd", "Wang5"}, true, formatted("mine_cerContactInputLimits", localized("mine_companyCer_staff"))},
    };
    for (const auto& c : cases) {
        openForm(nullptr, c.picture ? licencePicture() : nullptr);
        const NSInteger rows[] = {0, 1, 3, 4, 5};
        // An empty text is not typed at all; the row of a new form is empty already.
        for (size_t i = 0; i < 5; ++i)
            if (!c.texts[i].empty()) type(rows[i], c.texts[i]);
        ASSERT_TRUE(submit());
        // Read straight after the tap, without waiting for a reply: the checks answer before
        // anything is sent.
        EXPECT_EQ(hudText(), c.message) << c.texts[0] << "|" << c.texts[1] << "|" << c.texts[2] << "|" << c.texts[4];
        EXPECT_EQ(navigation->topViewController(), form);
        STProgressHUD::dismiss();
        navigation->setViewControllers({}, false);
        form.reset();
    }
    // The log is not reset between cases, so one look at the end covers them all. The settle first
    // gives a late request time to show up.
    settle(1);
    EXPECT_TRUE(sent(kAddressPath).empty());
    EXPECT_TRUE(sent(kAddPath).empty());
}

TEST_F(SACompanyCerFormTest, TheChecksTrimTheRowsAndLetLettersDigitsAndChinesePass) {
    openForm(nullptr, licencePicture());
    // Blanks at both ends, a tab among them, are cut before the checks, so they do not count as
    // the forbidden spaces inside a name. The address below holds a dot, a hyphen and a comma, and
    // the hyphen alone would fail as part of a company name.
    type(0, "  \u661F\u8F89Nimbrava2026\t");
    type(1, " \u6797Hai ");
    type(3, "Hangzhou");
    type(4, " No.1-3,Road ");
    // The address request is held back so that the rows can be read while the submission is still
    // under way and the form is on top.
    cloud().hold(kAddressPath);
    ASSERT_TRUE(submit());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"\u661F\u8F89Nimbrava2026", "\u6797Hai", account, "Hangzhou", "No.1-3,Road", ""}))
        << "trimmed texts are stored back; the address gets no character check";
    ASSERT_TRUE(waitFor([&] { return sent(kAddressPath).size() == 1; }, 20)) << "an empty staff contact passes";
    EXPECT_EQ(sent(kAddressPath)[0], PlistValue::dictionary({{"fileSuffix", "png"}}));
    // The test lets the submission run to its end, so that no request is left open for the
    // tear-down.
    cloud().release(kAddressPath);
    ASSERT_TRUE(waitFor([&] { return sent(kAddPath).size() == 1 && !SVProgressHUD::isVisible(); }, 20));
}

TEST_F(SACompanyCerFormTest, TheAlbumPutsOnePictureInTheAreaAndTheCloseButtonEmptiesIt) {
    // Two pictures are needed, as a later step picks the other one and expects a different object.
    addPictures(2);
    openForm();
    pickFromAlbum(1);
    ASSERT_TRUE(form->selectImage);
    EXPECT_EQ(form->cerImgView->image(), form->selectImage);
    EXPECT_TRUE(form->isUploadPhoto());
    EXPECT_TRUE(form->uploadView->addImgView->isHidden());
    EXPECT_TRUE(form->uploadView->tipLabel->isHidden());
    EXPECT_FALSE(form->uploadView->closeBtn->isHidden());
    // The area takes no touches while it shows a picture, so the close button is the only way to
    // another one.
    EXPECT_FALSE(form->cerImgView->isUserInteractionEnabled()) << "a new picture only after removing this one";
    EXPECT_FALSE(form->presentedViewController());
    const auto picked = form->selectImage;
    // picture does not scroll, so the photo area has to be brought into view first.
    showFooter();
    picture("company-certification-form-licence.png");

    ASSERT_TRUE(tap("companyPhotoRemove"));
    EXPECT_FALSE(form->cerImgView->image());
    EXPECT_FALSE(form->isUploadPhoto());
    EXPECT_TRUE(form->cerImgView->isUserInteractionEnabled());
    EXPECT_FALSE(form->uploadView->addImgView->isHidden());
    EXPECT_TRUE(form->uploadView->closeBtn->isHidden());
    // selectImage outlives the removal, so it must not be used to tell whether a licence is there.
    // isUploadPhoto is false at this point, and the submission below is stopped for the missing
    // picture.
    EXPECT_EQ(form->selectImage, picked) << "the last pick is kept";

    // The rows have to pass their checks first, or the message would be about a blank row and not
    // the picture.
    fillValid();
    ASSERT_TRUE(submit());
    EXPECT_EQ(hudText(), localized("mine_cerPhotoNotUpload"));
    STProgressHUD::dismiss();
    pickFromAlbum(0);
    EXPECT_TRUE(form->isUploadPhoto());
    EXPECT_NE(form->selectImage, picked);
}

TEST_F(SACompanyCerFormTest, TheCameraTakesAPictureWhenAllowedAndOffersTheSettingsWhenNot) {
    openForm();
    auto shot = licencePicture(UIColor::purpleColor());
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, AVAuthorizationStatusAuthorized);
    // Staged before the camera is opened, because the picker has no other source for a shot in a
    // test.
    UIImagePickerController::setNextPickedImageForTesting(shot);
    ASSERT_TRUE(tap("companyPhoto"));
    ASSERT_TRUE(chooseFromSheet(0));
    settle(1);
    EXPECT_EQ(form->selectImage, shot);
    // The shot itself is shown, the same object as the staged one.
    EXPECT_EQ(form->cerImgView->image(), shot);
    EXPECT_TRUE(form->isUploadPhoto());
    EXPECT_FALSE(form->presentedViewController()) << "the camera page is dismissed";

    // Removing the first shot makes the area touchable again; without that the sheet would not
    // open for the second half.
    ASSERT_TRUE(tap("companyPhotoRemove"));
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, AVAuthorizationStatusDenied);
    ASSERT_TRUE(tap("companyPhoto"));
    ASSERT_TRUE(chooseFromSheet(0));
    // Unlike the album's picker, which the form presents, this alert has to be looked for on the
    // navigation controller.
    auto alert = std::dynamic_pointer_cast<UIAlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert) << "the navigation controller presents the alert";
    EXPECT_EQ(alert->title(), localized("Can not use camera"));
    // Only the application's display name is looked for in the message, so the sentence around it
    // may change.
    EXPECT_NE(alert->message().find(NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDisplayName").stringValue()),
              std::string::npos);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), localized("Cancel"));
    EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyleCancel);
    EXPECT_EQ(alert->actions()[1]->title(), localized("Setting"));
    EXPECT_FALSE(form->isUploadPhoto());
    // Cancel is chosen, as the other action would leave for the settings.
    ASSERT_TRUE(alert->selectAction(alert->actions()[0]));
    settle(1);
    EXPECT_FALSE(form->cerImgView->image());
}

TEST_F(SACompanyCerFormTest, ASubmissionUploadsTheLicenceFirstThenOpensTheStatePageUnderReview) {
    addPictures(1);
    openForm();
    fillValid();
    pickFromAlbum(0);
    // Kept for later: the state page and the reopened form are both expected to carry this same
    // object.
    const auto shown = form->cerImgView->image();
    ASSERT_TRUE(submit());
    // The request is in the log before its reply has been handled, so the wait also asks for the
    // HUD to be gone.
    ASSERT_TRUE(waitFor([&] { return sent(kAddPath).size() == 1 && !SVProgressHUD::isVisible(); }, 20));
    settle(1);
    // The address, the picture, then the record naming it.
    std::vector<std::string> order;
    PlistValue all = cloud().requests();
    for (size_t i = 0; i < all.count(); ++i) {
        const std::string path = all[i]["path"].stringValue();
        // Other requests on the way are left out, so they cannot disturb the order compared below.
        if (path == kAddressPath || path == kStoragePath || path == kAddPath) order.push_back(all[i]["method"].stringValue() + " " + path);
    }
    EXPECT_EQ(order, (std::vector<std::string>{std::string("POST ") + kAddressPath, std::string("PUT ") + kStoragePath,
                                               std::string("POST ") + kAddPath}));
    const PlistValue body = sent(kAddPath)[0];
    EXPECT_EQ(body["enterpriseName"].stringValue(), "Nimbrava2026");
    EXPECT_EQ(body["contacts"].stringValue(), "LinHai");
    EXPECT_EQ(body["phone"].stringValue(), account);
    EXPECT_EQ(body["city"].stringValue(), "Hangzhou");
    EXPECT_EQ(body["enterpriseSite"].stringValue(), "No.1,BinjiangRoad");
    EXPECT_EQ(body["korContacts"].stringValue(), "WangWu");
    // The name comes from the address reply and is how the service ties the uploaded picture to
    // the record.
    EXPECT_EQ(body["fileName"].stringValue(), form->fileModel->fileName);
    // The seven fields checked above are all there is; an added field has to be added here too.
    EXPECT_EQ(body.count(), 7u);

    auto state = std::dynamic_pointer_cast<SACertificationStateViewController>(navigation->topViewController());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->state, 1u);
    EXPECT_EQ(state->uploadPhoto, shown);
    ASSERT_TRUE(state->infoModel);
    EXPECT_EQ(state->infoModel, form->infoModel);
    EXPECT_EQ(state->infoModel->enterpriseName, "Nimbrava2026");
    // The form builds this record from its own rows and does not read it back, so status is 0 and
    // the picture's address is empty. The state 1 above is given to the page separately and not
    // worked out from the status.
    EXPECT_EQ(state->infoModel->status, 0);
    EXPECT_EQ(state->infoModel->businessLicenseUrl, "");
    EXPECT_EQ(state->statusView->stateLabel.lock()->text(), localized("mine_companyCer_cerLoading"));

    // The service holds it under review, with the licence stored.
    const PlistValue stored = post(kGetPath, PlistValue::dictionary({{"phone", account}}))["data"];
    // The service's 2 is under review, the same as state 1 on the page.
    EXPECT_EQ(stored["status"].longLongValue(), 2);
    EXPECT_FALSE(stored["businessLicenseUrl"].stringValue().empty());

    // The main button opens the form again with the submitted texts and picture.
    ASSERT_TRUE(tap("cerStateMain"));
    settle(1);
    auto again = std::dynamic_pointer_cast<SACompanyCerViewController>(navigation->topViewController());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->dataArray[0]->itemText, "Nimbrava2026");
    EXPECT_EQ(again->dataArray[5]->itemText, "WangWu");
    // The picture travels as an object from form to state page to form, which is why the empty
    // address in the record does no harm.
    EXPECT_EQ(again->cerImgView->image(), shown);
    EXPECT_TRUE(again->isUploadPhoto());
    // The local record's status is 0 and not 1, so the title is the plain commit one.
    EXPECT_EQ(again->bottmBtn->titleForState(UIControlStateNormal), localized("Feedback_Commit"));
    navigation->popViewControllerAnimated(false);
    settle(1);

    // Back from the state page skips the form.
    state->back();
    settle(1);
    // The stack held the root, the first form and the state page. A plain pop would have left the
    // form on top and two pages in all.
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(SACompanyCerFormTest, ARefusedOrBrokenAddressAFailedUploadOrARefusedRecordKeepTheForm) {
    struct Case {
        const char* what;
        ForcedReply fault;
        std::string message;
        // puts and adds tell how far the chain of address, upload and record got before it broke.
        size_t puts;
        size_t adds;
    };
    ForcedReply storageDown;
    storageDown.path = kStoragePath;
    storageDown.httpStatus = 500;
    // The first three break at the address, so neither picture nor record goes out: 0 and 0. A
    // failed upload gives 1 and 0, a refused record 1 and 1. Refusals show the service's own text;
    // the other faults show a text of the application.
    const std::vector<Case> cases{
        {"refused address", refusedUndone(kAddressPath, 1001), refusalText(1001), 0, 0},
        {"address without url", withBody(kAddressPath, "{\"code\":1000,\"msg\":\"ok\",\"data\":{\"fileName\":\"a.png\"}}"),
         localized("Feedback_Upload_Fail"), 0, 0},
        {"address not a dictionary", withBody(kAddressPath, "{\"code\":1000,\"msg\":\"ok\",\"data\":\"x\"}"),
         localized("Feedback_Upload_Fail"), 0, 0},
        {"failed upload", storageDown, localized("mine_avatar_upload_fail"), 1, 0},
        {"refused record", refusedUndone(kAddPath, 3000), refusalText(3000), 1, 1},
    };
    for (const auto& c : cases) {
        openForm(nullptr, licencePicture());
        fillValid();
        // Reset comes before force, so the counts start at zero with the fault in place for this
        // submission.
        cloud().reset();
        cloud().force(c.fault);
        ASSERT_TRUE(submit()) << c.what;
        // Both parts are needed: the clients are idle before the first request too, and a message
        // alone would not prove that nothing is still running.
        ASSERT_TRUE(waitMoving([&] { return NimbravaTest::serviceClientsIdle() && hudText() == c.message; }))
            << c.what << ": " << hudText();
        settle(1);
        EXPECT_EQ(sentWith("PUT", kStoragePath), c.puts) << c.what;
        EXPECT_EQ(sent(kAddPath).size(), c.adds) << c.what << ": nothing goes out after a failed upload";
        EXPECT_EQ(navigation->topViewController(), form) << c.what;
        EXPECT_EQ(form->dataArray[0]->itemText, "Nimbrava2026") << "the form stays filled";
        STProgressHUD::dismiss();
        navigation->setViewControllers({}, false);
        form.reset();
    }
}

TEST_F(SACompanyCerFormTest, ARecordsLicenceCountsOnlyOnceItsPictureArrived) {
    // The upload is a real one, so the record comes back with an address from which the form can
    // load the picture.
    auto stored = storedRecordWithLicence(4);
    ASSERT_TRUE(stored);
    ASSERT_FALSE(stored->businessLicenseUrl.empty());
    EXPECT_EQ(stored->status, 4) << "the status set by the test, the submitted record kept";
    EXPECT_EQ(stored->enterpriseName, "Stored");
    EXPECT_EQ(stored->phone, account);
    // No picture is handed over this time; it can only come through the record's address.
    openForm(stored);
    ASSERT_TRUE(waitFor([&] { return form->cerImgView->image() != nullptr; }, 20));
    layout();
    // Asked after the image is in place, since a record's address alone does not count as a
    // licence.
    EXPECT_TRUE(form->isUploadPhoto());
    EXPECT_TRUE(form->uploadView->addImgView->isHidden());
    EXPECT_FALSE(form->uploadView->closeBtn->isHidden());
    navigation->setViewControllers({}, false);
    form.reset();

    // The picture cannot be had: the licence is missing and the form asks for one.
    auto other = storedRecordWithLicence(4);
    ForcedReply gone;
    gone.path = kStoragePath;
    gone.httpStatus = 404;
    gone.times = -1;
    // Set only now, because preparing the record puts a picture on this same path and then resets
    // the cloud.
    cloud().force(gone);
    openForm(other);
    // The wait for the GET comes first; asking only for idle clients could succeed before the
    // loading has begun.
    ASSERT_TRUE(waitFor([&] { return sentWith("GET", kStoragePath) > 0; }, 20));
    settle(2);
    ASSERT_TRUE(waitFor([&] { return NimbravaTest::serviceClientsIdle(); }, 20));
    settle(2);
    EXPECT_FALSE(form->cerImgView->image());
    EXPECT_FALSE(form->isUploadPhoto());
    EXPECT_TRUE(form->cerImgView->isUserInteractionEnabled()) << "another picture can be chosen";
    // The record's own texts pass the row checks and its staff contact may be empty, so the
    // missing picture is the first thing to stop the submission.
    ASSERT_TRUE(submit());
    EXPECT_EQ(hudText(), localized("mine_cerPhotoNotUpload"));
    EXPECT_TRUE(sent(kAddressPath).empty());
}

}  // namespace
}  // namespace CertificationTest

namespace CertificationTest {
namespace {

class SACompanyCerSendingTest : public CertificationPageTest {};

TEST_F(SACompanyCerSendingTest, ATransportFailureOfEitherRequestTakesTheSpinnerAwayAndSendsNothingMore) {
    struct Case {
        const char* path;
        // The uploads expected by the time the request on path is lost: none when the address
        // fails, one when the record does.
        size_t puts;
    };
    for (const Case c : {Case{kAddressPath, 0}, Case{kAddPath, 1}}) {
        openForm(nullptr, NimbravaTest::solidPicture(UIColor::orangeColor(), CGSizeMake(300, 200)));
        fillValid();
        cloud().reset();
        cloud().force(dropped(c.path));
        ASSERT_TRUE(submit());
        // At least one is asked for and not exactly one, so a repeated request does not upset the
        // wait.
        ASSERT_TRUE(waitMoving([&] { return NimbravaTest::serviceClientsIdle() && sentWith("POST", c.path) >= 1; })) << c.path;
        settle(3);
        // A HUD without a text is the spinner. One that still shows a message is allowed.
        EXPECT_FALSE(SVProgressHUD::isVisible() && hudText().empty()) << c.path << ": no spinner left";
        EXPECT_EQ(sentWith("PUT", kStoragePath), c.puts) << c.path;
        // The path is compared as a string, since two char pointers would be compared by address.
        // The lost record is a POST on the add path itself, so the zero holds only for the address
        // case.
        if (c.path == std::string(kAddressPath)) EXPECT_EQ(sentWith("POST", kAddPath), 0u);
        EXPECT_EQ(navigation->topViewController(), form) << c.path;
        STProgressHUD::dismiss();
        cloud().reset();
        navigation->setViewControllers({}, false);
        form.reset();
    }
}

TEST_F(SACompanyCerSendingTest, ASecondTapWhileASubmissionIsOutSendsNothingMore) {
    openForm(nullptr, NimbravaTest::solidPicture(UIColor::orangeColor(), CGSizeMake(300, 200)));
    fillValid();
    // Holding the first request keeps the submission open for as long as the further attempts
    // take.
    cloud().hold(kAddressPath);
    ASSERT_TRUE(submit());
    ASSERT_TRUE(waitFor([&] { return sentWith("POST", kAddressPath) == 1; }, 20));
    // Called directly, so nothing lying over the button can swallow the attempts and the form
    // itself has to turn them away.
    form->submitAction();
    form->submitAction();
    loop->runUntilIdle();
    // One request was waiting, so the two extra calls queued none behind it.
    EXPECT_EQ(cloud().release(kAddressPath), 1);
    ASSERT_TRUE(waitMoving([&] { return sentWith("POST", kAddPath) == 1 && NimbravaTest::serviceClientsIdle(); }));
    settle(1);
    // Counted again after the whole chain has run, in case an ignored call had only been put off
    // until the first submission was over.
    EXPECT_EQ(sentWith("POST", kAddressPath), 1u);
    EXPECT_EQ(sentWith("PUT", kStoragePath), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<SACertificationStateViewController>(navigation->topViewController()));
}

}  // namespace
}  // namespace CertificationTest
