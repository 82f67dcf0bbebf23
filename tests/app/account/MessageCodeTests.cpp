/*
 * Checks the page that takes a verification code: the masked receiver, the purpose name for a
 * type, the resend countdown and the six-box input. The page tests run on a loop whose clock moves
 * by advance, so a countdown of 59 seconds costs no real waiting. A test opens the page inside a
 * navigation controller, moves the clock or types, and reads the button and index. Countdowns
 * still running are stopped in TearDown, before the base fixture takes its turn.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "Foundation/NSString.h"
#include "CRBoxInputView/CRBoxInputView.h"
#include "account/SAMessageCodeVC.h"

namespace {

using AccountTest::localized;

class MessageCodeTest : public AccountTest::PageTest {
protected:
    // Receiver and type go in before show, because the labels are filled and the countdown is
    // running by the time it returns.
    SAMessageCodeVC::Ptr open(const std::string& receiver, NSInteger type) {
        auto page = NSNew<SAMessageCodeVC>();
        page->setTellStr(receiver);
        page->setType(type);
        return show(page);
    }
    void TearDown() override {
        // The countdown's timer is the page's; nothing may stay scheduled.
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(window->rootViewController()))
            for (const auto& page : navigation->viewControllers())
                if (auto code = std::dynamic_pointer_cast<SAMessageCodeVC>(page)) code->stopTimer();
        // The base goes last, since the walk above needs the window's root controller still in
        // place.
        AccountTest::PageTest::TearDown();
    }
};

// Before the last "@", a part longer than three characters keeps three, a shorter one keeps its
// first, and an empty one keeps none: "a@b" shows as "a****". An eleven-digit number keeps three
// digits in front and four behind; ten digits stay as they are.
TEST(SAMessageCodeVC, TheReceiverIsMasked) {
    const std::pair<const char*, const char*> cases[] = {
        {"ab@example.com", "a****@example.com"},
        {"abc@example.com", "a****@example.com"},
        {"a@example.com", "a****@example.com"},
        {"abcd@example.com", "abc****@example.com"},
        {"longname@mail.example.com", "lon****@mail.example.com"},
        {"@example.com", "****@example.com"},
        {"a@b@example.com", "a****@example.com"},
        {"13812345678", "138****5678"},
        {"1381234567", "1381234567"},
        {"", ""},
    };
    for (const auto& [receiver, shown] : cases) EXPECT_EQ(SAMessageCodeVC::maskedReceiver(receiver), shown) << receiver;
}

TEST(SAMessageCodeVC, PurposeNames) {
    // The type is the index into this table, so the order matters. A type out of range, such as
    // -1, also reads as SOCIAL.
    const char* names[] = {"LOGIN", "RESET", "CANCEL", "CHANGE", "TRANSFER", "SOCIAL", "SOCIAL"};
    for (NSInteger type = 0; type < 7; ++type) EXPECT_EQ(SAMessageCodeVC::purposeName(type), names[type]) << type;
    EXPECT_EQ(SAMessageCodeVC::purposeName(-1), "SOCIAL");
}

TEST_F(MessageCodeTest, TheCountdownShows59AtOnceAndOffersANewCodeAfter59Seconds) {
    auto page = open("13812345678", 0);
    EXPECT_EQ(page->tellLab()->text(), NSString::stringWithFormat(localized("Login_Has_Send_To"), std::string("138****5678")));
    EXPECT_EQ(page->nameLab()->text(), localized("Login_Input_SMS"));
    EXPECT_FALSE(page->tipsBtn()->isEnabled());
    EXPECT_EQ(page->index(), 59);
    auto title = page->tipsBtn()->attributedTitleForState(UIControlStateDisabled);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->string(), NSString::stringWithFormat(localized("Login_ReGetSMSAfter"), 59L));
    // The index starts at 59, so 58 seconds leave 1. The next second enables the button, stops the
    // timer and sets the index back to 60.
    loop->advance(58);
    EXPECT_FALSE(page->tipsBtn()->isEnabled());
    EXPECT_EQ(page->index(), 1);
    loop->advance(1);
    EXPECT_TRUE(page->tipsBtn()->isEnabled());
    EXPECT_EQ(page->tipsBtn()->titleForState(UIControlStateNormal), localized("Login_Get_SMS"));
    EXPECT_EQ(page->index(), 60);
    EXPECT_FALSE(page->isCounting());
}

// Leaving mid-countdown must not leave resend disabled for good.
TEST_F(MessageCodeTest, ACountdownLeftMidWayResumesOnReturn) {
    auto page = open("someone@example.com", 1);
    EXPECT_EQ(page->nameLab()->text(), localized("Login_Input_em_SMS"));
    EXPECT_TRUE(page->isNeedsSet());
    loop->advance(10);
    auto navigation = page->navigationController();
    navigation->pushViewController(NSNew<UIViewController>(), false);
    loop->runUntilIdle();
    EXPECT_FALSE(page->isCounting()) << "the timer stops while the page is away";
    loop->advance(20);
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    EXPECT_TRUE(page->isCounting());
    EXPECT_FALSE(page->tipsBtn()->isEnabled());
    // Time away counts although the timer was stopped: 59 less 10 on the page and 20 away leaves
    // 29.
    EXPECT_EQ(page->index(), 29);
    loop->advance(29);
    EXPECT_TRUE(page->tipsBtn()->isEnabled());

    // Away past the end: a new code is offered at once on return.
    page->startTimer();
    navigation->pushViewController(NSNew<UIViewController>(), false);
    loop->runUntilIdle();
    // 70 seconds outlast the full 59 of the countdown just started, so no timer has to resume.
    loop->advance(70);
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    EXPECT_TRUE(page->tipsBtn()->isEnabled());
    EXPECT_FALSE(page->isCounting());
}

TEST_F(MessageCodeTest, SixDigitsEnableConfirmAndOnlyDigitsCount) {
    auto page = open("13812345678", 0);
    auto input = page->codeInput();
    ASSERT_TRUE(input);
    EXPECT_EQ(input->boxes().size(), 6u);
    AccountTest::type(input->textField(), "12a34");
    // The paste is refused whole; it is not filtered down to its four digits.
    EXPECT_EQ(input->textValue(), "") << "a paste with letters is refused";
    AccountTest::type(input->textField(), "12345");
    EXPECT_FALSE(page->sureBtn()->isEnabled());
    AccountTest::type(input->textField(), "6");
    EXPECT_TRUE(page->sureBtn()->isEnabled());
    EXPECT_EQ(page->code(), "123456");
    AccountTest::type(input->textField(), "7");
    EXPECT_EQ(input->textValue(), "123456") << "never past six";
    input->textField()->deleteBackward();
    EXPECT_FALSE(page->sureBtn()->isEnabled());
    // code() changes when six digits are complete and is not cleared by a deletion. Whether the
    // boxes are full is told by the button, not by code().
    EXPECT_EQ(page->code(), "123456") << "the last complete code stays";
}

}  // namespace
