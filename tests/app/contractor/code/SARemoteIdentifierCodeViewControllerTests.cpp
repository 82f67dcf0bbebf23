// The remote-operation code page in both modes: the owner's code and expiry, shared and saved as a picture of
// the page without its buttons; the installer's six digits accepted on the local service with every reply
// the page tells apart; the layout numbers; and pictures of both modes.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIScreen.h"
#include "app/share/qr/QRShareTestSupport.h"
#include "contractor/SARemoteIdentifierCodeViewController.h"
#include "app/settings/ViewChecks.h"
#include "support/Pixels.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/TextFit.h"

namespace {

using SettingsTest::expectFrame;

using namespace QRShareTest;

// Forced replies are keyed by this path and sent() counts requests by it, so both must use the
// same string, or a scripted answer would never meet the request it is meant for.
constexpr const char* kAcceptPath = "/v1/udms/enterprise/accept_remote_operations";

// Joins the contents of every regular file below root into one string, in whatever order the
// directory is walked. That is enough for searching for a word, but not for comparing positions or
// order between files.
std::string readAll(const std::filesystem::path& root) {
    std::string text;
    // The directory iterator throws on a path that does not exist, so a missing folder reads as
    // empty text. A caller that checks for the absence of a word must therefore also check that
    // something was read.
    if (!std::filesystem::exists(root)) return text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) {
            std::ifstream file(entry.path());
            std::stringstream read;
            read << file.rdbuf();
            text += read.str();
        }
    return text;
}

// Drives the page through a real navigation stack. open() builds the page in one of its modes,
// type() and press() act on it, and acceptAndWait() follows one request to its reply. GoogleTest
// makes a new fixture for each test, so root and refreshed start afresh each time.
class CodePage : public QRSharePageTest {
protected:
    void TearDown() override {
        // Switches the request log off even when a test that turned it on stopped early at a
        // failed ASSERT, before its own reset. It has to happen while the base fixture's
        // surroundings still exist, so it comes before the base TearDown.
        NSUserDefaults::standardUserDefaults()->setBool(false, "accountCenterLOG");
        QRSharePageTest::TearDown();
    }
    // The page pushed over a plain root page, as the owner's page or the installer's list pushes it.
    SARemoteIdentifierCodeViewController::Ptr open(bool entering, SAStartRemoteModel::Ptr model = nullptr) {
        // Each call makes a new root page and shows it. After a second open() in one test, root
        // means the newest one, and that is what top() is compared with.
        root = NSNew<UIViewController>();
        show(root);
        auto page = NSNew<SARemoteIdentifierCodeViewController>();
        // The mode, the model and the block are set before the push, because pushing loads the
        // view and the page has to know by then which controls to build.
        page->isReceiveRemote = entering;
        page->remoteModel = std::move(model);
        // Counts calls instead of setting a flag, so a block that runs twice is noticed. The count
        // belongs to the fixture and goes on over several pages of one test.
        if (entering) page->refreshBlock = [this] { ++refreshed; };
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        return page;
    }
    static SAStartRemoteModel::Ptr model(const std::string& code, const std::string& expiry) {
        auto made = NSNew<SAStartRemoteModel>();
        made->operationCode = code;
        made->expiredTime = expiry;
        return made;
    }
    // Types as the keyboard does, one character after the other.
    void type(const SARemoteIdentifierCodeViewController::Ptr& page, const std::string& text) {
        page->remoteCodeTF->becomeFirstResponder();
        // Inserting one character at a time puts each through the field's own filter and length
        // limit. The text is added to what is already there, so a full field must be cleared
        // first: typing onto six digits changes nothing.
        for (char c : text) page->remoteCodeTF->insertText(std::string(1, c));
        loop->runUntilIdle();
    }
    void press(const UIButton::Ptr& button) {
        // Sends the action straight to the button's targets, past hit testing. Views lying over
        // the button do not stop it, so a test about covered buttons has to tap through input
        // instead.
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->runUntilIdle();
    }
    // Accepts and waits until the spinner has gone with the reply.
    void acceptAndWait(const SARemoteIdentifierCodeViewController::Ptr& page) {
        // Taken before the press because requests from earlier in the same test stay in the list.
        // With two already sent, the wait below looks for exactly three.
        const size_t before = sent(kAcceptPath).size();
        press(page->receiveRemoteBtn);
        // Both conditions are needed: the request is counted while its reply may still be out, and
        // only the vanished spinner shows that the page has handled it. A failure here leaves this
        // helper only, and the calling test runs on.
        ASSERT_TRUE(waitFor([&] { return sent(kAcceptPath).size() == before + 1 && !spinnerShows(); }, 20));
        loop->runUntilIdle();
    }
    // Looks only at the window's direct subviews, so it finds tips that do not hang on a page's
    // view and can outlive the page being popped. An empty result means that no such tip is
    // showing.
    std::vector<std::string> tips() const {
        std::vector<std::string> texts;
        for (const auto& subview : window->subviews())
            if (auto hud = std::dynamic_pointer_cast<MBProgressHUD>(subview)) texts.push_back(hud->label()->text());
        return texts;
    }
    UIViewController::Ptr top() const { return navigation->topViewController(); }

    UIViewController::Ptr root;
    int refreshed = 0;
};

// ---- Showing mode ----

TEST_F(CodePage, ShowingModeShowsTheCodeAndItsExpiryAsTheyCameAndSendsNothing) {
    auto page = open(false, model("482913", "2026-12-21 20:00"));
    EXPECT_EQ(page->title(), localized("remote_operation"));
    EXPECT_EQ(page->remoteCodeTF->text(), "482913");
    EXPECT_FALSE(page->remoteCodeTF->isEnabled());
    EXPECT_EQ(page->codeTimeLabel->text(), NSString::stringWithFormat(localized("remote_expiredTime"), std::string("2026-12-21 20:00")));
    // The comparison above would also hold if the localized format had no place for the date,
    // since both sides would then lack it. This line makes sure the date really appears.
    EXPECT_NE(page->codeTimeLabel->text().find("2026-12-21 20:00"), std::string::npos);
    // The other mode's controls are not created at all, as opposed to created and hidden, so code
    // that touches them in this mode meets a null pointer.
    EXPECT_FALSE(page->receiveRemoteBtn);
    EXPECT_FALSE(page->detailDesLabel);
    ASSERT_TRUE(page->saveAlbumBtn && page->shareBtn);
    EXPECT_EQ(page->saveAlbumBtn->titleForState(UIControlStateNormal), localized("qr_share_save_picture"));
    EXPECT_EQ(page->shareBtn->titleForState(UIControlStateNormal), localized("tvm_share"));
    EXPECT_EQ(page->saveAlbumBtn->accessibilityIdentifier(), "remoteCodeSave");
    EXPECT_EQ(page->shareBtn->accessibilityIdentifier(), "remoteCodeShare");
    EXPECT_EQ(page->remoteCodeTF->accessibilityIdentifier(), "remoteCodeField");
    // No countdown: an hour later the page shows the same.
    loop->advance(3600);
    EXPECT_EQ(page->remoteCodeTF->text(), "482913");
    // The code comes from the model alone. Opening the page and leaving it open for an hour
    // neither asks for a new code nor accepts one.
    EXPECT_TRUE(sent(kAcceptPath).empty());
    EXPECT_TRUE(sent("/v1/udms/enterprise/request_remote_operations").empty());
    settle();
    picture("remote_code_showing.png");
    NimbravaTest::expectTextsWhole(window, "showing mode");
}

TEST_F(CodePage, EmptyModelMembersLeaveTheirViewsEmpty) {
    struct Case {
        SAStartRemoteModel::Ptr model;
        std::string code, time;
    };
    // Code and expiry are independent: either may be missing without emptying the other. The last
    // case has no model at all and must look the same as a model with two empty members.
    const std::vector<Case> cases{{model("112233", ""), "112233", ""},
                                  {model("", "2026-12-21 20:00"), "", "2026-12-21 20:00"},
                                  {model("", ""), "", ""},
                                  {nullptr, "", ""}};
    for (const auto& c : cases) {
        auto page = open(false, c.model);
        EXPECT_EQ(page->remoteCodeTF->text(), c.code);
        // Without an expiry the label stays wholly empty. The localized sentence must not appear
        // with a gap where the date belongs.
        if (c.time.empty())
            EXPECT_EQ(page->codeTimeLabel->text(), "");
        else
            EXPECT_NE(page->codeTimeLabel->text().find(c.time), std::string::npos);
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
    }
}

TEST_F(CodePage, ShowingModeLayout) {
    auto page = open(false, model("482913", "2026-12-21 20:00"));
    const CGFloat W = lvScreenWidth(), H = lvScreenHeight();
    // The height left after card, button row and bars is split into three gaps, above, between and
    // below, cut to whole points. With W 375, H 812 and bars of 88, the card is 373.2 high, 306.8
    // remains, a third is 102.27, and g is 102.
    const CGFloat g = std::trunc((H - 1.2 * (W - 64) - 44 - lvStatusBarAndNavigationBarHeight()) / 3);
    EXPECT_EQ(SARemoteIdentifierCodeViewController::layoutGap(), g);
    expectFrame(page->containerCodeView, CGRectMake(32, g + 5, W - 64, 1.2 * (W - 64)), "container");
    expectFrame(page->backImageView, page->view()->bounds(), "background");
    EXPECT_EQ(page->backImageView->image(), UIImage::imageNamed("remoteBack"));
    EXPECT_EQ(page->codeBackImageView->image(), UIImage::imageNamed("codeBack"));
    expectFrame(page->codeBackImageView, page->containerCodeView->bounds(), "card");
    EXPECT_EQ(page->codeCaptionLabel->frame().origin.y, 40);
    EXPECT_EQ(page->codeCaptionLabel->text(), localized("remote_operationCode"));
    // The first 64 is the card's margins on the page, the second the box's margins inside the
    // card. For W 375 the card is 311 wide and the box 247 by 111.15, which leaves the field 207
    // by 71.15 after its inset of 20.
    const CGFloat box = W - 64 - 64;
    expectFrame(page->codeBoxView, CGRectMake(32, CGRectGetMaxY(page->codeCaptionLabel->frame()) + 30, box, 0.45 * box), "box");
    EXPECT_EQ(page->codeBoxView->layer()->cornerRadius(), 6);
    // Clipping would also cut off a shadow cast by the box's own layer, which is why the shadows
    // are looked for on separate strips around it.
    EXPECT_TRUE(page->codeBoxView->clipsToBounds());
    expectFrame(page->remoteCodeTF, CGRectInset(page->codeBoxView->bounds(), 20, 20), "field");
    EXPECT_EQ(page->remoteCodeTF->font()->pointSize(), 34);
    // The four shadow strips lie just outside the box.
    const CGRect b = page->codeBoxView->frame();
    // The strips are recognised by their full shadow opacity and collected in subview order, which
    // must be left, top, bottom, right. Another subview of the card with that opacity, or a
    // changed order of adding, breaks the checks below.
    std::vector<CGRect> strips;
    for (const auto& v : page->containerCodeView->subviews())
        if (v->layer()->shadowOpacity() == 1) strips.push_back(v->frame());
    ASSERT_EQ(strips.size(), 4u);
    // Each strip is 5 thick and stops 3 short of the box's corners at both ends. For a box 111.15
    // high at x 32, the left strip starts at x 27 and is 105.15 high.
    EXPECT_TRUE(CGRectEqualToRect(strips[0], CGRectMake(b.origin.x - 5, b.origin.y + 3, 5, b.size.height - 6)));
    EXPECT_TRUE(CGRectEqualToRect(strips[1], CGRectMake(b.origin.x + 3, b.origin.y - 5, b.size.width - 6, 5)));
    EXPECT_TRUE(CGRectEqualToRect(strips[2], CGRectMake(b.origin.x + 3, CGRectGetMaxY(b), b.size.width - 6, 5)));
    EXPECT_TRUE(CGRectEqualToRect(strips[3], CGRectMake(CGRectGetMaxX(b), b.origin.y + 3, 5, b.size.height - 6)));
    // The expiry's bottom 72 above the container's bottom, 15 inside its sides.
    const CGRect time = page->codeTimeLabel->frame();
    EXPECT_EQ(time.origin.x, 15);
    EXPECT_EQ(time.size.width, W - 64 - 30);
    EXPECT_NEAR(CGRectGetMaxY(time), page->containerCodeView->bounds().size.height - 72, 1e-6);
    EXPECT_GT(time.size.height, 0);
    // The buttons g below the container, 24 from both edges, 20 apart.
    const CGFloat top = CGRectGetMaxY(page->containerCodeView->frame()) + g, width = (W - 68) / 2;
    expectFrame(page->saveAlbumBtn, CGRectMake(24, top, width, 44), "save");
    expectFrame(page->shareBtn, CGRectMake(24 + width + 20, top, width, 44), "share");
    EXPECT_NEAR(CGRectGetMaxX(page->shareBtn->frame()), W - 24, 1e-6);
    // Half of the height of 44, so the ends of the button are full half circles. A change of
    // height has to change this radius too.
    EXPECT_EQ(page->saveAlbumBtn->layer()->cornerRadius(), 22);
    EXPECT_EQ(page->saveAlbumBtn->layer()->borderWidth(), 1);
}

TEST_F(CodePage, ShareAndSaveWithoutACodeSayWhyAndDoNothing) {
    // The expiry is present on purpose: the code alone decides whether there is anything to share
    // or save.
    auto page = open(false, model("", "2026-12-21 20:00"));
    for (const auto& button : {page->saveAlbumBtn, page->shareBtn}) {
        press(button);
        EXPECT_EQ(hudText(), localized("failed_to_obtain_remote_operation_and_maintenance_ID"));
        // Clearing between the two buttons keeps the first message from passing as the second
        // button's answer.
        clearHud();
    }
    EXPECT_FALSE(page->shareImage);
    EXPECT_FALSE(page->presentedViewController());
    EXPECT_FALSE(shownAlert());
    // Saving may still be under way after the press, so the library is given the chance to finish.
    // An empty library would otherwise only show that nothing had arrived yet.
    finishLibraryWork();
    EXPECT_TRUE(PHAsset::fetchAllAssets().empty());
}

TEST_F(CodePage, ThePictureIsThePageWithoutItsButtonsMadeOnceForShareAndSave) {
    auto page = open(false, model("482913", "2026-12-21 20:00"));
    press(page->shareBtn);
    settle();
    // Kept as a pointer, because the later checks compare identity: an equal picture drawn a
    // second time would fail them.
    auto made = page->shareImage;
    ASSERT_TRUE(made);
    auto sheet = std::dynamic_pointer_cast<UIActivityViewController>(page->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    // The cast needs the exact stored type. An item put into the sheet as some other pointer type
    // would throw here instead of comparing unequal.
    EXPECT_EQ(std::any_cast<UIImage::Ptr>(sheet->activityItems()[0]), made);
    // The buttons are back on the page.
    EXPECT_FALSE(page->saveAlbumBtn->isHidden());
    EXPECT_FALSE(page->shareBtn->isHidden());
    // Frames are in points and pictures in pixels, so sizes and positions are multiplied by the
    // screen scale before they are compared. At scale 3, a view 375 wide gives 1125 pixels.
    const CGFloat scale = UIScreen::mainScreen()->scale();
    const CGSize size = page->view()->bounds().size;
    EXPECT_EQ(NimbravaTest::pixelWidth(made), size_t(std::lround(size.width * scale)));
    EXPECT_EQ(NimbravaTest::pixelHeight(made), size_t(std::lround(size.height * scale)));
    // Where the white share button and the save button's white title sit, the picture shows the blue page.
    for (const auto& button : {page->shareBtn, page->saveAlbumBtn}) {
        // The button frames are in the page view's coordinates and the picture covers exactly that
        // view, so a frame's centre times the scale is the pixel to read, with no offset.
        const CGPoint centre{CGRectGetMidX(button->frame()), CGRectGetMidY(button->frame())};
        const auto pixel = NimbravaTest::pixelAt(made, size_t(centre.x * scale), size_t(centre.y * scale));
        // White has equal red and blue, a difference of 0, so a button left in the picture falls
        // far short of 100, while the blue page exceeds it.
        EXPECT_GT(pixel.b - pixel.r, 100) << button->accessibilityIdentifier() << " " << pixel;
        // The window itself still draws the share button white.
        if (button == page->shareBtn) {
            // The share sheet is still up from the first press and would cover the button, so it
            // goes away before the window's own pixels are read.
            page->dismissViewControllerAnimated(false);
            settle();
            window->layoutIfNeeded();
            // The window's pixels are addressed in window coordinates, so unlike the reading from
            // the picture, this one needs the frame converted first.
            const CGRect onWindow = page->view()->convertRectToView(button->frame(), window);
            EXPECT_TRUE(windowPixel(CGRectGetMidX(onWindow) - 30, CGRectGetMidY(onWindow)).near(NimbravaTest::kWhite, 6));
        }
    }
    // The code itself is in the picture: the box is white with dark digits.
    NimbravaTest::savePNG(made, "remote_code_shared_picture.png");

    // A second share and a save reuse the picture.
    press(page->shareBtn);
    settle();
    EXPECT_EQ(page->shareImage, made);
    sheet = std::dynamic_pointer_cast<UIActivityViewController>(page->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(std::any_cast<UIImage::Ptr>(sheet->activityItems()[0]), made);
    page->dismissViewControllerAnimated(false);
    settle();
    press(page->saveAlbumBtn);
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("save_success"); }, 20));
    EXPECT_EQ(page->shareImage, made);
    const auto saved = albumPictures();
    ASSERT_EQ(saved.size(), 1u);
    // Byte equality with the PNG encoding shows that the album received the very picture that was
    // shared, without a second drawing or a lossy format on the way.
    EXPECT_EQ(NimbravaTest::readFile(saved[0]->filePath()), UIImagePNGRepresentation(made)->string());
}

TEST_F(CodePage, SavingPutsThePictureIntoTheAlbumUnlessAccessIsRefused) {
    struct Case {
        PHAuthorizationStatus status;
        bool saves;
    };
    // Only an explicit refusal, by the user or by a restriction, blocks the save. Limited access
    // is enough, as only adding a picture is needed, and an undecided status must also end in a
    // saved picture.
    const std::vector<Case> cases{{PHAuthorizationStatusNotDetermined, true},
                                  {PHAuthorizationStatusAuthorized, true},
                                  {PHAuthorizationStatusLimited, true},
                                  {PHAuthorizationStatusDenied, false},
                                  {PHAuthorizationStatusRestricted, false}};
    // The library keeps its pictures from case to case. Three saving cases bring it to 3, and the
    // two refused ones must leave it at 3, so the order of the cases does not matter to the check.
    size_t savedSoFar = 0;
    for (const auto& c : cases) {
        PHPhotoLibrary::setAuthorizationStatusForTesting(c.status);
        auto page = open(false, model("482913", "2026-12-21 20:00"));
        // The list of opened addresses also grows across the cases, so each refused case looks for
        // one more than before instead of a fixed number.
        const size_t openedBefore = UIApplication::sharedApplication()->openedURLs().size();
        press(page->saveAlbumBtn);
        if (c.saves) {
            ASSERT_TRUE(waitFor([&] { return hudText() == localized("save_success"); }, 20)) << c.status;
            EXPECT_FALSE(shownAlert());
            ++savedSoFar;
            EXPECT_EQ(albumPictures().size(), savedSoFar) << c.status;
            EXPECT_EQ(PHAsset::fetchAllAssets().size(), savedSoFar);
        } else {
            auto alert = shownAlert();
            ASSERT_TRUE(alert) << c.status;
            EXPECT_FALSE(page->shareImage) << "no picture is made for a save that cannot run";
            if (c.status == PHAuthorizationStatusDenied) {
                settle();
                picture("remote_code_album_alert.png");
            }
            // The alert numbers its buttons upward from firstButtonTag in the order shown, so
            // cancel has the first tag and the way to the settings the next. Swapping the buttons
            // would swap these lookups.
            auto cancel = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag));
            auto go = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + 1));
            ASSERT_TRUE(cancel && go);
            EXPECT_EQ(cancel->titleForState(UIControlStateNormal), localized("tvm_cancel"));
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

TEST_F(CodePage, AFailedSaveSaysSo) {
    // The parent folder has to exist before a plain file can be written at the library folder's
    // path. That file then stands where the folder is needed, so the save really fails.
    std::filesystem::create_directories(home.path() + "/Library");
    NimbravaTest::writeFile(PHPhotoLibrary::libraryFolder(), "not a folder");
    auto page = open(false, model("482913", ""));
    press(page->saveAlbumBtn);
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("save_fail"); }, 20));
    // The picture is made before the library is asked and stays on the page after a failure, so
    // another attempt need not draw it again.
    EXPECT_TRUE(page->shareImage);
}

// ---- Entering mode ----

TEST_F(CodePage, EnteringModeLayout) {
    auto page = open(true);
    const CGFloat W = lvScreenWidth(), H = lvScreenHeight();
    EXPECT_EQ(page->title(), localized("remote_operation"));
    // Here the card hangs at a fixed scaled distance from the top, not at the computed gap of the
    // showing mode, because there is no button row below it to balance.
    expectFrame(page->containerCodeView, CGRectMake(32, std::trunc(lvAdaptedWidth(125)), W - 64, 1.2 * (W - 64)), "container");
    EXPECT_TRUE(page->remoteCodeTF->isEnabled());
    EXPECT_EQ(page->remoteCodeTF->placeholder(), localized("remote_iputPlease"));
    EXPECT_EQ(page->remoteCodeTF->inputType(), XXTextField::InputTypeUnsignedInt);
    EXPECT_EQ(page->remoteCodeTF->maxLength(), 6);
    EXPECT_EQ(page->remoteCodeTF->keyboardType(), UIKeyboardTypeNumberPad);
    EXPECT_FALSE(page->codeTimeLabel);
    EXPECT_FALSE(page->saveAlbumBtn);
    EXPECT_FALSE(page->shareBtn);
    ASSERT_TRUE(page->detailDesLabel);
    EXPECT_EQ(page->detailDesLabel->text(), localized("remote_detailDes"));
    EXPECT_EQ(page->detailDesLabel->frame().origin.y, 60);
    EXPECT_EQ(page->detailDesLabel->frame().origin.x, 32);
    EXPECT_EQ(page->detailDesLabel->frame().size.width, W - 64);
    EXPECT_LE(CGRectGetMaxY(page->detailDesLabel->frame()), page->containerCodeView->frame().origin.y) << "clear of the card";
    ASSERT_TRUE(page->receiveRemoteBtn);
    EXPECT_EQ(page->receiveRemoteBtn->accessibilityIdentifier(), "remoteCodeAccept");
    EXPECT_EQ(page->receiveRemoteBtn->titleForState(UIControlStateNormal), localized("accept_operation_and_maintenance"));
    EXPECT_FALSE(page->receiveRemoteBtn->isEnabled());
    const CGRect container = page->containerCodeView->bounds();
    // The button sits inside the card, its bottom edge 61 above the card's. For a card of 311 by
    // 373.2 it starts at y 268.2 and is 247 wide.
    expectFrame(page->receiveRemoteBtn, CGRectMake(32, container.size.height - 61 - 44, container.size.width - 64, 44), "accept");
    auto gradient = page->receiveRemoteBtn->backgroundImageForState(UIControlStateNormal);
    ASSERT_TRUE(gradient);
    // The gradient is sized from the shorter screen side, so it does not depend on orientation. A
    // side of 375 gives 66 by 28 points, and the tolerance of 1 allows for rounding to whole
    // pixels.
    const CGFloat side = std::min(W, H);
    EXPECT_NEAR(gradient->size().width, side * 132 / 750, 1);
    EXPECT_NEAR(gradient->size().height, side * 56 / 750, 1);
    // Left to right: 0/149/255 at the start, 70/178/255 at the end.
    const auto first = NimbravaTest::pixelAt(gradient, 0, 0);
    const auto last = NimbravaTest::pixelAt(gradient, NimbravaTest::pixelWidth(gradient) - 1, 0);
    // The first of the four numbers is alpha, then come red, green and blue. The tolerance takes
    // up the small step between the gradient's true end and the first or last pixel's centre.
    EXPECT_TRUE(first.near({255, 0, 149, 255}, 8)) << first;
    EXPECT_TRUE(last.near({255, 70, 178, 255}, 8)) << last;
    settle();
    picture("remote_code_entering_empty.png");
    NimbravaTest::expectTextsWhole(window, "entering mode", true);
}

TEST_F(CodePage, AcceptIsEnabledAtExactlySixDigits) {
    auto page = open(true);
    struct Step {
        std::string typed;  // "<" deletes one
        std::string text;
        bool enabled;
    };
    // Each step goes on from the text the last one left. The 7 is dropped because six digits are
    // already there, the deletion disables the button again, and letter, minus and space are
    // refused without changing text or state. The 9 then fills the field to 123459.
    const std::vector<Step> steps{{"12345", "12345", false}, {"6", "123456", true},  {"7", "123456", true},
                                  {"<", "12345", false},      {"a", "12345", false}, {"-", "12345", false},
                                  {" ", "12345", false},      {"9", "123459", true}};
    page->remoteCodeTF->becomeFirstResponder();
    for (const auto& step : steps) {
        if (step.typed == "<")
            page->remoteCodeTF->deleteBackward();
        else
            for (char c : step.typed) page->remoteCodeTF->insertText(std::string(1, c));
        loop->runUntilIdle();
        EXPECT_EQ(page->remoteCodeTF->text(), step.text) << step.typed;
        EXPECT_EQ(page->receiveRemoteBtn->isEnabled(), step.enabled) << step.typed;
    }
    page->remoteCodeTF->resignFirstResponder();
    settle();
    picture("remote_code_entering_typed.png");
}

TEST_F(CodePage, AnAcceptedCodeTipsRefreshesTheListAndReturnsToIt) {
    auto page = open(true);
    type(page, "482913");
    ASSERT_TRUE(page->receiveRemoteBtn->isEnabled());
    // The reply is set up before the press, since the request goes out at once and would otherwise
    // get the service's own answer.
    cloud().force(withBody(kAcceptPath, R"({"code":1000,"msg":"success","data":null})"));
    acceptAndWait(page);
    const auto bodies = sent(kAcceptPath);
    ASSERT_EQ(bodies.size(), 1u);
    // The whole body is compared, so the code must travel as text and nothing else may be sent
    // along with it.
    EXPECT_EQ(bodies[0], PlistValue::dictionary({{"operationCode", "482913"}}));
    // Checked before the animations settle: the list is told as soon as the reply is handled and
    // does not wait for the page to be gone.
    EXPECT_EQ(refreshed, 1);
    settle();
    EXPECT_EQ(top(), root);
    // By now the page has been popped, so a tip still found here hangs on the window and stays
    // readable over the list.
    const auto shown = tips();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], localized("remote_accept_success"));
    settle(2);
}

TEST_F(CodePage, ARefusedCodeSaysWhyAndStays) {
    struct Case {
        std::string body;
        std::string text;
    };
    // Known codes map to localized texts whatever the service's msg says. A code sent as the
    // string "3059" counts like the number, and a code the page does not know, such as 4711, falls
    // back to the msg itself.
    const std::vector<Case> cases{
        {R"({"code":1001,"msg":"bad","data":null})", localized("message_code_1001")},
        {R"({"code":1004,"msg":"bad","data":null})", localized("request_error")},
        {R"({"code":3058,"msg":"unknown","data":null})", localized("remote_code_3058")},
        {R"({"code":3059,"msg":"used","data":null})", localized("remote_code_3059")},
        {R"({"code":"3059","msg":"used","data":null})", localized("remote_code_3059")},
        {R"({"code":4711,"msg":"The service says no","data":null})", "The service says no"},
    };
    // One page serves all the cases without retyping, which also shows that a refusal keeps the
    // digits and leaves the button ready for another try.
    auto page = open(true);
    type(page, "482913");
    for (const auto& c : cases) {
        cloud().force(withBody(kAcceptPath, c.body));
        acceptAndWait(page);
        EXPECT_EQ(hudText(), c.text) << c.body;
        EXPECT_EQ(top(), page) << c.body;
        EXPECT_EQ(page->remoteCodeTF->text(), "482913");
        EXPECT_EQ(refreshed, 0);
        clearHud();
    }
}

TEST_F(CodePage, TheSpinnerKeepsASecondTapFromSendingTheCodeAgain) {
    auto page = open(true);
    type(page, "482913");
    page->remoteCodeTF->resignFirstResponder();
    ForcedReply slow = withBody(kAcceptPath, R"({"code":1000,"msg":"success","data":null})");
    // Long enough that the second tap comes while the first is still out, however loaded the machine.
    slow.delayMs = 3000;
    cloud().force(slow);
    window->layoutIfNeeded();
    // The taps go through input because press() hands the action to the button directly, and no
    // spinner could hold that back.
    input->tap(page->receiveRemoteBtn);
    loop->runUntilIdle();
    ASSERT_TRUE(spinnerShows());
    // Past the buttons' repeat guard, the spinner still covers the page.
    loop->advance(1);
    // Without this check the test could pass for another reason, such as a second tap that came
    // when nothing covered the button any more.
    ASSERT_TRUE(spinnerShows());
    input->tap(page->receiveRemoteBtn);
    loop->runUntilIdle();
    ASSERT_TRUE(waitFor([&] { return !spinnerShows(); }, 20));
    loop->runUntilIdle();
    EXPECT_EQ(sent(kAcceptPath).size(), 1u);
    EXPECT_EQ(refreshed, 1);
    settle(2);
}

TEST_F(CodePage, AMalformedReplyOrALostRequestOnlyTakesTheSpinnerAway) {
    auto page = open(true);
    type(page, "482913");
    // All four are valid JSON but none is an object, so there is no code to read. The page must
    // take them neither as success nor as a refusal with a text.
    for (const std::string body : {"[1,2,3]", "\"text\"", "42", "null"}) {
        cloud().force(withBody(kAcceptPath, body));
        acceptAndWait(page);
        EXPECT_FALSE(SVProgressHUD::isVisible()) << body;
        EXPECT_EQ(top(), page) << body;
        EXPECT_EQ(refreshed, 0) << body;
        EXPECT_TRUE(tips().empty()) << body;
    }
    // No answer at all: the client tells the failure itself; the page only loses its spinner.
    cloud().force(dropped(kAcceptPath));
    press(page->receiveRemoteBtn);
    // Waits for the spinner alone, as there is no reply to follow, and with a longer limit than
    // the other waits.
    ASSERT_TRUE(waitFor([&] { return !spinnerShows(); }, 30));
    loop->runUntilIdle();
    EXPECT_EQ(top(), page);
    EXPECT_EQ(refreshed, 0);
    // A text of the client's may be showing at this point, so the check only rules out the success
    // message instead of demanding silence.
    EXPECT_NE(hudText(), localized("remote_accept_success"));
    clearHud();
    cloud().reset();
}

TEST_F(CodePage, AReplyAfterThePageWasLeftOnlyTakesTheSpinnerAway) {
    // Watches the page without keeping it alive. The inner block ends the test's own strong
    // pointer, so an unexpired page at the end would mean that the pending request had held on to
    // it.
    std::weak_ptr<SARemoteIdentifierCodeViewController> weak;
    {
        auto page = open(true);
        weak = page;
        type(page, "482913");
        cloud().force(withBody(kAcceptPath, R"({"code":1000,"msg":"success","data":null})"));
        page->remoteCodeTF->resignFirstResponder();
        press(page->receiveRemoteBtn);
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
    }
    // The spinner has to go although the page that started it was popped, or it would keep
    // covering the list underneath.
    ASSERT_TRUE(waitFor([&] { return sent(kAcceptPath).size() == 1 && !spinnerShows(); }, 20));
    loop->runUntilIdle();
    EXPECT_TRUE(weak.expired());
    // The reply was a success, yet the refresh belongs to the page that was left, so the block
    // must not run.
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(top(), root);
}

// ---- Both modes on each phone size ----

class CodePageOnPhones : public NimbravaTest::OnPhoneSizes<CodePage> {};

TEST_P(CodePageOnPhones, BothModesFitTheScreenWithEveryTextWhole) {
    const std::string size = std::to_string(int(GetParam().width));
    auto showing = open(false, model("482913", "2026-12-21 20:00"));
    settle();
    NimbravaTest::expectTextsWhole(window, "showing mode");
    EXPECT_LE(CGRectGetMaxY(showing->shareBtn->frame()), showing->view()->bounds().size.height) << size;
    EXPECT_GE(showing->saveAlbumBtn->frame().origin.y, CGRectGetMaxY(showing->containerCodeView->frame())) << size;
    picture("remote_code_showing_" + size + ".png");
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();

    auto entering = open(true);
    settle();
    NimbravaTest::expectTextsWhole(window, "entering mode", true);
    // The card keeps its design top unless the description would run into it.
    const CGFloat designTop = std::trunc(lvAdaptedWidth(125));
    // Rounded up so that the card starts on a whole point and never above the text's last line.
    // With a design top of 125, a description ending at 130.4 moves the card to 131, and one
    // ending at 100 leaves it at 125.
    const CGFloat below = std::ceil(CGRectGetMaxY(entering->detailDesLabel->frame()));
    EXPECT_NEAR(entering->containerCodeView->frame().origin.y, std::max(designTop, below), 1e-9) << size;
    // From a width of 375 on, the description has to fit above the design top. Only narrower
    // phones may push the card down.
    if (GetParam().width >= 375) EXPECT_NEAR(entering->containerCodeView->frame().origin.y, designTop, 1e-9) << size;
    EXPECT_LE(CGRectGetMaxY(entering->detailDesLabel->frame()), entering->containerCodeView->frame().origin.y) << size;
    EXPECT_LE(CGRectGetMaxY(entering->containerCodeView->frame()), entering->view()->bounds().size.height) << size;
    picture("remote_code_entering_" + size + ".png");
}

// Runs the test above once for each phone size and names each run after its size, so a failure
// tells which screen it was.
INSTANTIATE_TEST_SUITE_P(Phones, CodePageOnPhones, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

// ---- Against the service's own codes ----

class CodePageGrants : public CodePage {
protected:
    void SetUp() override {
        CodePage::SetUp();
        static int count = 0;
        // The counter keeps accounts and cameras apart between tests of one process, the process
        // number between processes running side by side. The third test in process 1234567 gets
        // the suffix 3G34567.
        const std::string suffix = std::to_string(++count) + "G" + std::to_string(getpid() % 100000);
        owner = "remoteowner" + suffix + "@example.test";
        ownerCamera = "RMCAM" + suffix;
        cloud().setAccount(owner, "Secret-Pass-1");
        cloud().addDevice({ownerCamera, "campass9", "Gate", "IPC", "ROROZEDA2", "admin", 1, true, owner, ""});
    }
    // Reads the grants of the signed-in account, the installer, and looks for the owner's camera
    // by serial. It asks the service itself, so it does not depend on what the page shows.
    bool granted() const {
        const PlistValue grants = cloud().remoteGrants(account);
        for (size_t i = 0; i < grants.count(); ++i)
            if (grants[i]["deviceSn"].stringValue() == ownerCamera) return true;
        return false;
    }
    std::string owner, ownerCamera;
};

TEST_F(CodePageGrants, TheOwnersCodeGrantsTheDeviceOnceThenReadsAsUsed) {
    const std::string code = cloud().requestRemoteCode(owner, {ownerCamera});
    // Accept is enabled at six digits only. A code of another length would surface later as a wait
    // running out, so the length is checked here.
    ASSERT_EQ(code.size(), 6u);
    auto page = open(true);
    type(page, code);
    acceptAndWait(page);
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(granted());
    settle();
    EXPECT_EQ(top(), root);
    settle(2);

    // The same code a second time: used.
    page = open(true);
    // Typed into a new page, so the refusal comes from the service's memory of the used code and
    // not from anything the first page kept.
    type(page, code);
    acceptAndWait(page);
    EXPECT_EQ(hudText(), localized("remote_code_3059"));
    EXPECT_EQ(top(), page);
    EXPECT_EQ(refreshed, 1);
    clearHud();
}

TEST_F(CodePageGrants, TheServicesOfferShowsAsItCame) {
    // The owner's reply, read into the model by member name.
    const PlistValue offer = cloud().requestRemoteOffer(account, {camera});
    auto read = mj_objectWithKeyValues<SAStartRemoteModel>(offer);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->operationCode, offer["operationCode"].stringValue());
    EXPECT_EQ(read->expiredTime, offer["expiredTime"].stringValue());
    auto page = open(false, read);
    EXPECT_EQ(page->remoteCodeTF->text(), read->operationCode);
    EXPECT_NE(page->codeTimeLabel->text().find(read->expiredTime), std::string::npos);

    // Members of other kinds: a numeric code reads as its text; missing or wrong ones stay empty.
    struct Case {
        PlistValue data;
        std::string code, time;
    };
    // A number is turned into its digits as text, while null, a dictionary or a missing member
    // leaves the string empty, so the page can show the model without checking kinds.
    const std::vector<Case> cases{
        {PlistValue::dictionary({{"operationCode", PlistValue(123456LL)}, {"expiredTime", "soon"}}), "123456", "soon"},
        {PlistValue::dictionary({{"operationCode", PlistValue()}, {"expiredTime", PlistValue::dictionary({})}}), "", ""},
        {PlistValue::dictionary({}), "", ""},
    };
    for (const auto& c : cases) {
        auto model = mj_objectWithKeyValues<SAStartRemoteModel>(c.data);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->operationCode, c.code);
        EXPECT_EQ(model->expiredTime, c.time);
    }
}

TEST_F(CodePageGrants, UnknownExpiredAndRefusedCodesSayWhyAndGrantNothing) {
    const std::string code = cloud().requestRemoteCode(owner, {ownerCamera});
    ASSERT_EQ(code.size(), 6u);
    // Any code other than the issued one will do. It takes 100000, or 100001 if the service
    // happened to issue 100000.
    const std::string unknown = code == "100000" ? "100001" : "100000";
    auto page = open(true);

    type(page, unknown);
    acceptAndWait(page);
    EXPECT_EQ(hudText(), localized("remote_code_3058"));
    clearHud();

    struct Scripted {
        long code;
        std::string text;
    };
    for (const auto& s : std::vector<Scripted>{{1001, localized("message_code_1001")}, {1004, localized("request_error")}}) {
        // The issued code is still valid here, so the refusal comes from the script alone. That is
        // why the code is made to expire only after this loop.
        cloud().scriptRemoteRefusal("accept_remote_operations", s.code);
        // The field still holds six digits and drops further ones, so without clearing it the old
        // code would be sent again.
        page->remoteCodeTF->setText("");
        type(page, code);
        acceptAndWait(page);
        EXPECT_EQ(hudText(), s.text) << s.code;
        clearHud();
    }
    EXPECT_FALSE(granted()) << "a refusal grants nothing";

    cloud().expireRemoteCode(code);
    page->remoteCodeTF->setText("");
    type(page, code);
    acceptAndWait(page);
    // An expired code gives the same text as a used one, so the message alone does not tell the
    // two apart. The missing grant below does.
    EXPECT_EQ(hudText(), localized("remote_code_3059"));
    clearHud();
    EXPECT_FALSE(granted());
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(top(), page);
}

TEST_F(CodePageGrants, TheOwnersOwnCodeShowsTheServicesText) {
    // The signed-in account asks for a code of its own camera and then enters it.
    const std::string code = cloud().requestRemoteCode(account, {camera});
    ASSERT_EQ(code.size(), 6u);
    auto page = open(true);
    type(page, code);
    acceptAndWait(page);
    const std::string shown = hudText();
    EXPECT_FALSE(shown.empty());
    // The exact wording belongs to the service, so the test only demands some text that is none of
    // the page's own, which leaves the reply's msg as the source.
    for (const char* key : {"remote_accept_success", "remote_code_3058", "remote_code_3059", "message_code_1001", "request_error"})
        EXPECT_NE(shown, localized(key));
    EXPECT_EQ(refreshed, 0);
    clearHud();
}

TEST_F(CodePage, TheCodeNeverReachesTheRequestLog) {
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    auto page = open(true);
    type(page, "735204");
    // The reply repeats the code, so it could reach the log from the request body as well as from
    // the answer, and the search below covers both.
    cloud().force(withBody(kAcceptPath, R"({"code":3059,"msg":"used","data":{"operationCode":"735204"}})"));
    acceptAndWait(page);
    NSUserDefaults::standardUserDefaults()->setBool(false, "accountCenterLOG");
    const std::string logged = readAll(lvPathDocument() + "/RequestManageLOG");
    // These two finds come first because an empty or missing log would pass the masking check by
    // itself. The member's name must stay readable while its value is gone.
    EXPECT_NE(logged.find("accept_remote_operations"), std::string::npos) << "the request was logged";
    EXPECT_NE(logged.find("operationCode"), std::string::npos);
    EXPECT_EQ(logged.find("735204"), std::string::npos) << "the code is masked";
    clearHud();
}

}  // namespace
