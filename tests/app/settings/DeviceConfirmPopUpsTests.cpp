// The four device confirmation pop-ups as the alert facade shows them: the veil and presentation, the frames,
// fonts and colours of the two code-built ones on two phone sizes, the help texts by type with the blue from the
// first "4", the tick that gates deleting, what confirm reports, cancel that reports nothing, and the upgrade
// progress inside its track whatever the device reports.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewFinder.h"
#include "ViewChecks.h"
#include "app/common/OverlayTestSupport.h"
#include "common/alerts/SAAlertManager.h"
#include "settings/general/SADeviceConfirmFrame.h"
#include "settings/general/SADeviceDeleteAlertVC.h"
#include "settings/general/SADeviceDeleteVC.h"
#include "settings/general/SADeviceTransAlertVC.h"
#include "settings/general/SADeviceUpgradeStatusVC.h"
#include "support/PhoneSizeWindowTest.h"
#include "support/TestSupport.h"
#include "support/TextFit.h"

namespace {

using SettingsTest::expectFrame;
using SettingsTest::sameColour;

using Got = std::vector<std::pair<std::string, NSInteger>>;

// No unit of the text is blue.
constexpr NSUInteger kNoFour = ~NSUInteger(0);

// The foreground colour of each UTF-16 unit of a label's attributed text is black before `blueFrom`, blue after.
void expectBlackThenBlue(const UILabel& label, NSUInteger blueFrom, const std::string& what) {
    const NSAttributedString& text = label.attributedText();
    const NSUInteger length = NSString::length(text.string());
    std::vector<NSUInteger> wrong;
    // Walks the text unit by unit and gathers the mismatches, so a label gives one failure with a
    // count instead of one per character. With `kNoFour` as `blueFrom`, `i < blueFrom` holds for
    // each index and the whole text must be black. An empty text has nothing to compare and
    // passes.
    for (NSUInteger i = 0; i < length; ++i) {
        auto colour = std::dynamic_pointer_cast<UIColor>(text.attribute(NSForegroundColorAttributeName, i).object());
        if (!sameColour(colour, i < blueFrom ? "#000000" : "#46B2FF")) wrong.push_back(i);
    }
    EXPECT_TRUE(wrong.empty()) << what << ": " << wrong.size() << " units of " << length
                               << " in the wrong colour, the first at " << (wrong.empty() ? 0 : wrong.front());
}

// Fixture for the pop-ups, which are shown through the facade over `root`. The block from
// `record()` appends to `got`, so a test can tell from its contents whether a confirmation
// reported, how often and with what.
class PopUpTest : public NimbravaTest::OverlayTest {
protected:
    // Lets a second pass on the test loop so that the presentation is over, then takes whatever
    // `root` presents. The cast gives null when nothing is presented or when it is another class,
    // so one null check on the result covers both.
    template <class Page> std::shared_ptr<Page> presented() {
        loop->advance(1);
        return std::dynamic_pointer_cast<Page>(root->presentedViewController());
    }
    // What the facade's pop-ups share: over full screen with a cross-dissolve, from the key window's root,
    // on a 40 % black veil.
    void expectPopUp(const UIViewController::Ptr& page) {
        // A fatal assertion leaves this helper alone; the test that called it runs on.
        ASSERT_TRUE(page);
        EXPECT_EQ(page->modalPresentationStyle(), UIModalPresentationOverFullScreen);
        EXPECT_EQ(page->modalTransitionStyle(), UIModalTransitionStyleCrossDissolve);
        EXPECT_EQ(page->presentingViewController(), root);
        CGFloat r, g, b, a;
        ASSERT_TRUE(page->view()->backgroundColor()->getRed(&r, &g, &b, &a));
        // With components between 0 and 1, a sum of zero means that each of the three is zero.
        EXPECT_DOUBLE_EQ(r + g + b, 0);
        // An alpha of 0.4 over white leaves 255 × 0.6 = 153 in each colour channel, the value the
        // pixel is compared with below. The point (4, 4) lies in the corner, clear of the block,
        // which starts 35 points in.
        EXPECT_DOUBLE_EQ(a, 0.4);
        // The white page beneath shows through the veil at 60 %.
        EXPECT_TRUE(windowPixel(4, 4).near({255, 153, 153, 153}, 2)) << windowPixel(4, 4);
    }
    // The second after the touch lets a closing pop-up finish, so callers can check
    // `presentedViewController()` right after the tap.
    void tap(const UIView::Ptr& view) {
        input->tap(view);
        loop->advance(1);
    }
    // Reports in the order they came. Comparing it with a complete list also catches a block that
    // is called twice.
    Got got;
    SAAlertManager::TextBlock record() {
        // The block holds a plain `this`, so it must not be called once the fixture is gone.
        // Entries pile up until a test clears them.
        return [this](const std::string& text, NSInteger type) { got.emplace_back(text, type); };
    }
    CGSize screen() const { return UIScreen::mainScreen()->bounds().size; }
    // The pop-ups scale their font sizes by the screen's shorter side over 375. A 17 point font
    // stays 17 on a 375 wide phone and becomes 414 / 375 × 17 = 18.768 on a 414 wide one.
    CGFloat s(CGFloat size) const { return std::min(screen().width, screen().height) / 375 * size; }
    // Saves a picture for people to look at. The check covers the writing, not what the picture
    // shows.
    void picture(const std::string& name) { EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name))); }
};

// Expected frames are worked out from the screen size of the current parameter. Distances and
// heights stay fixed on both phones, while widths follow the screen and fonts follow `s()`.
class PopUpLayoutTest : public NimbravaTest::OnPhoneSizes<PopUpTest> {
protected:
    // The cancel and confirm pair at y, and the lines, as both code-built confirmations place them.
    void expectButtons(const UIView::Ptr& conView, const UIButton::Ptr& cancel, const UIButton::Ptr& sure,
                       const UIView::Ptr& line, const UIView::Ptr& hLine, CGFloat y, CGFloat height) {
        // `y` is the top of the button row inside the block, which each caller derives from the
        // view above it. `height` is passed in because the delete buttons are 40 high and the
        // transfer buttons 44.
        const CGFloat width = conView->frame().size.width;
        expectFrame(cancel, CGRectMake(0, y, width / 2, height), "cancel");
        expectFrame(sure, CGRectMake(width / 2, y, width / 2, height), "confirm");
        // The tags tell the two buttons apart but are not always the number reported: the
        // transfer's confirm has tag 1 and reports 2 while its tick is not selected.
        EXPECT_EQ(cancel->tag(), 0);
        EXPECT_EQ(sure->tag(), 1);
        EXPECT_EQ(cancel->titleForState(UIControlStateNormal), NSLocalizedString("msg_filter_cancel_btn", ""));
        EXPECT_TRUE(sameColour(cancel->titleColorForState(UIControlStateNormal), "#333333"));
        EXPECT_TRUE(sameColour(sure->titleColorForState(UIControlStateNormal), "#46B2FF"));
        for (const auto& button : {cancel, sure}) EXPECT_DOUBLE_EQ(button->titleLabel()->font()->pointSize(), s(17));
        expectFrame(line, CGRectMake(0, y, width, 1), "line");
        // The line straddles the seam between the buttons. On a 375 wide screen the block is 305
        // wide and the line starts at (375 - 70 - 1) / 2 = 152, half a point before the middle at
        // 152.5. Its height is 40 whatever `height` is.
        expectFrame(hLine, CGRectMake((screen().width - 70 - 1) / 2, y, 1, 40), "vertical line");
        for (const auto& view : {line, hLine}) EXPECT_TRUE(sameColour(view->backgroundColor(), "#EDEDEE"));
        // As high as the vertical line's bottom, centred on the screen.
        expectFrame(conView, CGRectMake(35, (screen().height - (y + 40)) / 2, screen().width - 70, y + 40), "block");
        EXPECT_TRUE(sameColour(conView->backgroundColor(), "#FFFFFF"));
        EXPECT_DOUBLE_EQ(conView->layer()->cornerRadius(), 10);
    }
    void expectTitle(const UILabel::Ptr& title, CGFloat y, const std::string& key) {
        // The title spans the whole block, 35 points in from each screen edge, so its centred text
        // is centred in the block as well.
        expectFrame(title, CGRectMake(0, y, screen().width - 70, 24), "title");
        EXPECT_EQ(title->text(), NSLocalizedString(key, ""));
        EXPECT_EQ(title->textAlignment(), NSTextAlignmentCenter);
        EXPECT_TRUE(sameColour(title->textColor(), "#000000"));
        EXPECT_DOUBLE_EQ(title->font()->pointSize(), s(17));
    }
    void expectContent(const UILabel::Ptr& content, const UIView::Ptr& conView, CGFloat y, const std::string& key) {
        // 30 points are kept free on each side: 305 - 60 = 245 on a 375 wide screen, 344 - 60 =
        // 284 on a 414 wide one.
        const CGFloat width = conView->frame().size.width - 60;
        EXPECT_EQ(content->text(), NSLocalizedString(key, ""));
        EXPECT_EQ(content->numberOfLines(), 0);
        expectFrame(content, CGRectMake(30, y, width, content->sizeThatFits(CGSizeMake(width, 10000)).height),
                    "content");
        // The height expected above comes from the label's own measurement, with 10000 as room to
        // spare, so a label that measured itself as nearly flat would still match. This lower
        // bound rules that out.
        EXPECT_GT(content->frame().size.height, 24) << "sized to its lines";
        const NSAttributedString& text = content->attributedText();
        // The attributes are read at index 0, so the text must not be empty. They stand for the
        // whole text here; colours are checked per unit by `expectBlackThenBlue`.
        auto font = std::dynamic_pointer_cast<UIFont>(text.attribute(NSFontAttributeName, 0).object());
        auto style =
            std::dynamic_pointer_cast<NSParagraphStyle>(text.attribute(NSParagraphStyleAttributeName, 0).object());
        ASSERT_TRUE(font && style);
        EXPECT_DOUBLE_EQ(font->pointSize(), s(17));
        EXPECT_DOUBLE_EQ(style->lineSpacing(), 5);
    }
    // What both ticks have in common. Their frames differ, so each test checks those itself.
    void expectTick(const UIButton::Ptr& tick, const std::string& key) {
        EXPECT_EQ(tick->buttonType(), UIButtonTypeCustom);
        EXPECT_EQ(tick->imageForState(UIControlStateNormal), UIImage::imageNamed("login_agree_normal"));
        EXPECT_EQ(tick->imageForState(UIControlStateSelected), UIImage::imageNamed("login_agree_select"));
        EXPECT_FALSE(tick->adjustsImageWhenHighlighted());
        EXPECT_TRUE(sameColour(tick->titleColorForState(UIControlStateNormal), "#999999"));
        EXPECT_DOUBLE_EQ(tick->titleLabel()->font()->pointSize(), s(13));
        EXPECT_EQ(tick->titleForState(UIControlStateNormal), NSLocalizedString(key, ""));
    }
};

TEST_P(PopUpLayoutTest, TheDeleteConfirmationStacksTitleHelpTickAndButtons) {
    SAAlertManager::showDeviceDeleteWithType(0, record());
    auto page = presented<SADeviceDeleteAlertVC>();
    expectPopUp(page);
    const auto& conView = page->conView();
    expectTitle(page->titleLab(), 35, "cloud_service_alert_title");
    // The title ends at 35 + 24 = 59 and the help text starts 15 below it, at 74. Everything
    // further down hangs on the measured height of this text: for a height h the tick starts at 89
    // + h, the buttons at 139 + h, and the block is 179 + h high.
    expectContent(page->contentLab(), conView, 35 + 24 + 15, "device_delete_help1");
    const CGFloat width = conView->frame().size.width;
    // 100 wide unless its scaled title needs more, centred.
    const CGFloat tick = std::max<CGFloat>(100, page->agreeBtn()->sizeThatFits(CGSizeMake(width, 25)).width);
    // At this width the font factor is 1 and the tick's title fits, so the minimum of 100 applies
    // and the tick starts at (305 - 100) / 2 = 102.5. On the wider phone the larger font may need
    // more, so no number is fixed there.
    if (GetParam().width == 375) {
        EXPECT_DOUBLE_EQ(tick, 100);
    }
    expectFrame(page->agreeBtn(),
                CGRectMake((width - tick) / 2, CGRectGetMaxY(page->contentLab()->frame()) + 15, tick, 25), "tick");
    expectTick(page->agreeBtn(), "device_has_konwn");
    expectButtons(conView, page->cancelBtn(), page->sureBtn(), page->lineView(), page->hLineView(),
                  CGRectGetMaxY(page->agreeBtn()->frame()) + 25, 40);
    EXPECT_EQ(page->sureBtn()->titleForState(UIControlStateNormal), NSLocalizedString("mine_delete_title", ""));
    EXPECT_TRUE(sameColour(page->sureBtn()->titleColorForState(UIControlStateDisabled), "#999999"));
    EXPECT_FALSE(page->sureBtn()->isEnabled()) << "until the tick is selected";
    // Saved for one size, because the file name is the same for each parameter and a second run
    // would overwrite it.
    if (GetParam().width == 375) picture("popup-delete.png");
}

TEST_P(PopUpLayoutTest, TheTransferConfirmationLeavesRoomForItsTickWhenShown) {
    // Both variants run over the same `root`, which is why each round ends by dismissing its page.
    for (bool show : {true, false}) {
        SCOPED_TRACE(show);
        SAAlertManager::showDeviceTransWithType(0, show, record());
        auto page = presented<SADeviceTransAlertVC>();
        expectPopUp(page);
        const auto& conView = page->conView();
        expectTitle(page->titleLab(), 30, "device_set_trans");
        expectContent(page->contentLab(), conView, 30 + 24 + 15, "device_trans_help1");
        // Unlike the delete help text, the transfer's is not highlighted, whatever digits it
        // contains.
        expectBlackThenBlue(*page->contentLab(), kNoFour, "black throughout");
        // Lower edge of the last view placed so far. With the tick it moves down by 15 + 25 = 40,
        // so for a text of height h the buttons start at 134 + h with the tick and at 94 + h
        // without it.
        CGFloat bottom = CGRectGetMaxY(page->contentLab()->frame());
        // Without the tick there is no button at all, not a hidden one. A mismatch has to end the
        // test here, since the branch below dereferences the pointer.
        ASSERT_EQ(bool(page->agreeBtn()), show);
        if (show) {
            const auto& tick = page->agreeBtn();
            expectFrame(tick, CGRectMake(30, bottom + 15, conView->frame().size.width - 60, 25), "tick");
            expectTick(tick, "device_trans_tips");
            // The title may wrap over several lines while the tick keeps its height of 25.
            // `PopUpTextsTest` checks that the overflow stays clear of the buttons.
            EXPECT_EQ(tick->titleLabel()->numberOfLines(), 0);
            // Its own layout: the picture at the top, the title 8 points right of it.
            tick->layoutIfNeeded();
            EXPECT_DOUBLE_EQ(tick->imageView()->frame().origin.y, 0);
            EXPECT_DOUBLE_EQ(tick->titleLabel()->frame().origin.x, CGRectGetMaxX(tick->imageView()->frame()) + 8);
            bottom = CGRectGetMaxY(tick->frame());
        }
        expectButtons(conView, page->cancelBtn(), page->sureBtn(), page->lineView(), page->hLineView(), bottom + 25,
                      44);
        EXPECT_EQ(page->sureBtn()->titleForState(UIControlStateNormal), NSLocalizedString("device_sure_trans", ""));
        EXPECT_TRUE(page->sureBtn()->isEnabled()) << "never gated";
        if (GetParam().width == 375) picture(show ? "popup-transfer-with-tick.png" : "popup-transfer.png");
        // The page must be gone before the next round, or `presented()` could hand back this one.
        page->dismissViewControllerAnimated(false);
        loop->advance(1);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PopUpLayoutTest, testing::Values(CGSizeMake(375, 667), CGSizeMake(414, 896)),
                         NimbravaTest::phoneSizeName);

// Every pop-up's texts show whole on the narrow, the common and the wide phone, the tick's title on as many lines
// as it needs.
class PopUpTextsTest : public NimbravaTest::OnPhoneSizes<PopUpTest> {
protected:
    // Checks the texts in the whole window, then closes the page so that the next one can be
    // presented. Anything a test wants from a page on screen has to be read before this call.
    void expectReadable(const UIViewController::Ptr& page, const std::string& what) {
        ASSERT_TRUE(page) << what;
        // Layout and queued work come first, because the text check depends on the final frames.
        window->layoutIfNeeded();
        loop->runUntilIdle();
        const auto faults = NimbravaTest::textFaults(window);
        EXPECT_TRUE(faults.empty()) << what << " at " << GetParam().width << " points:\n"
                                    << NimbravaTest::describe(faults);
        page->dismissViewControllerAnimated(false);
        loop->advance(1);
    }
};

TEST_P(PopUpTextsTest, EveryPopUpShowsItsTextsWhole) {
    // The two types have different help texts, so both must be measured.
    for (NSInteger type : {0, 1}) {
        SAAlertManager::showDeviceDeleteWithType(type, record());
        expectReadable(presented<SADeviceDeleteAlertVC>(), "delete " + std::to_string(type));
        SAAlertManager::showDeviceTransWithType(type, true, record());
        auto transfer = presented<SADeviceTransAlertVC>();
        ASSERT_TRUE(transfer);
        const auto& tick = transfer->agreeBtn();
        tick->layoutIfNeeded();
        // The title's frame is in the tick's coordinates, so the tick's own origin is added before
        // comparing with the confirm button, which lies in the block. With the tick 25 high and a
        // gap of 25, the title may reach 50 points below the tick's top before it meets the
        // buttons.
        const CGRect title = tick->titleLabel()->frame();
        EXPECT_LE(tick->frame().origin.y + CGRectGetMaxY(title), transfer->sureBtn()->frame().origin.y)
            << "a title running over the tick's bottom stays above the buttons";
        expectReadable(transfer, "transfer " + std::to_string(type));
    }
    for (const char* key : {"device_reStart_tips", "device_reSet_tips"}) {
        SAAlertManager::showDeviceTipsAlertWithText(NSLocalizedString(key, ""), record());
        expectReadable(presented<SADeviceDeleteVC>(), key);
    }
    // The upgrade call returns its page directly, so `presented()` is not needed.
    expectReadable(SAAlertManager::showUpgradeProgress(45.6), "upgrade");
    // These pages were closed from code and not by their buttons, and that must not count as an
    // answer.
    EXPECT_TRUE(got.empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PopUpTextsTest, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

TEST_F(PopUpTest, TheHelpTextFollowsTheTypeAndTurnsBlueFromItsFirstFour) {
    // Type 1 alone selects the second pair of texts. The values 2 and -1 stand for unknown types,
    // which fall back to the first pair just as 0 does.
    const struct {
        NSInteger type;
        const char* deleteKey;
        const char* transferKey;
    } cases[] = {{1, "device_delete_help2", "device_trans_help2"},
                 {0, "device_delete_help1", "device_trans_help1"},
                 {2, "device_delete_help1", "device_trans_help1"},
                 {-1, "device_delete_help1", "device_trans_help1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SAAlertManager::showDeviceDeleteWithType(c.type, record());
        auto remove = presented<SADeviceDeleteAlertVC>();
        ASSERT_TRUE(remove);
        const std::string help = NSLocalizedString(c.deleteKey, "");
        EXPECT_EQ(remove->contentLab()->text(), help);
        const NSRange four = NSString::rangeOfString(help, "4");
        // Without this check a text with no "4" would give `NSNotFound` as the start of the blue,
        // and the colour check would then ask for black throughout and pass without testing the
        // highlight.
        ASSERT_NE(four.location, NSUInteger(NSNotFound)) << "the shipped help texts name a time in hours";
        expectBlackThenBlue(*remove->contentLab(), four.location, c.deleteKey);
        // `root` must be free before the transfer page can be presented on it.
        remove->dismissViewControllerAnimated(false);
        loop->advance(1);

        SAAlertManager::showDeviceTransWithType(c.type, false, record());
        auto transfer = presented<SADeviceTransAlertVC>();
        ASSERT_TRUE(transfer);
        EXPECT_EQ(transfer->contentLab()->text(), NSLocalizedString(c.transferKey, ""));
        transfer->dismissViewControllerAnimated(false);
        loop->advance(1);
    }
    EXPECT_TRUE(got.empty());
}

TEST_F(PopUpTest, TheBlueStartsAtTheFirstFourCountedInUtf16Units) {
    // The expected starts are UTF-16 indices. In "Wait 24 hours, not 48" the first "4" is the
    // second digit of 24, at 6, and the blue runs on to the end. The Chinese text has seven
    // one-unit characters before its digit, 21 bytes in UTF-8. The camera emoji takes two units,
    // so its "4" is at 11, where counting code points would give 10.
    const struct {
        const char* text;
        NSUInteger blueFrom;
    } cases[] = {{"No digit at all", kNoFour},       {"4 hours", 0},
                 {"Wait 24 hours, not 48", 6},       {"该通道删除后，4小时后可重新添加", 7},
                 {"\U0001F4F7 camera: 4 hours", 11}, {"", kNoFour}};
    // Builds the labels straight from the frame helper, without a pop-up, so that texts other than
    // the shipped ones can be tried.
    auto conView = SADeviceConfirmFrame::makeConView(root->view());
    for (const auto& c : cases) {
        auto label = SADeviceConfirmFrame::makeContent(conView, 0, c.text, true);
        EXPECT_EQ(label->text(), c.text);
        expectBlackThenBlue(*label, c.blueFrom, c.text);
    }
    // This block was added to the root's view by hand, so no dismissal takes it away.
    conView->removeFromSuperview();
}

TEST_F(PopUpTest, TheTickAloneEnablesDeleting) {
    SAAlertManager::showDeviceDeleteWithType(1, record());
    auto page = presented<SADeviceDeleteAlertVC>();
    ASSERT_TRUE(page);
    tap(page->sureBtn());
    EXPECT_TRUE(got.empty()) << "a disabled confirm does nothing";
    EXPECT_EQ(root->presentedViewController(), page);
    // Going back to false shows that clearing the tick disables confirm again. The sequence ends
    // on true because the confirming tap below needs an enabled button.
    for (bool selected : {true, false, true}) {
        tap(page->agreeBtn());
        EXPECT_EQ(page->agreeBtn()->isSelected(), selected);
        EXPECT_EQ(page->sureBtn()->isEnabled(), selected);
    }
    picture("popup-delete-ticked.png");
    EXPECT_TRUE(got.empty()) << "the tick reports nothing";
    tap(page->sureBtn());
    // A single entry also proves that the tap on the disabled button was not kept and delivered
    // later.
    EXPECT_EQ(got, (Got{{"", 1}}));
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(PopUpTest, TheTransferReportsWhetherTheStorageGoesToo) {
    // Confirm reports 1 when the tick is selected at that moment and 2 otherwise; a pop-up without
    // a tick counts as not selected. Two taps select and clear it again, so the last case gives 2.
    // The type is 1 in each case, so the number does not follow the type.
    const struct {
        bool show;
        int taps;
        NSInteger reported;
    } cases[] = {{false, 0, 2}, {true, 0, 2}, {true, 1, 1}, {true, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.show) + " " + std::to_string(c.taps));
        // `got` keeps the reports of earlier cases, and the comparison below expects exactly one.
        got.clear();
        SAAlertManager::showDeviceTransWithType(1, c.show, record());
        auto page = presented<SADeviceTransAlertVC>();
        ASSERT_TRUE(page);
        // The case without a tick has zero taps, so the missing button is never touched.
        for (int i = 0; i < c.taps; ++i) tap(page->agreeBtn());
        if (c.show && c.taps == 1) picture("popup-transfer-ticked.png");
        tap(page->sureBtn());
        EXPECT_EQ(got, (Got{{"", c.reported}}));
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(PopUpTest, TheTextConfirmationShowsItsTextOnTheVeil) {
    SAAlertManager::showDeviceTipsAlertWithText(NSLocalizedString("device_reStart_tips", ""), record());
    auto page = presented<SADeviceDeleteVC>();
    expectPopUp(page);
    EXPECT_EQ(page->titleLab()->text(), NSLocalizedString("device_reStart_tips", ""));
    // This pop-up takes its button titles from other keys than the two code-built confirmations.
    EXPECT_EQ(page->cancelBtn()->titleForState(UIControlStateNormal), NSLocalizedString("cancel", ""));
    EXPECT_EQ(page->sureBtn()->titleForState(UIControlStateNormal), NSLocalizedString("sure", ""));
    EXPECT_EQ(page->cancelBtn()->tag(), 0);
    EXPECT_EQ(page->sureBtn()->tag(), 1);
    picture("popup-text-confirmation.png");
    // No tick gates this one: confirm works as soon as the pop-up is up.
    tap(page->sureBtn());
    EXPECT_EQ(got, (Got{{"", 1}}));
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(PopUpTest, CancelClosesEachConfirmationWithoutItsBlock) {
    // Each entry is a function that shows its pop-up and returns its cancel button. The calls are
    // put off until the loop below, because `root` presents one page at a time and each must be
    // closed before the next opens. The button comes back as an owning pointer, so it outlives the
    // local page pointer.
    const std::vector<std::pair<const char*, std::function<UIButton::Ptr()>>> kinds = {
        {"delete",
         [&] {
             SAAlertManager::showDeviceDeleteWithType(0, record());
             auto page = presented<SADeviceDeleteAlertVC>();
             tap(page->agreeBtn());  // even with the tick selected
             return page->cancelBtn();
         }},
        {"delete of a recorder's channel",
         [&] {
             SAAlertManager::showDeviceDeleteWithType(1, record());
             return presented<SADeviceDeleteAlertVC>()->cancelBtn();
         }},
        {"transfer with the tick",
         [&] {
             SAAlertManager::showDeviceTransWithType(1, true, record());
             auto page = presented<SADeviceTransAlertVC>();
             // A selected tick changes what confirm would report, and cancel must still report
             // nothing.
             tap(page->agreeBtn());
             return page->cancelBtn();
         }},
        {"transfer",
         [&] {
             SAAlertManager::showDeviceTransWithType(0, false, record());
             return presented<SADeviceTransAlertVC>()->cancelBtn();
         }},
        {"text",
         [&] {
             SAAlertManager::showDeviceTipsAlertWithText(NSLocalizedString("device_reSet_tips", ""), record());
             return presented<SADeviceDeleteVC>()->cancelBtn();
         }},
    };
    for (const auto& [name, show] : kinds) {
        SCOPED_TRACE(name);
        auto cancel = show();
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->tag(), 0);
        tap(cancel);
        EXPECT_FALSE(root->presentedViewController());
    }
    // One check at the end is enough: `got` is never cleared here, so a report from any of the
    // pop-ups would still be in it.
    EXPECT_TRUE(got.empty());
}

TEST_F(PopUpTest, AConfirmationWithoutABlockStillCloses) {
    // The block is optional. Confirm must close the page even when there is nothing to call.
    SAAlertManager::showDeviceTipsAlertWithText("Format the memory card?", nullptr);
    tap(presented<SADeviceDeleteVC>()->sureBtn());
    EXPECT_FALSE(root->presentedViewController());
    SAAlertManager::showDeviceTransWithType(0, false, nullptr);
    tap(presented<SADeviceTransAlertVC>()->sureBtn());
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(PopUpTest, TheUpgradeProgressShowsThePercentAndKeepsItsBarInTheTrack) {
    const std::string updating = NSLocalizedString("device_is_updating", "");
    auto page = SAAlertManager::showUpgradeProgress(0);
    loop->advance(1);
    expectPopUp(page);
    const CGFloat track = page->bottomView()->bounds().size.width;
    // With a track of zero width each expected bar width would be zero too, and the checks below
    // would prove nothing.
    ASSERT_GT(track, 0);
    EXPECT_EQ(page->progressView()->superview(), page->bottomView()) << "the bar lies in its track";
    // The text and the bar treat the value differently. The text shows the absolute value rounded
    // to a whole number, without a limit: -12.4 gives "12%" and 150 gives "150%". The bar's share
    // is limited to between 0 and 1: -12.4 gives an empty bar, 150 a full one, and 45.6 gives
    // 0.456 of the track.
    const struct {
        double progress;
        const char* percent;
        CGFloat share;
    } cases[] = {{45.6, "46%", 0.456}, {-12.4, "12%", 0}, {0, "0%", 0},      {100, "100%", 1},
                 {150, "150%", 1},     {-250, "250%", 0}, {3.4, "3%", 0.034}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        // The same page takes the values one after another, up and down, so each call must set
        // text and bar afresh. After -250 has emptied the bar, 3.4 must bring it back to 0.034 of
        // the track.
        page->setProgress(c.progress);
        EXPECT_DOUBLE_EQ(page->progress(), c.progress) << "the report is kept as given";
        EXPECT_EQ(page->titleLab()->text(), updating + c.percent);
        const CGRect bar = page->progressView()->frame();
        EXPECT_NEAR(bar.size.width, track * c.share, 1e-9);
        EXPECT_GE(bar.origin.x, 0);
        EXPECT_LE(CGRectGetMaxX(bar), track);
        // Comparing doubles with `==` works here because both sides come from the same literal and
        // nothing is calculated in between.
        if (c.progress == 45.6) picture("popup-upgrade-progress.png");
        if (c.progress == -12.4) picture("popup-upgrade-negative.png");
    }
    page->dismissViewControllerAnimated(false);
}

TEST_F(PopUpTest, AProgressSetBeforeTheViewLoadsIsShownAtLoad) {
    for (double progress : {45.6, -12.4}) {
        SCOPED_TRACE(progress);
        // Made directly and not through the facade, which would present the page and so load its
        // view before a value could be set.
        auto page = NSNew<SADeviceUpgradeStatusVC>();
        page->setProgress(progress);
        // Setting the value must store it without loading the view; the label and the bar do not
        // exist yet.
        EXPECT_FALSE(page->isViewLoaded());
        // The first access loads the view, and that is when the stored value must reach the label
        // and the bar. The result is not needed.
        page->view();
        const CGFloat track = page->bottomView()->bounds().size.width;
        char percent[16];
        std::snprintf(percent, sizeof percent, "%.0f%%", std::fabs(progress));
        EXPECT_EQ(page->titleLab()->text(), NSLocalizedString("device_is_updating", "") + percent);
        // 45.6 must fill 45.6 / 100 of the track, and a negative value leaves the bar empty, the
        // same rule as for a page already on screen.
        EXPECT_NEAR(page->progressView()->frame().size.width, progress > 0 ? track * progress / 100 : 0, 1e-9);
    }
}

}  // namespace
