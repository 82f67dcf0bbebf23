// The contractor user centre against the local service: the header and its content from the profile (the
// masking table, the avatar by the avatar rules), the two rows with their corners and taps, the navigation bar
// hidden on this page only, and the company information read from the service (a record, none, refused,
// failed, no account). A picture of the page.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIFont.h"
#include "Foundation/NSFileManager.h"
#include "account/SAUserInfoModel.h"
#include "app/contractor/centre/CentreTestSupport.h"
#include "contractor/SACompanyCerViewController.h"
#include "contractor/SAContractorsUserCenterController.h"
#include "mine/SAMineSingleCell.h"
#include "shell/SANavigationController.h"

using namespace CentreTest;

namespace {

// Taken from the controller itself, so the replies forced and the requests counted below follow
// the path the page really posts to.
inline constexpr const char* kEnterprisePath = SAContractorsUserCenterController::kEnterprisePath;

// The helpers work on two shared references, centre and navigation. A test either fills both
// through open() or, like the tab bar test at the end, points them at a page built elsewhere;
// row(), tapRow() and shownForm() dereference them without a null check.
class UserCentreTest : public CentrePageTest {
protected:
    // The centre at the root of a navigation controller of the application's kind, as the contractor tab bar
    // makes it, shown.
    SAContractorsUserCenterController::Ptr open() {
        centre = NSNew<SAContractorsUserCenterController>();
        // The navigation controller is allocated bare and then initialised with the page, so the
        // centre has to exist first. It becomes the bottom of the stack, the page each pop in
        // these tests comes back to.
        auto stack = NSAlloc<SANavigationController>();
        stack->initWithRootViewController(centre);
        navigation = stack;
        window->setRootViewController(navigation);
        // Layout comes after the stack is the window's root, so that the frames the tests measure
        // follow the window's size. The settle that follows lets the appearance finish before
        // anything is read.
        window->layoutIfNeeded();
        settle();
        return centre;
    }
    void TearDown() override {
        // The fixture's own strong reference goes first, so the page isn't kept alive by it while
        // the base class tears down.
        centre.reset();
        CentrePageTest::TearDown();
    }
    // Gives null when the table has no cell at that index or the cell is of another class. The
    // table is laid out first because cells are made during layout, and a lookup before it could
    // find none.
    SAMineSingleCell::Ptr row(NSInteger index) {
        centre->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<SAMineSingleCell>(
            centre->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(index, 0)));
    }
    void tapRow(NSInteger index) {
        auto cell = row(index);
        // A fatal assertion in a helper leaves only the helper. When the cell is missing the tap
        // is skipped, the failure is recorded with the row number, and the calling test still goes
        // on to its next line.
        ASSERT_TRUE(cell) << index;
        input->tap(cell);
        settle();
    }
    static void setProfile(const std::string& nickname, const std::string& phone, const std::string& mail,
                           const std::string& account, const std::string& icon = {}) {
        auto profile = NSNew<SAUserInfoModel>();
        profile->nickname = nickname;
        profile->phone = phone;
        profile->mail = mail;
        profile->account = account;
        profile->headPictureUrl = icon;
        // Replaces the shared profile as a whole, so nothing from an earlier call remains in it.
        // The header doesn't follow by itself: a test must then make the page appear, by
        // viewWillAppear or by a push and a pop.
        SAUserInfo::userInfo()->setUserInfoModel(profile);
    }
    // A certification record of the account on the service, as a submission leaves it.
    void certify(const std::string& company) {
        // The record is filed under the account as its phone, the same key the page sends when it
        // asks for company information, which is how the page finds it later.
        PlistValue reply = post("/v1/ums/enterprise/add",
                                PlistValue::dictionary({{"enterpriseName", company},
                                                        {"contacts", "Ann Fitter"},
                                                        {"phone", account},
                                                        {"city", "Hangzhou"},
                                                        {"enterpriseSite", "1 Lake Road"},
                                                        {"korContacts", "Bo"},
                                                        {"fileName", "licence.jpg"}}));
        // Code 1000 is the service's success. The reset after it keeps this request out of what a
        // test later reads with sent(), while the record stays: the case that certifies still gets
        // it back in the form.
        ASSERT_EQ(reply["code"].longLongValue(), 1000);
        cloud().reset();
    }
    // Null while any other page is on top, so it serves both as a condition to wait on and as the
    // proof that no form was opened.
    SACompanyCerViewController::Ptr shownForm() {
        return std::dynamic_pointer_cast<SACompanyCerViewController>(navigation->topViewController());
    }

    SAContractorsUserCenterController::Ptr centre;
};

TEST_F(UserCentreTest, TheHeaderFollowsTheDesign) {
    open();
    auto header = centre->headerView();
    ASSERT_TRUE(header);
    // All vertical positions are offsets from the status bar height, so the expected frames hold
    // for whatever height the device reports.
    const CGFloat top = lvStatusBarHeight();
    EXPECT_EQ(centre->tableView()->tableHeaderView(), header);
    EXPECT_EQ(header->frame(), CGRectMake(0, 0, lvScreenWidth(), top + 167));
    EXPECT_TRUE(header->image()) << "minetop_newback";
    EXPECT_TRUE(header->isUserInteractionEnabled());
    const auto& subviews = header->subviews();
    // Fatal, since the four subscripts below would run past the end of a shorter list. The order
    // matters too: later subviews are drawn over earlier ones.
    ASSERT_EQ(subviews.size(), 4u);
    EXPECT_EQ(subviews[0], header->icon());
    EXPECT_EQ(subviews[1], header->nameLabel());
    EXPECT_EQ(subviews[2], header->accountLabel());
    EXPECT_EQ(subviews[3], header->logoButton());

    // The order is profile, appearance, layout. The account line's place and width are read after
    // its text is set, and the badge hangs on that line's right edge, so measuring before the
    // layout could compare stale frames.
    setProfile("Ann Fitter", "13812345678", "", account);
    centre->viewWillAppear(false);
    header->layoutIfNeeded();
    const CGRect icon = header->icon()->frame();
    EXPECT_EQ(icon, CGRectMake(23, top + 50, 62, 62));
    EXPECT_EQ(header->icon()->contentMode(), UIViewContentModeScaleAspectFill);
    EXPECT_TRUE(header->icon()->clipsToBounds());
    // Half of the 62-point side, which together with the clipping makes the avatar a circle.
    EXPECT_DOUBLE_EQ(header->icon()->layer()->cornerRadius(), 31);

    const CGRect name = header->nameLabel()->frame();
    // The icon ends at x = 23 + 62 = 85 and its middle is top + 50 + 31 = top + 81. The name
    // therefore starts at x = 98, y = top + 54, ends 2 points above that middle, and is the screen
    // width less 113 wide.
    EXPECT_EQ(name, CGRectMake(CGRectGetMaxX(icon) + 13, CGRectGetMidY(icon) - 2 - 25,
                               lvScreenWidth() - 15 - CGRectGetMaxX(icon) - 13, 25));
    EXPECT_EQ(hex(header->nameLabel()->textColor()), "#333333");
    EXPECT_DOUBLE_EQ(header->nameLabel()->font()->pointSize(), 18);
    EXPECT_DOUBLE_EQ(header->nameLabel()->font()->weight(), UIFontWeightMedium);

    const CGRect line = header->accountLabel()->frame();
    EXPECT_DOUBLE_EQ(line.origin.x, CGRectGetMaxX(icon) + 13);
    EXPECT_DOUBLE_EQ(line.origin.y, CGRectGetMidY(icon) + 3);
    EXPECT_DOUBLE_EQ(line.size.height, 14);
    // The width depends on the text and the font's metrics, so it is only required to be positive.
    // The badge check below uses the measured value.
    EXPECT_GT(line.size.width, 0);
    EXPECT_DOUBLE_EQ(header->accountLabel()->font()->pointSize(), 10);
    EXPECT_GE(header->accountLabel()->font()->weight(), UIFontWeightBold);

    auto badge = header->logoButton();
    // The account line runs from top + 84 to top + 98, so its middle is top + 91. A badge 16 high
    // centred on it starts at top + 83, and its radius of 8 is half the height, giving round ends.
    EXPECT_EQ(badge->frame(), CGRectMake(CGRectGetMaxX(line) + 6, CGRectGetMidY(line) - 8, 46, 16));
    EXPECT_EQ(badge->titleForState(UIControlStateNormal), localized("contractors"));
    EXPECT_EQ(hex(badge->titleColorForState(UIControlStateNormal)), "#FFFFFF");
    EXPECT_DOUBLE_EQ(badge->titleLabel()->font()->pointSize(), 10);
    EXPECT_TRUE(badge->backgroundImageForState(UIControlStateNormal)) << "btn_press_normal";
    // A button by class but only a label in use: it must not take touches.
    EXPECT_FALSE(badge->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(badge->layer()->cornerRadius(), 8);
}

// The header is refilled at every appearance from the shared profile.
TEST_F(UserCentreTest, TheAccountLineIsMaskedByItsForm) {
    struct Case {
        const char* what;
        std::string phone, mail, account, shown;
    };
    // The phone wins over the mail, and the mail over the account. A phone keeps its first three
    // and last four digits; a mail keeps two letters and its domain. The stars are not a count of
    // what is hidden: "annie" loses three letters and still shows four stars. A bare account is
    // shown unmasked.
    const std::vector<Case> cases = {
        {"a phone", "13812345678", "annie@example.com", "acc1", "138****5678"},
        {"a mail without phone", "", "annie@example.com", "acc1", "an****@example.com"},
        {"neither", "", "", "fitter01", "fitter01"},
        {"nothing at all", "", "", "", ""},
    };
    // A header outside any page shows what it holds before its first update, the "--" placeholder.
    // That differs from an update with an empty profile, which leaves both labels empty, as the
    // end of this test checks.
    auto header = NSNew<SAContractorsUserCenterHeaderView>();
    EXPECT_EQ(header->nameLabel()->text(), localized("--")) << "before any update";
    EXPECT_EQ(header->accountLabel()->text(), localized("--"));
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The nickname carries the case's name, so a header left over from the previous case can't
        // pass for a refilled one.
        setProfile("Fitter " + std::string(c.what), c.phone, c.mail, c.account);
        // A push and a pop without animation take the page through a real disappearance and
        // appearance, so this checks that coming back refills the header, not merely that a direct
        // call does.
        navigation->pushViewController(NSNew<UIViewController>(), false);
        settle();
        navigation->popViewControllerAnimated(false);
        settle();
        EXPECT_EQ(centre->headerView()->accountLabel()->text(), c.shown);
        EXPECT_EQ(centre->headerView()->nameLabel()->text(), "Fitter " + std::string(c.what));
    }
    // Before any profile: the empty profile, no stored fallback.
    SAUserInfo::userInfo()->setUserInfoModel(nullptr);
    centre->viewWillAppear(false);
    EXPECT_EQ(centre->headerView()->nameLabel()->text(), "");
    EXPECT_EQ(centre->headerView()->accountLabel()->text(), "");
}

// The avatar: the stored picture, else the placeholder; a profile address is fetched by the avatar rules only.
TEST_F(UserCentreTest, TheAvatarComesByTheAvatarRules) {
    // A picture saved earlier would make the file check below fail although nothing was fetched,
    // so it is cleared before the page opens.
    SAUserInfo::clearUserAvatar();
    open();
    auto icon = centre->headerView()->icon();
    ASSERT_TRUE(icon->image()) << "the stored picture or the placeholder";

    // A plain http address is not fetched.
    auto plain = cloud().baseURL();
    if (plain.rfind("https://", 0) == 0) plain.replace(0, 5, "http");
    setProfile("Ann", "", "", account, plain + "/storage/object?name=a.png");
    centre->viewWillAppear(false);
    settle();
    idle();
    // The path is optional, so it is tested before it is dereferenced; no path and a path without
    // a file both pass. The settle and idle before this give a wrongly started fetch time to leave
    // its file.
    EXPECT_FALSE(SAUserInfo::avatarPathForAccount(account) &&
                 NSFileManager::defaultManager()->fileExistsAtPath(*SAUserInfo::avatarPathForAccount(account)))
        << "nothing saved from a plain address";

    // An https address of the service: fetched, saved and shown.
    const PlistValue icons = cloud().setServiceCentre(PlistValue::dictionary({}), "IOS");
    cloud().clearServiceCentre();
    const std::string url = icons["chat"].stringValue();
    ASSERT_EQ(url.rfind("https://", 0), 0u) << url;
    setProfile("Ann", "", "", account, url);
    centre->viewWillAppear(false);
    // The fetch is asynchronous, and the saved file is the sign that it has finished. The settle
    // after it lets the picture reach the view.
    ASSERT_TRUE(waitFor([&] {
        auto path = SAUserInfo::avatarPathForAccount(account);
        return path && NSFileManager::defaultManager()->fileExistsAtPath(*path);
    }, 20));
    settle();
    auto saved = SAUserInfo::getUserAvatar();
    ASSERT_TRUE(saved);
    ASSERT_TRUE(icon->image());
    // The icon view was taken before the fetch, so the new picture must have been set on that same
    // view.
    EXPECT_EQ(icon->image()->size(), saved->size());
    SAUserInfo::clearUserAvatar();
}

TEST_F(UserCentreTest, TheTwoRowsAndTheirCorners) {
    open();
    auto table = centre->tableView();
    EXPECT_EQ(table->frame(), centre->view()->bounds()) << "the whole page";
    EXPECT_EQ(table->style(), UITableViewStylePlain);
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_EQ(hex(table->backgroundColor()), "#F7F7F8");
    EXPECT_DOUBLE_EQ(table->rowHeight(), 60);
    EXPECT_EQ(table->contentInsetAdjustmentBehavior(), UIScrollViewContentInsetAdjustmentNever);
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    // Both counts are fatal because the loop below indexes the data and the cells at 0 and 1.
    ASSERT_EQ(centre->dataArr().size(), 2u);

    struct Expected {
        const char* title;
        const char* icon;
        UIRectCorner corners;
    };
    // The two rows form one card: the first rounds its top corners, the second its bottom ones,
    // and the edges where they meet stay square.
    const Expected rows[] = {{"contractors_info", "icon_contractors_info", UIRectCornerTopLeft | UIRectCornerTopRight},
                             {"account_switch", "icon_account_switch", UIRectCornerBottomLeft | UIRectCornerBottomRight}};
    for (NSInteger i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& item = centre->dataArr()[size_t(i)];
        EXPECT_EQ(item->title, localized(rows[i].title));
        EXPECT_EQ(item->icon, rows[i].icon);
        EXPECT_TRUE(item->listItemHandler);
        auto cell = row(i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->accessibilityIdentifier(), "centreRow" + std::to_string(i));
        EXPECT_EQ(cell->nameLab->text(), localized(rows[i].title));
        EXPECT_TRUE(cell->iconImgView->image());
        EXPECT_TRUE(cell->tipsLab->isHidden());
        EXPECT_EQ(RectCorners::rectCorners(cell->cView), rows[i].corners);
        // The expected value is narrowed to float first: a radius held in single precision
        // wouldn't equal the full double once the adapted width has a fraction.
        EXPECT_DOUBLE_EQ(RectCorners::radius(cell->cView), float(lvAdaptedWidth(8)));
        // Curved where masked, square elsewhere: the card's corner pixels.
        const CGRect card = cell->cView->convertRectToView(cell->cView->bounds(), nullptr);
        const auto white = [&](CGFloat x, CGFloat y) {
            return windowPixel(x, y) == NimbravaTest::Pixel{255, 255, 255, 255};
        };
        // One point inside a rounded corner lies outside the curve and shows the page's #F7F7F8
        // instead of the card's white. So the top-left is white only on row 1 and the bottom-left
        // only on row 0. The 1.5 keeps the sample inside the card, whose maximum y is already past
        // its last pixel.
        EXPECT_EQ(white(card.origin.x + 1, card.origin.y + 1), i == 1) << "top-left";
        EXPECT_EQ(white(card.origin.x + 1, CGRectGetMaxY(card) - 1.5), i == 0) << "bottom-left";
    }
}

// Hidden on the centre, shown on the pages pushed from it (the switch page, the company form), hidden again
// after going back.
TEST_F(UserCentreTest, TheBarIsHiddenOnlyOnTheCentre) {
    open();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(centre->navController(), navigation);
    // The delegate is held weakly, hence the lock. The cast gives the address of the page's
    // delegate part, which may differ from the address of the page object under multiple
    // inheritance.
    EXPECT_EQ(navigation->delegate().lock().get(), static_cast<UINavigationControllerDelegate*>(centre.get()));

    tapRow(1);
    auto modes = std::dynamic_pointer_cast<SAAccountSwitchController>(navigation->topViewController());
    ASSERT_TRUE(modes) << "the switch page";
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(navigation->delegate().lock()) << "let go while another page shows";
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(navigation->delegate().lock().get(), static_cast<UINavigationControllerDelegate*>(centre.get()));

    tapRow(0);
    // The switch page is there once the tap has settled, but this row asks the service first and
    // pushes the form on its answer, so the test has to wait for it.
    ASSERT_TRUE(waitFor([&] { return shownForm() != nullptr; }, 20)) << "the company form";
    settle();
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    // Animated this time, unlike the first return, hence the longer settle: the bar must end up
    // hidden after a running transition as well.
    navigation->popViewControllerAnimated(true);
    settle(1);
    EXPECT_TRUE(navigation->isNavigationBarHidden());

    // Twice more, so that the delegate taken back at the appearance hides the bar on its own transition too.
    tapRow(1);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    navigation->popViewControllerAnimated(true);
    settle(1);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
}

TEST_F(UserCentreTest, CompanyInformationOpensTheFormReadOnly) {
    struct Case {
        const char* what;
        bool record;
        // Empty lets the service answer for itself; otherwise this reply is forced for the
        // enterprise path.
        std::optional<ForcedReply> reply;
        bool opens;
        std::vector<std::string> messages;  // what the HUD may show when no form opens
    };
    // With code 1000 the form opens even when the data is null or a list, both taken as no record.
    // Another code opens nothing and shows the reply's own message. An unreadable or dropped reply
    // also opens nothing, and its message comes from the application's texts.
    const std::vector<Case> cases = {
        {"no record", false, std::nullopt, true, {}},
        {"code 1000 with null data", false, withBody(kEnterprisePath, R"({"code":1000,"msg":"ok","data":null})"), true, {}},
        {"code 1000 with data a list", false, withBody(kEnterprisePath, R"({"code":1000,"msg":"ok","data":[1]})"), true, {}},
        {"refused", false, withBody(kEnterprisePath, R"({"code":1090,"msg":"Not allowed","data":null})"), false,
         {"Not allowed"}},
        {"not JSON", false, withBody(kEnterprisePath, "<html>"), false,
         {"", localized("network_error_again"), localized("network_error")}},
        {"dropped", false, dropped(kEnterprisePath), false, {localized("network_error_again"), localized("network_error")}},
        // Last: the record stays on the service.
        {"a record", true, std::nullopt, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.record) certify("Lake Installers");
        open();
        // The reset comes after the page is open and before the reply is forced, so what is read
        // back belongs to the tap alone and the forced reply is still in place when it is sent.
        cloud().reset();
        if (c.reply) cloud().force(*c.reply);
        tapRow(0);
        // Waits on the count of answers and not on the form, because the failing cases never push
        // one. The count rises for failures too, and each case has a new page.
        ASSERT_TRUE(waitFor([&] { return centre->stateAnswers() >= 1; }, 20));
        settle();
        const auto bodies = sent(kEnterprisePath);
        ASSERT_GE(bodies.size(), 1u);
        // The account goes out as the phone, and nothing else is sent with it.
        EXPECT_EQ(bodies[0].count(), 1u);
        EXPECT_EQ(bodies[0]["phone"].stringValue(), account);
        auto form = shownForm();
        EXPECT_EQ(form != nullptr, c.opens);
        if (form) {
            EXPECT_TRUE(form->fromCerTerminal) << "read-only";
            // Only a real record gives a model; null data and a list leave it null, as when the
            // service has none.
            EXPECT_EQ(form->infoModel != nullptr, c.record);
            if (c.record) {
                EXPECT_EQ(form->infoModel->enterpriseName, "Lake Installers");
                EXPECT_EQ(form->infoModel->status, 2);
            }
            // The rows as the form fills them read-only: the record's, or empty with the account as the
            // phone and "none" for the staff contact.
            ASSERT_EQ(form->dataArray.size(), 6u);
            // The record's staff contact "Bo" lands in row 5. Row 2 shows the account in both
            // situations, because the record was filed with the account as its phone.
            EXPECT_EQ(form->dataArray[0]->itemText, c.record ? "Lake Installers" : "");
            EXPECT_EQ(form->dataArray[2]->itemText, account);
            EXPECT_EQ(form->dataArray[5]->itemText, c.record ? "Bo" : localized("none"));
            EXPECT_EQ(navigation->viewControllers().size(), 2u);
        } else {
            EXPECT_EQ(navigation->topViewController(), centre);
            EXPECT_NE(std::find(c.messages.begin(), c.messages.end(), hudText()), c.messages.end()) << hudText();
        }
        EXPECT_FALSE(spinnerShows()) << "the spinner went";
        // Window, navigation and page are all let go so that the next case starts with a new page,
        // and the HUD is cleared so that this case's message can't be read as the next one's.
        window->setRootViewController(nullptr);
        navigation.reset();
        centre.reset();
        clearHud();
        settle();
    }
}

TEST_F(UserCentreTest, WithoutAnAccountCompanyInformationDoesNothing) {
    // No typed account, then an empty one.
    for (bool emptyText : {false, true}) {
        SCOPED_TRACE(emptyText ? "an empty account" : "no account");
        // The page takes its account from this stored value. It is changed before the page opens,
        // and an empty text must count the same as no value at all.
        if (emptyText) NSUserDefaults::standardUserDefaults()->setObject(PlistValue(""), "usrId");
        else NSUserDefaults::standardUserDefaults()->removeObjectForKey("usrId");
        open();
        cloud().reset();
        tapRow(0);
        // The test proves that nothing happens, so there is no event to wait for: a late request
        // or spinner is given time to show itself before the checks.
        settle(1);
        idle();
        EXPECT_EQ(sentCount(kEnterprisePath), 0u);
        EXPECT_FALSE(SVProgressHUD::isVisible());
        EXPECT_EQ(navigation->topViewController(), centre);
    }
}

TEST_F(UserCentreTest, PictureOfTheCentre) {
    // Set before the page opens, so the first appearance already fills the header and no second
    // one is needed.
    setProfile("Ann Fitter", "13812345678", "", account);
    open();
    picture("contractor_user_centre.png");
    EXPECT_EQ(centre->headerView()->accountLabel()->text(), "138****5678");
}

}  // namespace

namespace {

// The contractor tab bar's second tab, as the application shows it: the centre without a bar, its switch row
// opening the switch page with the contractor mode first, and the switch back to the user tab bar.
TEST_F(UserCentreTest, FromTheContractorTabBarBackToUserMode) {
    // The mode is set before the contractor root is built, so that the switch page later lists the
    // contractor mode first.
    setServiceMode(true);
    auto tabs = contractorRoot();
    ASSERT_GE(tabs->viewControllers().size(), 2u);
    tabs->setSelectedIndex(1);
    settle();
    // The fixture's references are pointed at the tab bar's own stack in place of open(), so that
    // tapRow() acts on the page the application built.
    navigation = std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers()[1]);
    ASSERT_TRUE(navigation);
    centre = std::dynamic_pointer_cast<SAContractorsUserCenterController>(navigation->viewControllers().front());
    ASSERT_TRUE(centre) << "the user centre in the second tab";
    window->layoutIfNeeded();
    settle();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    tapRow(1);
    auto modes = std::dynamic_pointer_cast<SAAccountSwitchController>(navigation->topViewController());
    ASSERT_TRUE(modes);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_EQ(modes->dataArr().front()->type, 2) << "contractor mode in use";
    cloud().reset();
    input->tap(UIViewFinder::viewWithAccessibilityIdentifier(window, "accountSwitch1"));
    // The switch ends with the window's root replaced by the user tab bar. The wait covers both
    // the service's answer and that replacement.
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<SATabBarController>(window->rootViewController()) != nullptr; }, 20));
    // The checked at() turns a missing request into a failed test, where a plain subscript would
    // read past the end.
    EXPECT_EQ(sent(kSwitchPath).at(0)["switchType"].stringValue(), "USER");
    modes.reset();
    tabs.reset();
    centre.reset();
    navigation.reset();
    EXPECT_FALSE(serviceSaysContractor());
}

}  // namespace
