// The certification state page, its four states and margins, its buttons and back; and the mine tab's
// certification row, which routes by the service's record.

#include "CertificationTestSupport.h"
#include "contractor/SAAccountSwitchController.h"
#include "mine/SAMineViewController.h"

namespace CertificationTest {
namespace {

class SACertificationStateTest : public CertificationPageTest {
protected:
    // The distance of a button's bottom from the status view's bottom.
    static CGFloat fromBottom(const SACerStatusView& view, const UIButton& button) {
        // A button ending at 600 in a view 630 high gives 30. The frame is taken to be in the
        // status view's own coordinates.
        return view.bounds().size.height - CGRectGetMaxY(button.frame());
    }
};

TEST_F(SACertificationStateTest, EachStateShowsItsTextsPictureAndButtonsAtItsMargins) {
    struct Case {
        unsigned state;
        const char* title;
        const char* image;
        const char* description;
        const char* main;  // nullptr: hidden
        bool switchShown;
        // The main button's distance from the bottom without and with the 34-point bottom inset:
        // 94 + 34 is 128, and 30 + 34 is 64. State 0 shows both buttons, so its main button stands
        // 64 higher than in the other states, above the switch at 30.
        CGFloat margin, lifted;
        const char* png;
    };
    const std::vector<Case> cases{
        {0, "mine_companyCer_success", "cer_success", "mine_companyCer_sucDes", "mine_companyCer_checkInfo", true, 94, 128,
         "certification-state-certified.png"},
        {1, "mine_companyCer_cerLoading", "cer_load", "mine_companyCer_loadDes", "mine_companyCer_reCer", false, 30, 64,
         "certification-state-review.png"},
        {2, "mine_companyCer_fail", "cer_fail", "mine_companyCer_faiDes", "mine_companyCer_reCer", false, 30, 64,
         "certification-state-failed.png"},
        {3, "mine_companyCer_freeze", "cer_freeze", "mine_companyCer_freDes", nullptr, false, 30, 64,
         "certification-state-frozen.png"},
    };
    for (const bool inset : {false, true}) {
        UIScreen::mainScreen()->setPortraitSafeAreaInsets(inset ? UIEdgeInsetsMake(44, 0, 34, 0) : UIEdgeInsetsZero);
        // The window takes its frame again after the insets change and before a page is built, so
        // each pass lays out against the current screen.
        window->setFrame(UIScreen::mainScreen()->bounds());
        for (const auto& c : cases) {
            auto page = openState(c.state);
            auto& view = *page->statusView;
            EXPECT_EQ(view.frame(), CGRectMake(0, 8, page->view()->bounds().size.width, page->view()->bounds().size.height - 8));
            EXPECT_EQ(view.stateLabel.lock()->text(), localized(c.title)) << c.state;
            EXPECT_EQ(view.desLabel.lock()->text(), localized(c.description)) << c.state;
            // Pointers are compared here, so this relies on imageNamed giving the same object for
            // the same name.
            EXPECT_EQ(view.stateImage.lock()->image(), UIImage::imageNamed(c.image)) << c.state;
            auto main = view.stateBtn.lock();
            auto other = view.switchTeminalBtn.lock();
            EXPECT_EQ(main->isHidden(), c.main == nullptr) << c.state;
            if (c.main) EXPECT_EQ(main->titleForState(UIControlStateNormal), localized(c.main));
            EXPECT_EQ(other->isHidden(), !c.switchShown) << c.state;
            EXPECT_EQ(other->titleForState(UIControlStateNormal), localized("mine_cerSwitchTeminal"));
            EXPECT_EQ(fromBottom(view, *main), inset ? c.lifted : c.margin) << c.state << " inset " << inset;
            EXPECT_EQ(fromBottom(view, *other), inset ? 64 : 30) << c.state << " inset " << inset;
            EXPECT_EQ(main->accessibilityIdentifier(), "cerStateMain");
            EXPECT_EQ(other->accessibilityIdentifier(), "cerStateSwitch");
            // Saved in the pass without insets only, or the second pass would write under the same
            // names.
            if (!inset) picture(c.png);
            navigation->setViewControllers({}, false);
        }
    }
}

TEST_F(SACertificationStateTest, AStateOutsideTheFourKeepsTheViewsOwnLookAndHidesTheSwitch) {
    // 7 has no case of its own, so what is checked is the look the view starts with: the main
    // button at 30, no text and no picture.
    auto page = openState(7);
    auto& view = *page->statusView;
    EXPECT_FALSE(view.stateBtn.lock()->isHidden());
    EXPECT_EQ(view.stateBtn.lock()->titleForState(UIControlStateNormal), localized("mine_companyCer_reCer"));
    EXPECT_TRUE(view.switchTeminalBtn.lock()->isHidden());
    EXPECT_EQ(view.stateLabel.lock()->text(), "");
    EXPECT_FALSE(view.stateImage.lock()->image());
    EXPECT_EQ(fromBottom(view, *view.stateBtn.lock()), 30);
}

TEST_F(SACertificationStateTest, TheSwitchOpensTheModeSwitchAndBackReturnsToTheRoot) {
    auto record = NSNew<SACertificationInfoModel>();
    record->enterpriseName = "Nimbrava";
    // The record's status and the page's state are numbered differently: status 1 belongs to state
    // 0, the certified one.
    record->status = 1;
    auto page = openState(0, record);
    ASSERT_TRUE(tap("cerStateSwitch"));
    settle(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAAccountSwitchController>(navigation->topViewController()));
    // Popping brings the same state page back, so its other button can be tried without opening a
    // new one.
    navigation->popViewControllerAnimated(false);
    settle(1);

    ASSERT_TRUE(tap("cerStateMain"));
    settle(1);
    // This local hides the fixture's form, which stays null here, so tap and layout do not look
    // for a table.
    auto form = std::dynamic_pointer_cast<SACompanyCerViewController>(navigation->topViewController());
    ASSERT_TRUE(form);
    // The form gets the very record object, not a copy. Its status 1 is also what makes the button
    // read as certifying again.
    EXPECT_EQ(form->infoModel, record);
    EXPECT_EQ(form->bottmBtn->titleForState(UIControlStateNormal), localized("mine_companyCer_reCer"));
    EXPECT_FALSE(form->fromCerTerminal);
    navigation->popViewControllerAnimated(false);
    settle(1);

    page->back();
    settle(1);
    // Only the root lies under the page here; the submission test covers back with a form in
    // between.
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(SACertificationStateTest, TheMineRowOpensTheFormOrTheStatePageByTheRecordsStatus) {
    struct Case {
        long long status;  // 0: no record
        std::optional<unsigned> state;
    };
    // Service status to page state: 1 to 0, 2 to 1, 3 to 3 and 4 to 2, so the last two do not
    // follow the order. No record and the unknown status 7 both lead to the empty form.
    for (const Case c : {Case{0, std::nullopt}, Case{1, 0u}, Case{2, 1u}, Case{3, 3u}, Case{4, 2u}, Case{7, std::nullopt}}) {
        cloud().setCertificationStatus(c.status, account);
        // Resetting clears the request log but keeps the status just set, so exactly one body is
        // expected for each case.
        cloud().reset();
        auto mine = show(NSNew<SAMineViewController>());
        ASSERT_TRUE(tap("mineCertification")) << c.status;
        // The page is pushed only once the reply is in, so the stack's size is what to wait for.
        ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == 2; }, 20)) << c.status;
        settle(1);
        const auto bodies = sent(kGetPath);
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0], PlistValue::dictionary({{"phone", account}}));
        auto top = navigation->topViewController();
        if (!c.state) {
            auto opened = std::dynamic_pointer_cast<SACompanyCerViewController>(top);
            ASSERT_TRUE(opened) << c.status;
            EXPECT_FALSE(opened->infoModel) << "the empty form";
        } else {
            auto opened = std::dynamic_pointer_cast<SACertificationStateViewController>(top);
            ASSERT_TRUE(opened) << c.status;
            EXPECT_EQ(opened->state, *c.state) << c.status;
            ASSERT_TRUE(opened->infoModel);
            EXPECT_EQ(opened->infoModel->status, c.status);
        }
        navigation->setViewControllers({}, false);
    }
}

TEST_F(SACertificationStateTest, TheMineRowShowsARefusalAndOpensNothing) {
    auto mine = show(NSNew<SAMineViewController>());
    cloud().force(refusedUndone(kGetPath, 1003));
    ASSERT_TRUE(tap("mineCertification"));
    // The manual clock has to move during this wait, as the refusal comes through the HUD and its
    // animations.
    ASSERT_TRUE(waitMoving([&] { return hudText() == refusalText(1003); }));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    STProgressHUD::dismiss();

    cloud().force(withBody(kGetPath, "not json"));
    ASSERT_TRUE(tap("mineCertification"));
    // No message is expected for a malformed reply, so the wait is for idle clients and the second
    // logged request. The count is 2 because the refused request is still in the log.
    ASSERT_TRUE(waitFor([&] { return NimbravaTest::serviceClientsIdle() && sent(kGetPath).size() == 2; }, 20));
    settle(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "a malformed reply opens nothing";

    // Without an account the row does nothing.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("usrId");
    // Checked first, so that the unchanged count below speaks for the missing account and not for
    // a stored one. The tap itself must still find the row.
    ASSERT_FALSE(SAUserInfo::getAccount());
    ASSERT_TRUE(tap("mineCertification"));
    settle(1);
    // Still the two earlier requests: without an account none is sent.
    EXPECT_EQ(sent(kGetPath).size(), 2u);
}

}  // namespace
}  // namespace CertificationTest
