// The share-by-QR page against the local service: the code and what it reads back as, the failure states,
// the retry half a second after a tap (and leaving before it), the code's expiry on the manual clock, saving
// per photo access, sharing, and the token kept in memory only.

#include <filesystem>

#include "QRShareTestSupport.h"

#include "Foundation/NSURL.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIScreen.h"
#include "common/tools/SASecretMasking.h"
#include "network/requests/SAShareRequest.h"

namespace QRShareTest {
namespace {

using QRSharePage = QRSharePageTest;

TEST_F(QRSharePage, ShowsTheCodeOfTheServicesTokenWithItsExpiryAndLogo) {
    // Held at the service, the card waits under the spinner.
    cloud().hold(kCreatePath);
    // The request is held before the page opens, so everything down to the release describes the
    // loading state: no expiry text, no picture and no taps taken while an answer is outstanding.
    auto page = openPage();
    ASSERT_TRUE(waitFor([&] { return createRequests() == 1; }, 20));
    EXPECT_TRUE(spinnerShows());
    EXPECT_EQ(page->timeLabel()->text(), "");
    EXPECT_FALSE(page->qrImageView()->image());
    EXPECT_FALSE(page->qrImageView()->isUserInteractionEnabled());
    // One released request means the page asked once while it waited; a second one queued behind
    // the first would make this 2.
    EXPECT_EQ(cloud().release(kCreatePath), 1);
    ASSERT_TRUE(answered(page));
    ASSERT_FALSE(page->shareToken().empty());
    EXPECT_FALSE(spinnerShows());
    // Taps stay off with a code on show just as they were during loading; the picture takes them
    // only in the failure state, where they mean a retry.
    EXPECT_FALSE(page->qrImageView()->isUserInteractionEnabled());
    EXPECT_EQ(page->title(), localized("qr_share_title"));

    // What was asked: the serial and the permissions as handed over, from the one request.
    const auto bodies = sent(kCreatePath);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["deviceSn"].stringValue(), camera);
    EXPECT_EQ(bodies[0]["permission"], PlistValue(permissions()));

    // The expiry as the service wrote it, in the localised format.
    const std::string text = page->timeLabel()->text();
    // The part of the localised string before its placeholder. If that were "Valid until %@", the
    // prefix would be the 12 characters "Valid until " and the label 12 + 19 = 31 characters long.
    // A string without the placeholder would become the prefix whole, because find then gives
    // npos.
    const std::string prefix = localized("share_timeout_date").substr(0, localized("share_timeout_date").find("%@"));
    // With a start position of 0, rfind can match at the very beginning only, which makes this a
    // "starts with" check.
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    EXPECT_EQ(text.size(), prefix.size() + std::string("yyyy-MM-dd HH:mm:ss").size()) << text;

    // The code reads back as the prefix and the token.
    EXPECT_EQ(readCodes(page->qrImageView()->image()), std::vector<std::string>{"DEVICESHARE:" + page->shareToken()});

    // The logo: AppIcon, 30 design points, rounded, exactly in the centre of the code.
    auto logo = page->logoView();
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->image(), UIImage::imageNamed("AppIcon"));
    const CGRect code = page->qrImageView()->bounds();
    // The size goes through the same adapting call as the layout, so the expectation follows the
    // screen width, while the corner radius below is a plain 3 on any screen.
    EXPECT_DOUBLE_EQ(logo->frame().size.width, lvAdaptedWidth(30));
    EXPECT_DOUBLE_EQ(logo->frame().size.height, lvAdaptedWidth(30));
    // Comparing the logo's frame with the code view's bounds needs both in one coordinate system,
    // so the logo has to be laid out inside the code view.
    EXPECT_DOUBLE_EQ(CGRectGetMidX(logo->frame()), CGRectGetMidX(code));
    EXPECT_DOUBLE_EQ(CGRectGetMidY(logo->frame()), CGRectGetMidY(code));
    EXPECT_DOUBLE_EQ(logo->layer()->cornerRadius(), 3);
    EXPECT_TRUE(logo->clipsToBounds());
    picture("share_qr_card.png");
}

TEST_F(QRSharePage, DarkModulesAreOpaqueBlackAndTheSpaceBetweenThemClear) {
    auto page = openPage();
    ASSERT_TRUE(answered(page));
    auto image = page->qrImageView()->image();
    ASSERT_TRUE(image);
    // Scaled without smoothing to the side: whole pixels of a module each.
    EXPECT_LE(NimbravaTest::pixelWidth(image), size_t(lvAdaptedWidth(163)));
    // With whole pixels for each module the side usually falls short of the target, by less than
    // one pixel per module. For example, 33 modules in 163 pixels get 4 each, which makes 132 and
    // leaves 31 over, inside the 40 allowed here.
    EXPECT_GT(NimbravaTest::pixelWidth(image), size_t(lvAdaptedWidth(163)) - 40);
    size_t dark = 0, clear = 0;
    for (size_t y = 0; y < NimbravaTest::pixelHeight(image); ++y)
        for (size_t x = 0; x < NimbravaTest::pixelWidth(image); ++x) {
            const auto p = NimbravaTest::pixelAt(image, x, y);
            if (p == NimbravaTest::kBlack) {
                ++dark;
            } else if (p.a == 0) {
                ++clear;
            } else {
                // Smoothing would show up here: a blended edge pixel, say with alpha 128, is
                // neither solid black nor fully clear. The failure is not fatal, so every such
                // pixel is reported with its position.
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << p;
            }
        }
    // The loop alone would also accept a picture that is all black or all clear; the two minimums
    // rule that out.
    EXPECT_GT(dark, 1000u);
    EXPECT_GT(clear, 1000u);
    EXPECT_EQ(NimbravaTest::pixelAt(image, 0, 0).a, 0);  // the quiet module shows the card through
}

TEST_F(QRSharePage, AnotherAccountReadsTheScannedCodeAsThisDevicesShare) {
    auto page = openPage();
    ASSERT_TRUE(answered(page));
    const auto codes = readCodes(page->qrImageView()->image());
    ASSERT_EQ(codes.size(), 1u);
    // Drops the 12 characters of the prefix, so "DEVICESHARE:ABC" leaves "ABC". A code shorter
    // than the prefix would make substr throw.
    const std::string scanned = codes[0].substr(std::string("DEVICESHARE:").size());

    // The process id keeps the name apart from that of another test process running at the same
    // time. The account is set up at the service before the sign-in uses it, and the page already
    // has its token, so the code still belongs to the first account.
    const std::string receiver = "qrreceiver" + std::to_string(getpid()) + "@example.test";
    cloud().setAccount(receiver, "Secret-Pass-1");
    signInAs(receiver);
    Answers answers;
    SAShareRequest::checkShareQrInfoWithParame({{"shareToken", scanned}}, answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
    EXPECT_EQ(answers.reply["code"].longLongValue(), 1000);
    EXPECT_EQ(answers.reply["data"]["deviceSn"].stringValue(), camera);
}

TEST_F(QRSharePage, ACodeWithoutDataFailsWithoutAServiceText) {
    // The reply counts as a success by its code yet carries no token. The page has to treat that
    // as a failure by itself, and has no error text from the service to show.
    cloud().force(withBody(kCreatePath, R"({"code":1000,"msg":"success","data":null})"));
    auto page = openPage();
    ASSERT_TRUE(answered(page));
    EXPECT_TRUE(failed(page));
    EXPECT_EQ(page->qrImageView()->image(), UIImage::imageNamed("qr_load_fail_image"));
    EXPECT_FALSE(SVProgressHUD::isVisible());
    picture("share_qr_failed.png");
}

TEST_F(QRSharePage, ARefusalShowsItsServiceTextOrTheFallbackAndFails) {
    struct Case {
        long code;
        std::string text;
    };
    // 3007 has a text of its own under its number; 4242 stands for a code without one and must
    // come out as the general connection text.
    const std::vector<Case> cases{{3007, localized("servece_code_3007")}, {4242, localized("connect_code_1002")}};
    for (const auto& c : cases) {
        cloud().force(refusedUndone(kCreatePath, c.code));
        auto page = openPage();
        ASSERT_TRUE(answered(page)) << c.code;
        EXPECT_TRUE(failed(page)) << c.code;
        EXPECT_EQ(hudText(), c.text) << c.code;
        // Cleared in each round, or the text of the first refusal could still be up when the
        // second is checked.
        clearHud();
    }
}

TEST_F(QRSharePage, ATransportFailureFailsQuietly) {
    cloud().force(dropped(kCreatePath));
    auto page = openPage();
    ASSERT_TRUE(answered(page));
    EXPECT_TRUE(failed(page));
    // Unlike a refusal, a lost connection brings no service text, so the failure picture is the
    // only sign of it.
    EXPECT_FALSE(SVProgressHUD::isVisible());
}

TEST_F(QRSharePage, ATapOnTheFailurePictureAsksAgainHalfASecondLater) {
    // The forced refusal answers the first request only; the retry further down reaches the
    // service's normal reply and gets a token.
    cloud().force(refusedUndone(kCreatePath, 3007));
    auto page = openPage();
    ASSERT_TRUE(answered(page));
    clearHud();
    ASSERT_EQ(createRequests(), 1u);

    input->tap(page->qrImageView());
    // The tap puts the card back into its loading state at once, although the request itself
    // leaves only when the delay is over.
    EXPECT_TRUE(page->retryPending());
    EXPECT_TRUE(spinnerShows());
    EXPECT_EQ(page->timeLabel()->text(), "");
    EXPECT_FALSE(page->qrImageView()->image());
    // The two steps bracket the delay: after 0.49 seconds nothing has been sent, after 0.51 the
    // timer has fired.
    loop->advance(0.49);
    EXPECT_EQ(createRequests(), 1u);
    loop->advance(0.02);
    EXPECT_FALSE(page->retryPending());
    ASSERT_TRUE(answered(page));
    EXPECT_EQ(createRequests(), 2u);
    EXPECT_FALSE(page->shareToken().empty());
    // A shown code takes no taps.
    input->tap(page->qrImageView());
    EXPECT_FALSE(page->retryPending());
}

TEST_F(QRSharePage, LeavingWithinTheHalfSecondSendsNothing) {
    cloud().force(refusedUndone(kCreatePath, 3007));
    auto page = openPage();
    ASSERT_TRUE(answered(page));
    clearHud();
    // Starts the retry directly, without a tap. The page is left after 0.3 of the 0.5 seconds,
    // while the timer is still running.
    page->refreshTarget();
    loop->advance(0.3);
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    // The test still holds the page here, so the retry must have been cancelled by leaving and not
    // by the page being destroyed.
    EXPECT_FALSE(page->retryPending());
    // Goes on to 2.3 seconds after the retry began, well past the moment it would have fired.
    // Background work is then waited for before the main loop is drained, so a request sent after
    // all would be counted.
    loop->advance(2);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(createRequests(), 1u);
    EXPECT_FALSE(SVProgressHUD::isVisible());  // the retry's spinner left with the page
}

TEST_F(QRSharePage, ACodeTurnsToTheFailureStateWhenItExpires) {
    cloud().force(withBody(kCreatePath, codeReply("EXPIRINGTOKEN0000000000A", serviceTime(600))));
    auto page = openPage();
    ASSERT_TRUE(answered(page));
    EXPECT_EQ(page->shareToken(), "EXPIRINGTOKEN0000000000A");
    EXPECT_TRUE(page->expiryPending());
    // The clock stops one second short of the 600 and then one second beyond, which leaves room
    // for an expiry given in whole seconds.
    loop->advance(599);
    EXPECT_EQ(page->shareToken(), "EXPIRINGTOKEN0000000000A");
    EXPECT_FALSE(page->qrImageView()->isUserInteractionEnabled());
    loop->advance(2);
    EXPECT_TRUE(failed(page));

    // A tap asks for a new code, which the service gives.
    input->tap(page->qrImageView());
    loop->advance(0.5);
    ASSERT_TRUE(answered(page));
    EXPECT_FALSE(page->shareToken().empty());
    // A different token shows that the retry fetched a new code and did not bring the expired one
    // back.
    EXPECT_NE(page->shareToken(), "EXPIRINGTOKEN0000000000A");
}

TEST_F(QRSharePage, ACodeAlreadyExpiredOnArrivalIsNotShown) {
    // A complete reply whose expiry lies five seconds in the past: the token is there, but the
    // page must go straight to the failure state.
    cloud().force(withBody(kCreatePath, codeReply("STALETOKEN00000000000000", serviceTime(-5))));
    auto page = openPage();
    ASSERT_TRUE(answered(page));
    EXPECT_TRUE(failed(page));
}

TEST_F(QRSharePage, ExpiryTimesReadAsTheServiceWritesThem) {
    const NSTimeInterval now = NSDate::date().timeIntervalSince1970();
    struct Case {
        PlistValue value;
        std::optional<NSTimeInterval> seconds;
    };
    // The accepted forms are the service's date text, seconds since 1970 and milliseconds since
    // 1970. With now at 1700000000, the second value is 1700000090 and gives 90, and the third is
    // 1700000030000, is recognised as milliseconds and gives 30. Other text, null and a negative
    // number give no value.
    const std::vector<Case> cases{
        {PlistValue(serviceTime(600)), 600},
        {PlistValue((long long)(now + 90)), 90},
        {PlistValue((long long)((now + 30) * 1000)), 30},
        {PlistValue("soon"), std::nullopt},
        {PlistValue(), std::nullopt},
        {PlistValue(-4), std::nullopt},
    };
    for (const auto& c : cases) {
        auto seconds = SAQRShareViewController::secondsUntilExpiry(c.value);
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value()) << c.value.description();
        if (seconds) {
            // The casts above drop the fraction of a second: if now ends in .7, now + 90 loses 0.7
            // and the answer may be 89.3, hence the tolerance of one second.
            EXPECT_NEAR(*seconds, *c.seconds, 1) << c.value.description();
        }
    }
}

TEST_F(QRSharePage, SaveAndShareBeforeATokenAskForOne) {
    cloud().force(withBody(kCreatePath, R"({"code":1000,"msg":"success","data":null})"));
    auto page = openPage();
    ASSERT_TRUE(answered(page));
    for (const auto& button : {page->saveButton(), page->shareButtonView()}) {
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->runUntilIdle();
        EXPECT_EQ(hudText(), localized("qr_creat_fail_tip"));
        // Without this, the share button could pass on the message left by the save button.
        clearHud();
    }
    EXPECT_FALSE(page->shareImage());
    EXPECT_FALSE(page->presentedViewController());
    // Pending library work is finished before counting, so that a save started by mistake would be
    // seen.
    finishLibraryWork();
    EXPECT_TRUE(PHAsset::fetchAllAssets().empty());
}

TEST_F(QRSharePage, SavingPutsTheCardIntoTheAlbumUnlessAccessIsRefused) {
    struct Case {
        PHAuthorizationStatus status;
        bool saves;
    };
    const std::vector<Case> cases{{PHAuthorizationStatusNotDetermined, true},
                                  {PHAuthorizationStatusAuthorized, true},
                                  {PHAuthorizationStatusLimited, true},
                                  {PHAuthorizationStatusDenied, false},
                                  {PHAuthorizationStatusRestricted, false}};
    // Pictures stay in the library from case to case. The three statuses that save bring the count
    // to 3, and the two refused ones must leave it there.
    size_t savedSoFar = 0;
    for (const auto& c : cases) {
        PHPhotoLibrary::setAuthorizationStatusForTesting(c.status);
        auto page = openPage();
        ASSERT_TRUE(answered(page));
        // The list of opened addresses also grows over the cases, so each refusal is measured
        // against the count taken just before its tap.
        const size_t openedBefore = UIApplication::sharedApplication()->openedURLs().size();
        page->saveButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        if (c.saves) {
            ASSERT_TRUE(waitFor([&] { return hudText() == localized("save_success"); }, 20)) << c.status;
            EXPECT_FALSE(shownAlert());
            ++savedSoFar;
            // Into the album the same save made sure of, the first time too.
            EXPECT_EQ(albumPictures().size(), savedSoFar) << c.status;
            EXPECT_EQ(PHAsset::fetchAllAssets().size(), savedSoFar);
        } else {
            loop->runUntilIdle();
            auto alert = shownAlert();
            ASSERT_TRUE(alert) << c.status;
            if (c.status == PHAuthorizationStatusDenied) {
                settle();
                picture("share_qr_album_alert.png");
            }
            // The second button, one tag after the first, leads to the settings. The cast gives
            // null for a missing view or another kind of view, which the next check catches.
            auto go = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + 1));
            ASSERT_TRUE(go);
            EXPECT_EQ(go->titleForState(UIControlStateNormal), localized("tvm_go_set"));
            alert->buttonClicked(go);
            settle();
            const auto& opened = UIApplication::sharedApplication()->openedURLs();
            ASSERT_EQ(opened.size(), openedBefore + 1);
            EXPECT_EQ(opened.back()->absoluteString(), UIApplicationOpenSettingsURLString);
            finishLibraryWork();
            EXPECT_EQ(PHAsset::fetchAllAssets().size(), savedSoFar);
        }
        clearHud();
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
    }
}

TEST_F(QRSharePage, TheSavedAndSharedPictureIsTheCardAloneMadeOnce) {
    auto page = openPage();
    ASSERT_TRUE(answered(page));
    page->saveButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("save_success"); }, 20));
    auto made = page->shareImage();
    ASSERT_TRUE(made);
    const CGSize card = page->secondBackView()->bounds().size;
    const CGFloat scale = UIScreen::mainScreen()->scale();
    // Points times the screen scale give pixels, rounded to the nearest: a card 250.5 points wide
    // at scale 3 is 751.5, so 752 pixels.
    EXPECT_EQ(NimbravaTest::pixelWidth(made), size_t(std::lround(card.width * scale)));
    EXPECT_EQ(NimbravaTest::pixelHeight(made), size_t(std::lround(card.height * scale)));
    // The file in the album is that picture, and its code still reads.
    const auto saved = albumPictures();
    ASSERT_EQ(saved.size(), 1u);
    // Compares whole files byte for byte, which relies on the same picture encoding to the same
    // PNG each time.
    EXPECT_EQ(NimbravaTest::readFile(saved[0]->filePath()), UIImagePNGRepresentation(made)->string());
    EXPECT_EQ(readCodes(made), std::vector<std::string>{"DEVICESHARE:" + page->shareToken()});
    NimbravaTest::savePNG(made, "share_qr_saved_card.png");
    clearHud();

    // Sharing hands the same picture to the sheet.
    page->shareButtonView()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    auto sheet = std::dynamic_pointer_cast<UIActivityViewController>(page->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    // Pointers are compared, so the sheet must hold the very object made for the save and not an
    // equal copy. The cast throws if the item is of another type.
    EXPECT_EQ(std::any_cast<UIImage::Ptr>(sheet->activityItems()[0]), made);
    EXPECT_EQ(page->shareImage(), made);
    picture("share_qr_share_sheet.png");
    page->dismissViewControllerAnimated(false);
    settle();

    // A second save keeps the first picture; the album now holds two.
    page->saveButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Waits for the album and not for the message, since the count is what tells a second write
    // from the first.
    ASSERT_TRUE(waitFor([&] { return albumPictures().size() == 2; }, 20));
    EXPECT_EQ(page->shareImage(), made);
}

TEST_F(QRSharePage, AFailedSaveSaysSoAndKeepsThePicture) {
    // The library's folder taken by a file: nothing can be written under it.
    std::filesystem::create_directories(home.path() + "/Library");
    NimbravaTest::writeFile(PHPhotoLibrary::libraryFolder(), "not a folder");
    auto page = openPage();
    ASSERT_TRUE(answered(page));
    page->saveButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("save_fail"); }, 20));
    // The picture is made before the library is asked to store it, so a failed write does not take
    // it away.
    EXPECT_TRUE(page->shareImage());
}

TEST_F(QRSharePage, TheTokenIsKeptInMemoryOnlyAndMaskedInLogs) {
    auto page = openPage();
    ASSERT_TRUE(answered(page));
    const std::string token = page->shareToken();
    // The searches below need a token of some length: an empty one is found at position 0 of any
    // text, and one of a few characters could turn up by chance.
    ASSERT_GE(token.size(), 8u);
    // The request log's rule hides it in the reply.
    const std::string reply = codeReply(token, serviceTime(600));
    EXPECT_EQ(SASecretMasking::maskedText(reply).find(token), std::string::npos);

    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    // The page object is still alive here, so these two checks show that leaving clears the token
    // and stops the expiry timer.
    EXPECT_TRUE(page->shareToken().empty());
    EXPECT_FALSE(page->expiryPending());
    // Writes the preferences out first, so a token kept there would be in a file when the whole
    // home folder is searched.
    NSUserDefaults::standardUserDefaults()->synchronize();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(NimbravaTest::readFile(entry.path().string()).find(token), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace QRShareTest
