// The feedback form against the local service: what it shows on opening, the type rows, the description's
// rules (the limit of 200 UTF-16 units, pastes, marked text of the nine-key keyboard, a surrogate pair at the
// cut), the submission's outcomes, the sizes on two phones and pictures of the form.
#include <gtest/gtest.h>

#include <cmath>

#include "FeedbackFormTestSupport.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "mine/feedback/SAFeedbackListViewController.h"
#include "mine/feedback/SAFeedbackSubmitCell.h"
#include "support/PhoneSizeWindowTest.h"

namespace {

using namespace FeedbackFormTest;

// Puts taps and text into the form and reads the outcome from places that must agree: the cells,
// the counter label and the view model's type and opinion. Two rules hold the description to its
// limit: a typed change that would pass 200 units is refused before it goes in, while marked text
// passes and is cut once committed. Submissions are answered asynchronously by the local cloud, so
// the tests wait for the alert or the recorded request before they check. The last suite repeats
// the layout checks on several screen sizes.
const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
// Each digit takes three bytes but one UTF-16 unit, so the pair adds 2 to the length the limit
// counts.
const std::string kNineKeys = "\xE2\x9E\x8B\xE2\x9E\x8C";  // ➋➌, the nine-key keyboard's composing digits

// The count is in pieces, not units: 100 times kEmoji makes 200 units.
std::string repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

class SAFeedbackViewCTest : public FeedbackFormPageTest {
protected:
    // The description focused, as after a tap on it.
    void focusText() {
        ASSERT_TRUE(tap("feedbackText"));
        ASSERT_TRUE(textView().isFirstResponder());
    }
    void type(const std::string& text) {
        // The whole string goes in as one change, so a long text acts as a paste and is accepted
        // or refused as a unit.
        textView().insertText(text);
        loop->runUntilIdle();
    }
    std::optional<std::string> opinion() { return form->feedbackViewModel()->opinion(); }
    // The keyboard closed and the form scrolled to its end, then the submit row tapped.
    bool tapSubmit() {
        if (textView().isFirstResponder()) textView().resignFirstResponder();
        layout();
        // The submit row is the last section and must be on screen to be tapped. The largest
        // offset is the content height less the visible height: 700 in a view of 600 gives 100.
        // Content shorter than the view gives a negative number, which is raised to 0.
        const CGFloat end = collection().contentSize().height - collection().bounds().size.height;
        collection().setContentOffset(CGPointMake(0, std::max<CGFloat>(0, end)));
        // tap() lays out again before it looks for the row, so the cell at the new offset is there
        // to be found.
        return tap("feedbackSubmit");
    }
};

TEST_F(SAFeedbackViewCTest, OpeningShowsTheFourSectionsTheFirstTypeAndEmptyCounters) {
    open();
    // The position in this array is the section number that the cell helpers rely on: 0 types, 1
    // description, 2 pictures, 3 submit.
    EXPECT_EQ(form->sectionArray(),
              (std::vector<std::string>{"SAFeedbackTypeCell", "SAFeedbackIdeaCell", "SAFeedbackSelectPicCell", "SAFeedbackSubmitCell"}));
    EXPECT_EQ(collection().numberOfSections(), 4);
    EXPECT_EQ(collection().numberOfItemsInSection(0), 4);
    for (NSInteger section = 1; section < 4; ++section) EXPECT_EQ(collection().numberOfItemsInSection(section), 1);
    const auto names = form->feedbackViewModel()->typeArray();
    ASSERT_EQ(names.size(), 4u);
    for (NSInteger row = 0; row < 4; ++row) {
        auto cell = typeRow(row);
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->typeLabel()->text(), names[size_t(row)]);
        EXPECT_EQ(cell->isSelected(), row == 0) << row;
        EXPECT_EQ(cell->rightButton()->isSelected(), row == 0) << row;
        EXPECT_FALSE(cell->rightButton()->isUserInteractionEnabled()) << "taps reach the row";
    }
    // The type is the row plus one, so the first row gives 1.
    EXPECT_EQ(form->feedbackViewModel()->type(), 1);
    EXPECT_EQ(counter(), "0/200");
    EXPECT_EQ(picturesCount(), "0/3");
    EXPECT_TRUE(header(0)->countLabel()->isHidden());
    EXPECT_TRUE(header(1)->countLabel()->isHidden());
    EXPECT_EQ(header(0)->largeTitleLabel()->text(), localized("Feedback_Please_Select_Suggestion"));
    EXPECT_EQ(header(1)->largeTitleLabel()->text(), localized("Feedback_Please_Describe_Your_Suggestion"));
    EXPECT_EQ(header(2)->largeTitleLabel()->text(), localized("Feedback_Please_Upload_Screenshots_Photos"));
    EXPECT_FALSE(header(3)) << "the submit section has no header";
    auto shown = tiles();
    ASSERT_EQ(shown.size(), 1u) << "only the add tile";
    EXPECT_FALSE(shown[0]->addPicImageView()->isHidden());
    EXPECT_TRUE(shown[0]->deleteButton()->isHidden());
    EXPECT_EQ(form->larTitleLabel()->text(), localized("Feedback_Feedback"));
    auto mine = std::dynamic_pointer_cast<UIButton>(identified("feedbackMine"));
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->titleForState(UIControlStateNormal), localized("Feedback_My_Feedbackk"));
    // On the 375 wide window the button runs from 265 to 365, which leaves 10 at the right edge.
    EXPECT_EQ(mine->frame(), CGRectMake(375 - 110, lvStatusBarHeight(), 100, 44));
    EXPECT_EQ(collection().frame().origin.y, lvStatusBarHeight() + 44);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    picture("feedback-form-empty.png");
}

TEST_F(SAFeedbackViewCTest, TappingATypeMovesTheMarkInPlaceAndSetsTheType) {
    open();
    struct Case {
        NSInteger row;
    };
    // Each row, and the chosen row again, which keeps it.
    for (const Case c : {Case{2}, Case{2}, Case{3}, Case{0}, Case{1}, Case{0}}) {
        // The first row's cell is kept to compare identity after the tap; a reload could put
        // another cell in its place.
        const auto before = typeRow(0);
        ASSERT_TRUE(tap("feedbackType" + std::to_string(c.row))) << c.row;
        // Row 2 gives type 3. Tapping row 2 twice must give 3 both times and not clear the choice.
        EXPECT_EQ(form->feedbackViewModel()->type(), c.row + 1);
        EXPECT_EQ(form->curIndexPath(), NSIndexPath::indexPathForItem(c.row, 0));
        for (NSInteger row = 0; row < 4; ++row) EXPECT_EQ(typeRow(row)->isSelected(), row == c.row) << c.row << " " << row;
        EXPECT_EQ(typeRow(0), before) << "the cells change in place, not by a reload";
    }
}

TEST_F(SAFeedbackViewCTest, TypingStopsAtTwoHundredAndDeletionsAlwaysPass) {
    open();
    focusText();
    type(repeated("a", 199));
    EXPECT_EQ(counter(), "199/200");
    type("b");
    EXPECT_EQ(counter(), "200/200");
    type("c");
    EXPECT_EQ(NSString::length(textView().text()), 200u) << "the 201st character is refused";
    // The last letter shows that the refused "c" did not push out the "b" typed before it.
    EXPECT_EQ(textView().text().back(), 'b');
    EXPECT_EQ(opinion(), textView().text());
    textView().deleteBackward();
    loop->runUntilIdle();
    EXPECT_EQ(counter(), "199/200");
    // size() counts bytes, which equals the units here because the text is plain ASCII.
    EXPECT_EQ(opinion()->size(), 199u);
    // A character that takes two units does not fit in the one left.
    type(kEmoji);
    // 199 + 2 is 201, so the emoji is refused whole and the one free unit stays open for the "d"
    // below.
    EXPECT_EQ(counter(), "199/200");
    type("d");
    EXPECT_EQ(counter(), "200/200");
}

TEST_F(SAFeedbackViewCTest, APastePastTheLimitIsRefusedWhole) {
    open();
    focusText();
    type(repeated("x", 150));
    // 150 + 51 is 201, one over. The paste is not shortened to the 50 that would fit.
    type(repeated("y", 51));
    EXPECT_EQ(textView().text(), repeated("x", 150)) << "nothing of the paste goes in";
    EXPECT_EQ(counter(), "150/200");
    type(repeated("y", 50));
    EXPECT_EQ(counter(), "200/200");
    // A paste over a selection counts what it replaces.
    textView().setSelectedRange(NSMakeRange(0, 10));
    // The selected 10 units are taken off first: 200 - 10 + 10 is 200, so the paste passes
    // although the text was already full.
    type(repeated("z", 10));
    EXPECT_EQ(textView().text().substr(0, 10), repeated("z", 10));
    EXPECT_EQ(counter(), "200/200");
    textView().setSelectedRange(NSMakeRange(0, 10));
    // 200 - 10 + 11 is 201, so the change is refused and the selected letters stay as they were.
    type(repeated("w", 11));
    EXPECT_EQ(textView().text().substr(0, 10), repeated("z", 10));
}

TEST_F(SAFeedbackViewCTest, MarkedTextIsLeftAloneUntilCommittedThenCutToTwoHundred) {
    open();
    focusText();
    type(repeated("a", 199));
    // The range {2, 0} puts the caret behind both digits, as after composing them. The text now
    // has 199 + 2 = 201 units.
    textView().setMarkedText(kNineKeys, NSMakeRange(2, 0));
    loop->runUntilIdle();
    ASSERT_TRUE(textView().markedTextRange());
    EXPECT_EQ(NSString::length(textView().text()), 201u) << "the nine-key digits pass while composing";
    EXPECT_EQ(counter(), "199/200") << "nothing is counted or stored while the input is marked";
    EXPECT_EQ(opinion()->size(), 199u);
    // Committing ends the marked state, and the cut to 200 follows: the first digit fills the last
    // unit and the second one goes.
    textView().unmarkText();
    loop->runUntilIdle();
    EXPECT_FALSE(textView().markedTextRange());
    EXPECT_EQ(NSString::length(textView().text()), 200u);
    EXPECT_EQ(textView().text(), repeated("a", 199) + "\xE2\x9E\x8B");
    EXPECT_EQ(counter(), "200/200");
    EXPECT_EQ(opinion(), textView().text());
}

TEST_F(SAFeedbackViewCTest, ACutNeverSplitsASurrogatePair) {
    open();
    focusText();
    // 198 letters and an emoji fill the 200 units; a composing digit put in front pushes the emoji across the cut.
    type(repeated("a", 198) + kEmoji);
    EXPECT_EQ(counter(), "200/200");
    textView().setSelectedRange(NSMakeRange(0, 0));
    // The text becomes 1 + 198 + 2 = 201 units, so a plain cut at 200 would fall between the two
    // halves of the emoji. The cut moves back to 199 instead.
    textView().setMarkedText("\xE2\x9E\x8B", NSMakeRange(1, 0));
    loop->runUntilIdle();
    textView().unmarkText();
    loop->runUntilIdle();
    EXPECT_EQ(textView().text(), "\xE2\x9E\x8B" + repeated("a", 198)) << "the emoji goes whole";
    EXPECT_EQ(counter(), "199/200") << "the counter counts units";
    EXPECT_EQ(opinion(), textView().text());

    // The same cut for texts the text view holds, as the change reports them.
    struct Case {
        std::string text, kept;
    };
    // The second, third and fourth texts try an emoji at the cut. 199 + 2 straddles unit 200 and
    // loses the emoji; 198 + 2 + 1 ends the emoji exactly there and loses the "b"; 101 emojis are
    // 202 units and lose one whole emoji. In the fifth the cut would part the "e" from its accent,
    // so both go and 199 remain. The last one is exactly full and stays unchanged.
    const std::vector<Case> cases{
        {repeated("a", 201), repeated("a", 200)},
        {repeated("a", 199) + kEmoji, repeated("a", 199)},
        {repeated("a", 198) + kEmoji + "b", repeated("a", 198) + kEmoji},
        {repeated(kEmoji, 101), repeated(kEmoji, 100)},
        {repeated("a", 199) + "e\xCC\x81", repeated("a", 199)},  // e and a combining acute: one character
        {repeated("a", 200), repeated("a", 200)},
    };
    auto cell = idea();
    for (const auto& c : cases) {
        textView().setText(c.text);
        // UIKit does not report a text set from code to the delegate, so the change is reported by
        // hand. This also gets past the refusal that stops typed text at the limit.
        cell->textViewDidChange(textView());
        EXPECT_EQ(textView().text(), c.kept) << NSString::length(c.text);
        EXPECT_EQ(counter(), std::to_string(NSString::length(c.kept)) + "/200");
        EXPECT_EQ(opinion(), c.kept);
    }
}

TEST_F(SAFeedbackViewCTest, AnAcceptedSubmissionShowsTheThankYouAlertWhoseButtonPopsTheForm) {
    open();
    ASSERT_TRUE(tap("feedbackType2"));
    focusText();
    type("The night picture flickers.");
    picture("feedback-form-filled.png");
    ASSERT_TRUE(tapSubmit());
    // The alert comes after the service has answered, so its presence also means the request has
    // been recorded.
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }, 20));
    auto shown = alert();
    EXPECT_EQ(shown->title(), localized("Feedback_Thank_You_For_Your_Feedback"));
    EXPECT_EQ(shown->message(), "");
    ASSERT_EQ(shown->actions().size(), 1u);
    const auto& button = shown->actions()[0];
    EXPECT_EQ(button->title(), localized("msg_filter_submit_btn"));
    ASSERT_TRUE(button->titleTextColor());
    CGFloat red = 0, green = 0, blue = 0, alpha = 0;
    ASSERT_TRUE(button->titleTextColor()->getRed(&red, &green, &blue, &alpha));
    // The components run from 0 to 1. Scaling by 255 and rounding compares them as whole numbers,
    // untouched by small floating point errors.
    EXPECT_EQ(std::vector<long>({std::lround(red * 255), std::lround(green * 255), std::lround(blue * 255)}),
              (std::vector<long>{70, 178, 255}));
    EXPECT_TRUE(collection().isUserInteractionEnabled());
    const auto bodies = sent(kAddPath);
    ASSERT_EQ(bodies.size(), 1u);
    // Row 2 was tapped, and the request carries that type as a name and not as its number 3.
    EXPECT_EQ(bodies[0]["type"].stringValue(), "EXCEPTION");
    EXPECT_EQ(bodies[0]["problem"].stringValue(), "The night picture flickers.");
    // Runs the button's handler, which is what pops the form; settle() lets the pop finish.
    ASSERT_TRUE(shown->selectAction(button));
    settle(1);
    EXPECT_EQ(navigation->topViewController(), root) << "the alert's button pops the form";
}

TEST_F(SAFeedbackViewCTest, ARefusedOrEmptySubmissionKeepsTheFormAndItsState) {
    open();
    ASSERT_TRUE(tapSubmit());
    // Gives a request sent by mistake time to arrive before the empty list is checked.
    settle(1);
    EXPECT_TRUE(sent(kAddPath).empty()) << "an empty description sends nothing";
    EXPECT_FALSE(alert());

    ASSERT_TRUE(tap("feedbackType3"));
    focusText();
    type("Refused once");
    // The refusal must be in place before the form is submitted, or the request would meet the
    // usual answer.
    cloud().force(refused(kAddPath, 1001));
    // Submitting closes the keyboard itself.
    form->submitFeedback();
    // The form is submitted directly because tapSubmit() closes the keyboard itself and would hide
    // what is checked here.
    EXPECT_FALSE(textView().isFirstResponder()) << "submitting ends editing";
    // The request is recorded before its answer has been handled, so the wait also covers the
    // progress display going away.
    ASSERT_TRUE(waitFor([&] { return sent(kAddPath).size() == 1 && !SVProgressHUD::isVisible(); }, 20));
    settle(1);
    EXPECT_FALSE(alert());
    EXPECT_EQ(navigation->topViewController(), form);
    EXPECT_EQ(form->feedbackViewModel()->type(), 4);
    EXPECT_EQ(textView().text(), "Refused once");
    EXPECT_TRUE(typeRow(3)->isSelected());
    // A form that still ignored touches after a refusal could not be corrected and sent again.
    EXPECT_TRUE(collection().isUserInteractionEnabled());
}

TEST_F(SAFeedbackViewCTest, TheBarButtonOpensTheListAndTheFormKeepsItsStateBehindIt) {
    open();
    ASSERT_TRUE(tap("feedbackType1"));
    focusText();
    type("kept");
    ASSERT_TRUE(tap("feedbackMine"));
    settle(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAFeedbackListViewController>(navigation->topViewController()));
    // The delegate is held weakly, so a null lock() shows that no living object is set.
    EXPECT_FALSE(navigation->delegate().lock()) << "the form gives the navigation delegate up for another page";
    navigation->popViewControllerAnimated(false);
    settle(1);
    // The same form object comes back, so the text, the type and the mark below are those left
    // behind and not rebuilt ones.
    EXPECT_EQ(navigation->topViewController(), form);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_EQ(textView().text(), "kept");
    EXPECT_EQ(form->feedbackViewModel()->type(), 2);
    EXPECT_TRUE(typeRow(1)->isSelected());
}

// ---- Sizes ----

class SAFeedbackViewCSizesTest : public NimbravaTest::OnPhoneSizes<FeedbackFormPageTest> {};

TEST_P(SAFeedbackViewCSizesTest, HeightsFollowTheHeightRuleAndWidthsTheWidth) {
    open();
    const CGSize screen = GetParam();
    // 375 x 667: plain design values; 414 x 896 and 375 x 812 print 0.46, so H is the width x 667 / 375 (in
    // single precision), as on a 375 x 667-shaped screen of that width.
    const bool tall = screen.height != 667;
    // For 414 x 896 this gives about 736.37 rather than 896, so extra screen height does not
    // stretch the rows.
    const CGFloat H = tall ? screen.width * 1.778666615486145 : 667;
    if (screen.width == 375) EXPECT_NEAR(H, 667, 1e-3);
    // On the 414 wide screen H / 667 is about 1.104, so a row of 48 becomes about 52.99. On both
    // 375 wide screens it stays 48.
    auto h = [&](CGFloat v) { return v * H / 667; };
    auto w = [&](CGFloat v) { return v * screen.width / 375; };
    auto frameOf = [&](NSInteger item, NSInteger section) {
        // The frames come from the layout and not from cells, so sections below the visible part
        // can be measured without scrolling.
        return collection().layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(item, section))->frame();
    };
    auto headerOf = [&](NSInteger section) {
        return collection()
            .layoutAttributesForSupplementaryElementOfKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, section))
            ->frame();
    };
    EXPECT_NEAR(frameOf(0, 0).size.height, h(48), 1e-6);
    EXPECT_NEAR(frameOf(0, 0).size.width, screen.width, 1e-6);
    EXPECT_NEAR(frameOf(0, 1).size.height, h(160), 1e-6);
    EXPECT_NEAR(frameOf(0, 2).size.height, h(132), 1e-6);
    EXPECT_NEAR(frameOf(0, 3).size.height, h(44), 1e-6);
    EXPECT_NEAR(headerOf(0).size.height, h(44), 1e-6);
    EXPECT_NEAR(headerOf(2).size.height, h(44), 1e-6);
    // The submit section has no header, so the gap between the two cells is the inset alone.
    EXPECT_NEAR(frameOf(0, 3).origin.y - CGRectGetMaxY(frameOf(0, 2)), h(24), 1e-6) << "the submit section's top inset";
    EXPECT_NEAR(collection().contentSize().height - CGRectGetMaxY(frameOf(0, 3)), h(24), 1e-6);
    // The pill and the strip's tiles.
    auto submit = cellAt<SAFeedbackSubmitCell>(0, 3);
    ASSERT_TRUE(submit);
    EXPECT_NEAR(submit->submitImageView()->frame().origin.x, w(24), 1e-6);
    EXPECT_NEAR(submit->submitImageView()->frame().size.width, screen.width - 2 * w(24), 1e-6);
    // 22 is half of the submit row's 44, and both scale by the same rule.
    EXPECT_NEAR(submit->submitImageView()->layer()->cornerRadius(), h(22), 1e-6);
    auto strip = pictures()->mainCollectionView();
    const CGRect tile = strip->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0))->frame();
    EXPECT_NEAR(tile.size.width, w(108), 1e-6);
    // The tile's height follows the width rule too, which keeps it square: about 119.23 a side on
    // the 414 wide screen.
    EXPECT_NEAR(tile.size.height, w(108), 1e-6);
    // The strip's insets are fixed points and do not scale with the screen.
    EXPECT_EQ(tile.origin, CGPointMake(15, 10));
    EXPECT_NEAR(typeRow(0)->typeLabel()->frame().origin.x, w(15), 1e-6);
    // The left margin scales while the 42 on the right is fixed: 375 - 42 - 15 is 318, and 414 -
    // 42 - 16.56 is 355.44.
    EXPECT_NEAR(typeRow(0)->typeLabel()->frame().size.width, screen.width - 42 - w(15), 1e-6);
    NimbravaTest::expectTextsWhole(window, "the feedback form");
}

// 375 x 812 differs from the first size in height alone, which isolates the height rule; 414 x 896
// changes the width as well.
INSTANTIATE_TEST_SUITE_P(Phones, SAFeedbackViewCSizesTest, testing::Values(CGSizeMake(375, 667), CGSizeMake(414, 896), CGSizeMake(375, 812)),
                         [](const testing::TestParamInfo<CGSize>& info) {
                             // The sizes are turned into integers because a decimal point is not
                             // allowed in a test name; the result reads like 375x667.
                             return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

}  // namespace
