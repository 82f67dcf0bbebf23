// The consent row of the sign-in pages and the home page's updated-agreement prompt: the row's layout for one
// and three lines, its links (first occurrences, missing marks, ten marks), the toggle button over a link,
// the prompt's card, its two links, agree, and reject through the exit hook with the user defaults on disk
// before the process ends (also through a real exit).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "account/SATextLinks.h"
#include "mine/SAAgreementSureView.h"
#include "mine/SAUpdateAgreementView.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::hex;

std::string localized(const std::string& key) { return NSLocalizedString(key, ""); }

// A point of the text view (its own coordinates) over the link, the first one the condition accepts.
std::optional<CGPoint> pointOnLink(const UITextView::Ptr& textView, const std::string& link,
                                   const std::function<bool(CGPoint)>& accept = {}) {
    // Tries a grid of points 2 apart, row by row from the top left, and returns the first hit, so
    // the result is the link's upper left part as far as the condition allows. The point is in the
    // text view's coordinates; callers convert it to the window's before tapping.
    const CGSize size = textView->bounds().size;
    for (CGFloat y = 1; y < size.height; y += 2)
        for (CGFloat x = 1; x < size.width; x += 2) {
            const CGPoint point = CGPointMake(x, y);
            auto found = SATextLinks::linkAtPoint(*textView, point);
            if (found && *found == link && (!accept || accept(point))) return point;
        }
    return std::nullopt;
}

// Every link of the text, in order, with the text it covers and its colour.
struct Link {
    std::string url, text, colour;
};
// Walks the text by attribute runs: each lookup also gives the range its attributes cover, and the
// next lookup starts after that range. A link broken into two runs would give two entries, so the
// tests' counts also say that each link is one run.
std::vector<Link> linksOf(const NSAttributedString& text) {
    std::vector<Link> links;
    NSUInteger index = 0;
    while (index < text.length()) {
        NSRange range{};
        auto attributes = text.attributesAtIndex(index, &range);
        auto found = attributes.find(NSLinkAttributeName);
        // A link attribute counts when its value is held as text; one stored in another form is
        // passed over like plain text.
        if (found != attributes.end() && found->second.text()) {
            auto colour = attributes.find(NSForegroundColorAttributeName);
            // A link without a colour of its own gets an empty string, which fails the colour
            // comparisons instead of ending the walk.
            links.push_back({*found->second.text(), NSString::substringWithRange(text.string(), range),
                             colour == attributes.end() ? "" : hex(colour->second.objectAs<UIColor>())});
        }
        // Steps on by at least one character, as an empty range would leave the index where it is
        // and the loop would not end.
        index = range.location + std::max<NSUInteger>(1, range.length);
    }
    return links;
}

class ConsentRowTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Builds a row the way a page would: create it with a provisional height of 30, ask it for the
    // height its sentence needs, then set the frame again. The window has to lay out before the
    // tests read frames or tap, so that comes last.
    SAAgreementSureView::Ptr row(const std::string& sentence, const std::vector<std::string>& marks,
                                 CGFloat width = 320) {
        auto made = NSAlloc<SAAgreementSureView>();
        made->initWithFrame(CGRectMake(20, 200, width, 30), sentence, marks, {"login_agree_normal", "login_agree_select"});
        made->setFrame(CGRectMake(20, 200, width, made->viewHeight()));
        window->addSubview(made);
        window->layoutIfNeeded();
        return made;
    }
    void TearDown() override {
        // The list is copied first, because removing a view changes the window's own subviews
        // during the loop.
        const auto shown = window->subviews();
        for (const auto& view : shown) view->removeFromSuperview();
        KeyWindowTest::TearDown();
    }
    // The sentence's own height at the row's text width.
    static CGFloat sentenceHeight(const SAAgreementSureView::Ptr& made) {
        // The measured height includes the text view's insets; the test of the line count takes
        // them off again.
        return made->textView()->sizeThatFits({made->textView()->frame().size.width, 0}).height;
    }
};

TEST_F(ConsentRowTest, HeightAndPlacesForOneAndThreeLines) {
    const auto one = row("I agree", {"agree"});
    const CGFloat lineHeight = sentenceHeight(one);
    const std::string long_ = "I have read and I agree to the User Agreement and to the Privacy Policy.";
    const auto three = row(long_, {"User Agreement", "Privacy Policy"}, 200);
    const UIEdgeInsets inset = three->textView()->textContainerInset();
    // The insets occur once per text view, not once per line. With line height L and insets i,
    // three lines measure 3L + i, and dividing that by L + i would come out below 3.
    const CGFloat oneLine = lineHeight - inset.top - inset.bottom;
    // Rounded, since line heights are fractional and the quotient need not be exactly 3.
    EXPECT_EQ(std::lround((sentenceHeight(three) - inset.top - inset.bottom) / oneLine), 3) << "three lines";

    for (const auto& made : {one, three}) {
        SCOPED_TRACE(made == one ? "one line" : "three lines");
        const CGFloat sentence = sentenceHeight(made);
        const CGFloat width = made->frame().size.width;
        // The row is as high as the taller of the 30-point box and the sentence, so a short
        // sentence cannot make it lower than its box.
        EXPECT_EQ(made->viewHeight(), std::max<CGFloat>(30, sentence));
        const CGRect text = made->textView()->frame();
        EXPECT_EQ(text.origin.x, 30 - 7) << "7 points under the box's right edge";
        EXPECT_EQ(text.origin.y, 0);
        // The width leaves out the full 30 points of the box although the text starts at 23, so
        // the text ends 7 points before the row's right edge: at a width of 320 it runs from 23 to
        // 313.
        EXPECT_EQ(text.size.width, width - 30);
        EXPECT_EQ(text.size.height, made->viewHeight());
        const CGRect box = made->checkButton()->frame();
        EXPECT_EQ(box.size.width, 30);
        EXPECT_EQ(box.size.height, 30);
        EXPECT_EQ(box.origin.x, 0);
        // The box follows the sentence's middle, not the row's. For a sentence of 33 points its
        // centre is at 16.5 and its top at 1.5.
        EXPECT_DOUBLE_EQ(CGRectGetMidY(box), sentence / 2) << "centred on the sentence";
        // The toggle button spans 30 to 120 over the row's full height and so covers the start of
        // the sentence. Taps there tick the box, which the link tests below have to allow for.
        EXPECT_EQ(made->toggleButton()->frame(), CGRectMake(30, 0, 90, made->viewHeight()));
        EXPECT_EQ(made->checkButton()->tag(), 400);
        EXPECT_EQ(made->viewWithTag(400), made->checkButton());
        EXPECT_FALSE(made->textView()->isEditable());
        EXPECT_FALSE(made->textView()->isScrollEnabled());
    }
    // One line of 12 points with the text view's insets is already a little over the box here (33 points):
    // the row takes the sentence's height, the box centred on it.
    EXPECT_GE(one->viewHeight(), 30);
    // An upper bound instead of an exact height: it shows that the short sentence did not wrap
    // without tying the test to the font's metrics.
    EXPECT_LT(one->viewHeight(), 2 * 30);
    EXPECT_GT(three->viewHeight(), 30);

    // The sentence: 12-point system font in 164/164/177.
    auto attributes = three->textView()->attributedText().attributesAtIndex(0);
    auto font = attributes[NSFontAttributeName].objectAs<UIFont>();
    // Stops here if the attribute is missing or is no font, as the next lines dereference it.
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 12);
    EXPECT_EQ(font->fontName(), UIFont::systemFontOfSize(12)->fontName());
    // 164 is A4 and 177 is B1 in hexadecimal.
    EXPECT_EQ(hex(attributes[NSForegroundColorAttributeName].objectAs<UIColor>()), "#A4A4B1");
}

TEST_F(ConsentRowTest, BoxImagesAndEachToggle) {
    const auto made = row(localized("i_had_read_rule_all_tip"),
                          {localized("Login_User_Services_Agreement"), localized("Login_Privacy_Agreement")});
    const auto& box = made->checkButton();
    ASSERT_TRUE(box->imageForState(UIControlStateNormal));
    ASSERT_TRUE(box->imageForState(UIControlStateSelected));
    EXPECT_EQ(box->imageForState(UIControlStateHighlighted), box->imageForState(UIControlStateNormal));
    // Selected and highlighted together is a state of its own. Without an image for it UIKit falls
    // back to the normal one, and a ticked box would look unticked while pressed.
    EXPECT_EQ(box->imageForState(UIControlStateSelected | UIControlStateHighlighted),
              box->imageForState(UIControlStateSelected));
    EXPECT_NE(box->imageForState(UIControlStateNormal), box->imageForState(UIControlStateSelected));
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "consent-row-unticked.png");

    // No blocks yet: a toggle still flips the box.
    EXPECT_FALSE(made->isSelect());
    input->tap(box);
    loop->advance(1);
    EXPECT_TRUE(made->isSelect());
    EXPECT_TRUE(box->isSelected());
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "consent-row-ticked.png");

    std::vector<bool> seen;
    // The block reads the row's state when it is called, so the values collected below also prove
    // that the box flips before the block runs.
    made->setAgreementDidClickBlock([&](const UIButton::Ptr& sender) {
        EXPECT_EQ(sender, box) << "the box, whichever button was tapped";
        seen.push_back(made->isSelect());
    });
    // A second apart, as a person taps: the application's repeat-tap guard, when installed, lets each through.
    input->tap(box);
    loop->advance(1);
    input->tap(made->toggleButton());
    loop->advance(1);
    // Calls the action with no sender. The block must still be handed the box, which the check
    // inside it confirms.
    made->agreeButtonClick(nullptr);
    // The box was ticked by the first tap, before the block was set, so the three toggles give
    // unticked, ticked, unticked.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(made->isSelect(), box->isSelected());

    // Each creation starts unticked.
    EXPECT_FALSE(row("I agree", {"agree"})->isSelect());
}

TEST_F(ConsentRowTest, MarksLinkTheirFirstOccurrenceAndAMissingMarkIsSkipped) {
    // The marks are chosen so that the first occurs twice, the second not at all and the third
    // once. The width of 600 leaves room for links beyond the toggle button, which ends at 120.
    const auto made = row("Read the User Agreement. The User Agreement and the Privacy Policy apply.",
                          {"User Agreement", "Cookie Rules", "Privacy Policy"}, 600);
    const auto links = linksOf(made->textView()->attributedText());
    ASSERT_EQ(links.size(), 2u) << "the missing mark links nothing, the repeated one once";
    EXPECT_EQ(links[0].url, "firstPerson0://User%20Agreement");
    EXPECT_EQ(links[0].text, "User Agreement");
    // The number in the scheme is the mark's place in the list that was passed in, not its place
    // among the links found. The skipped mark was number 1, so the next one stays 2 and a page can
    // look up the document by that index.
    EXPECT_EQ(links[1].url, "firstPerson2://Privacy%20Policy") << "the later mark keeps its index";
    EXPECT_EQ(links[1].text, "Privacy Policy");
    for (const auto& link : links) EXPECT_EQ(link.colour, "#46B2FF");
    // "Read the " fills positions 0 to 8, so the first occurrence starts at 9.
    EXPECT_EQ(NSString::rangeOfString(made->textView()->attributedText().string(), "User Agreement").location, 9u);
    // The missing mark stays in the list; dropping it would shift the indexes of the marks after
    // it.
    EXPECT_EQ(made->markArray().size(), 3u);

    // Tapped on the screen, beyond the toggle button: the index, the box untouched.
    std::vector<NSInteger> indexes;
    made->setAgreementClickBlock([&](NSInteger index) { indexes.push_back(index); });
    const auto& text = made->textView();
    // Accepts points in the row more than 2 points to the right of the toggle button. A link point
    // under the button would tick the box instead of reaching the text view.
    const auto beyondToggle = [&](CGPoint point) {
        return text->convertPointToView(point, made).x > CGRectGetMaxX(made->toggleButton()->frame()) + 2;
    };
    for (const char* link : {"firstPerson0://User%20Agreement", "firstPerson2://Privacy%20Policy"}) {
        auto point = pointOnLink(text, link, beyondToggle);
        ASSERT_TRUE(point) << link;
        // The tap goes in window coordinates through ordinary hit testing, so it also proves that
        // no other view covers the link here.
        input->tap(text->convertPointToView(*point, window));
    }
    EXPECT_EQ(indexes, (std::vector<NSInteger>{0, 2}));
    EXPECT_FALSE(made->isSelect());
}

TEST_F(ConsentRowTest, TheToggleButtonLiesOverALink) {
    // The sentence begins with a link, so part of that link lies in the strip from 30 to 120 that
    // the toggle button covers.
    const auto made = row("User Agreement and Privacy Policy", {"User Agreement", "Privacy Policy"});
    std::vector<NSInteger> indexes;
    int toggles = 0;
    made->setAgreementClickBlock([&](NSInteger index) { indexes.push_back(index); });
    made->setAgreementDidClickBlock([&](const UIButton::Ptr&) { ++toggles; });
    const auto& text = made->textView();
    // The reverse of the condition in the test before: it accepts just those link points that lie
    // inside the toggle button's frame.
    const auto underToggle = [&](CGPoint point) {
        return CGRectContainsPoint(made->toggleButton()->frame(), text->convertPointToView(point, made));
    };
    auto point = pointOnLink(text, "firstPerson0://User%20Agreement", underToggle);
    ASSERT_TRUE(point) << "the first link begins under the toggle button";
    input->tap(text->convertPointToView(*point, window));
    EXPECT_TRUE(made->isSelect()) << "a tap there toggles the box";
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(indexes.empty()) << "and opens no link";
}

TEST_F(ConsentRowTest, TenMarksAndTheSchemesLastCharacter) {
    std::string sentence = "Read";
    std::vector<std::string> marks;
    // The marks run from DocA to DocJ. Ten is the most that the scheme can number, as the index is
    // read from its last character: 0 to 9.
    for (int i = 0; i < 10; ++i) {
        marks.push_back(NSString::stringWithFormat("Doc%c", char('A' + i)));
        sentence += " " + marks.back();
    }
    const auto made = row(sentence, marks, 360);
    const auto links = linksOf(made->textView()->attributedText());
    ASSERT_EQ(links.size(), 10u);
    std::vector<NSInteger> indexes;
    made->setAgreementClickBlock([&](NSInteger index) { indexes.push_back(index); });
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(links[i].url, NSString::stringWithFormat("firstPerson%d://%@", i, marks[i]));
        // The handler answers NO so that the text view does not open the address itself; the row
        // reports the index through its block instead.
        EXPECT_FALSE(made->textViewShouldInteractWithURL(*made->textView(), links[i].url, NSMakeRange(0, 0)));
    }
    EXPECT_EQ(indexes, (std::vector<NSInteger>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // The scheme's last character alone: one character is no link, a letter reads as 0; NO every time.
    struct Case {
        const char* url;
        // The index the block should receive, or nothing when the block should not be called. For
        // "https" the last character is "s", which is no digit, so the block gets 0, the same as
        // for the first mark.
        std::optional<NSInteger> index;
    } cases[] = {
        {"firstPerson7://x", 7}, {"ab3://y", 3}, {"x://z", std::nullopt}, {"https://elsewhere", 0}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Emptied for each case, so that a call left over from the case before cannot pass for
        // this one's.
        indexes.clear();
        EXPECT_FALSE(made->textViewShouldInteractWithURL(*made->textView(), c.url, NSMakeRange(0, 0)));
        if (c.index) EXPECT_EQ(indexes, std::vector<NSInteger>{*c.index});
        else EXPECT_TRUE(indexes.empty());
    }
    // Without a block nothing happens.
    made->setAgreementClickBlock(nullptr);
    EXPECT_FALSE(made->textViewShouldInteractWithURL(*made->textView(), links[4].url, NSMakeRange(0, 0)));
}

// Replaces the process exit by a hook for the time of each test, so that a reject can be observed
// without ending the test program. The defaults are reset before and after, and the callback's
// choices are collected in a list.
class UpdatePromptTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor so that it already holds when the base class's SetUp runs.
    UpdatePromptTest() { delegateWindow = true; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        _savedExit = SAAgreementView::exitHandler();
        // The handler calls the member instead of holding a copy, so a test can assign a new
        // onExit at any point, even after the prompt is shown.
        SAAgreementView::exitHandler() = [this] { onExit(); };
    }
    void TearDown() override {
        // The replaced handler refers to this fixture and must not outlive it.
        SAAgreementView::exitHandler() = _savedExit;
        const auto shown = window->subviews();
        for (const auto& view : shown) view->removeFromSuperview();
        // A reject fades the window to 0 and leaves it there, so it is made visible again for
        // whatever uses it next.
        window->setAlpha(1);
        NSUserDefaults::resetStandardUserDefaults();
        KeyWindowTest::TearDown();
    }
    // Shows a prompt the size of the screen and records each choice it reports. A test that sets a
    // callback of its own replaces this one and has to record the choice itself.
    SAUpdateAgreementView::Ptr shown() {
        auto prompt = NSAlloc<SAUpdateAgreementView>();
        prompt->initWithFrame(UIScreen::mainScreen()->bounds());
        prompt->setClickCallBack([this](NSInteger choice) { choices.push_back(choice); });
        prompt->showWindow();
        window->layoutIfNeeded();
        return prompt;
    }
    // The prompt's design is 750 units wide, measured on the shorter side of the screen. On a
    // screen 375 points wide a unit is 0.5 points, and the card's 600 units are 300 points.
    static CGFloat unit() {
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        return std::min(screen.width, screen.height) / 750;
    }
    // What the preferences file on disk holds under the key, read as the next start would.
    static std::string onDisk(const std::string& key) {
        const std::string file = std::string(std::getenv("NIMBRAVA_HOME")) + "/Library/Preferences/preferences.json";
        const std::string text = NimbravaTest::readFile(file);
        const auto at = text.find("\"" + key + "\"");
        // An empty result means that the key has not been written, which the reject test uses to
        // show that a save is still held back.
        if (at == std::string::npos) return "";
        const auto colon = text.find(':', at);
        // The value ends at the next comma or brace, so this reads plain numbers and booleans, not
        // lists or texts with a comma. From {"a": 7, "b": true} the key a gives 7 once the spaces
        // are trimmed.
        const auto end = text.find_first_of(",}", colon);
        std::string value = text.substr(colon + 1, end - colon - 1);
        value.erase(0, value.find_first_not_of(" \n"));
        value.erase(value.find_last_not_of(" \n") + 1);
        return value;
    }

    std::function<void()> onExit = [] {};
    std::vector<NSInteger> choices;
    NimbravaTest::ScopedTemporaryHome home;

private:
    std::function<void()> _savedExit;
};

TEST_F(UpdatePromptTest, TheCardInDesignUnits) {
    const auto prompt = shown();
    const CGFloat m = unit();
    ASSERT_EQ(prompt->superview(), window);
    CGFloat r = 0, g = 0, b = 0, a = 0;
    prompt->backgroundColor()->getRed(&r, &g, &b, &a);
    EXPECT_EQ(hex(prompt->backgroundColor()), "#000000");
    // The alpha is checked apart from the colour, because the hex text shows only red, green and
    // blue.
    EXPECT_NEAR(a, 0.3, 1e-9);

    const auto& card = prompt->cardView();
    EXPECT_NEAR(card->frame().origin.x, 76 * m, 1e-9);
    EXPECT_NEAR(card->frame().size.width, 600 * m, 1e-9);
    EXPECT_NEAR(CGRectGetMidY(card->frame()), prompt->bounds().size.height / 2, 1e-9) << "centred vertically";
    EXPECT_NEAR(card->layer()->cornerRadius(), 28 * m, 1e-9);
    EXPECT_TRUE(card->clipsToBounds());

    const auto& title = prompt->titleText();
    EXPECT_EQ(title->text(), localized("Login_Agreement_Update_Reminder"));
    EXPECT_EQ(title->frame().origin.y, 60 * m);
    EXPECT_EQ(title->font()->pointSize(), 17);
    EXPECT_NE(title->font()->fontName().find("Bold"), std::string::npos) << title->font()->fontName();
    EXPECT_EQ(title->textAlignment(), NSTextAlignmentCenter);

    const auto message = prompt->messageTextView();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->attributedText().string(), localized("Login_Read_The_New_Agreement"));
    EXPECT_NEAR(message->frame().origin.x, 36 * m, 1e-9);
    EXPECT_NEAR(message->frame().origin.y, CGRectGetMaxY(title->frame()) + 20 * m, 1e-9);
    EXPECT_NEAR(message->frame().size.width, 540 * m, 1e-9);
    // The height is that of the whole message at this width, so a longer translation pushes the
    // links and buttons down instead of being cut off.
    EXPECT_EQ(message->frame().size.height, message->sizeThatFits({540 * m, 0}).height);
    const auto& links = prompt->linkTextView();
    EXPECT_EQ(links->attributedText().string(), localized("Login_Tap_The_Privacy_Agreement"));
    // This 25 is in points and does not scale with the screen, unlike the design units around it.
    // The same holds for the 5 points by which the links move up into the message's frame.
    EXPECT_EQ(links->frame().origin.x, 25);
    EXPECT_EQ(links->frame().origin.y, CGRectGetMaxY(message->frame()) - 5);
    for (const auto& text : {message, links}) {
        auto attributes = text->attributedText().attributesAtIndex(0);
        auto style = attributes[NSParagraphStyleAttributeName].objectAs<NSParagraphStyle>();
        ASSERT_TRUE(style);
        EXPECT_NEAR(style->lineSpacing(), 15 * m, 1e-9);
        EXPECT_EQ(attributes[NSFontAttributeName].objectAs<UIFont>()->pointSize(), 14);
        EXPECT_FALSE(text->isEditable());
    }
    const auto found = linksOf(links->attributedText());
    ASSERT_EQ(found.size(), 2u);
    // These links are told apart by the scheme's word, first or second, and carry no number,
    // unlike those of the consent row.
    EXPECT_EQ(found[0].url, "firstPerson://" + SATextLinks::fragmentEncoded(localized("Login_User_Services_Agreement")));
    EXPECT_EQ(found[1].url, "secondPerson://" + SATextLinks::fragmentEncoded(localized("Login_Privacy_Policy")));
    for (const auto& link : found) EXPECT_EQ(link.colour, "#46B2FF");

    const auto& reject = prompt->cancelButton();
    const auto& agree = prompt->sureButton();
    EXPECT_EQ(reject->titleForState(UIControlStateNormal), localized("Login_Reject_And_Exit"));
    EXPECT_EQ(agree->titleForState(UIControlStateNormal), localized("Login_Agree"));
    EXPECT_EQ(hex(reject->titleColorForState(UIControlStateNormal)), "#333333");
    EXPECT_EQ(hex(agree->titleColorForState(UIControlStateNormal)), "#46B2FF");
    EXPECT_NEAR(reject->frame().size.height, 86 * m, 1e-9);
    // Half of the card's 600 units: the agree button takes the right half, beside reject and at
    // the same height.
    EXPECT_NEAR(agree->frame().origin.x, 300 * m, 1e-9);
    EXPECT_EQ(reject->frame().origin.y, agree->frame().origin.y);
    EXPECT_NEAR(agree->frame().origin.y, CGRectGetMaxY(links->frame()) + 50 * m + 1.12, 1e-9);
    // The card ends at the buttons' lower edge, so its height follows from the texts above them.
    EXPECT_NEAR(card->frame().size.height, CGRectGetMaxY(agree->frame()), 1e-9);
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "consent-updated-agreement-prompt.png");
}

TEST_F(UpdatePromptTest, BothLinksTappedOnTheScreen) {
    const auto prompt = shown();
    const auto& text = prompt->linkTextView();
    const std::string agreement =
        "firstPerson://" + SATextLinks::fragmentEncoded(localized("Login_User_Services_Agreement"));
    const std::string privacy = "secondPerson://" + SATextLinks::fragmentEncoded(localized("Login_Privacy_Policy"));
    for (const auto& link : {agreement, privacy}) {
        auto point = pointOnLink(text, link);
        ASSERT_TRUE(point) << link;
        input->tap(text->convertPointToView(*point, window));
    }
    // Neither address has one of the two known schemes, so neither adds a choice to the 1 and 2
    // from the taps.
    prompt->linkTapped("https://elsewhere");
    prompt->linkTapped("thirdPerson://x");
    EXPECT_EQ(choices, (std::vector<NSInteger>{1, 2}));
    EXPECT_EQ(prompt->superview(), window) << "the home page removes it to show the document";
}

TEST_F(UpdatePromptTest, AgreeRemovesThePromptThenGivesThree) {
    const auto prompt = shown();
    bool goneFirst = false;
    prompt->setClickCallBack([&](NSInteger choice) {
        choices.push_back(choice);
        // Looks at the superview while the callback runs. Afterwards it would be too late to tell
        // whether the removal came before or after the call.
        goneFirst = !prompt->superview();
    });
    input->tap(prompt->sureButton());
    EXPECT_EQ(choices, std::vector<NSInteger>{3});
    EXPECT_TRUE(goneFirst) << "removed before the callback";
    EXPECT_FALSE(prompt->superview());
    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults->objectForKey("isFirstLogin").isNull()) << "the update prompt stores nothing";

    // Without a callback agreeing only removes it.
    auto quiet = NSAlloc<SAUpdateAgreementView>();
    quiet->initWithFrame(UIScreen::mainScreen()->bounds());
    quiet->showWindow();
    quiet->sureButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(quiet->superview());
}

TEST_F(UpdatePromptTest, RejectFadesTheWindowThenExitsWithTheDefaultsOnDisk) {
    const auto prompt = shown();
    int exits = 0;
    std::string savedThen;
    // Reads the file at the moment of the exit. A look after the test's last advance would also
    // find a save that came too late for a real exit.
    onExit = [&] {
        ++exits;
        savedThen = onDisk("changedDuringTheFade");
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The button acts on the touch's end.
    input->tap(prompt->cancelButton());
    EXPECT_EQ(exits, 0) << "the window fades first";
    loop->advance(0.2);
    // Rejects again 0.2 s into the fade. If this started a fade or an exit of its own, the count
    // after the last advance would be 2.
    prompt->cancelButtonClick(prompt->cancelButton());
    loop->advance(0.28);
    EXPECT_EQ(exits, 0);
    // The presentation layer holds the value on screen during the animation; the layer itself
    // already has the final one. At 0.48 s of 0.5 s little of the window is left.
    EXPECT_LT(window->layer()->presentationLayer()->opacity(), 0.5);
    // A change whose held-back save would come only after the exit.
    defaults->setBool(true, "changedDuringTheFade");
    EXPECT_EQ(onDisk("changedDuringTheFade"), "");
    // The fade ends with the first frame at 0.5 s; the held-back save would run at 0.58 s.
    loop->advance(0.06);
    EXPECT_EQ(exits, 1) << "the fade's end exits";
    EXPECT_EQ(savedThen, "true") << "saved before the exit";
    EXPECT_EQ(window->alpha(), 0);
    EXPECT_TRUE(choices.empty()) << "no callback on reject";
    EXPECT_TRUE(defaults->objectForKey("isFirstLogin").isNull());
    loop->advance(1);
    EXPECT_EQ(exits, 1) << "a second reject during the fade adds no exit";

    // Without the delegate's window there is nothing to fade: the exit comes at once, saved too.
    UIApplication::sharedApplication()->setDelegate(nullptr);
    defaults->setInteger(7, "changedWithoutAWindow");
    std::string seven;
    onExit = [&] { seven = onDisk("changedWithoutAWindow"); };
    auto second = NSAlloc<SAUpdateAgreementView>();
    second->initWithFrame(UIScreen::mainScreen()->bounds());
    second->cancelButtonClick(second->cancelButton());
    EXPECT_EQ(seven, "7");
    // Puts the fixture's delegate back before TearDown runs.
    UIApplication::sharedApplication()->setDelegate(delegate);
}

// The real exit: a child process rejects and ends with status 0; the change it made just before is in the
// file the parent then reads.
TEST(UpdatePromptExitTest, RejectEndsTheProcessWithStatusZeroAndTheChangeSaved) {
    // In this style the child starts the program anew and runs this test up to the exit check,
    // instead of forking in the middle of it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the start: it takes the parent's home from the environment.
    const char* given = std::getenv("NIMBRAVA_CONSENT_EXIT_HOME");
    // The parent creates the directory and passes it on in the environment; the child finds it
    // there and uses the same one. With a directory of its own the child would save where the
    // parent does not look.
    const std::string home = given ? given : NimbravaTest::makeTemporaryDirectory();
    setenv("NIMBRAVA_CONSENT_EXIT_HOME", home.c_str(), 1);
    // The block runs in the child, with the real exit handler in place as this test has no
    // fixture. The change is made at 0.48 s and the fade ends before 0.54 s, as in the test above.
    // If the exit did not come, the abort would end the child by a signal, which does not count as
    // status 0.
    EXPECT_EXIT(
        {
            setenv("NIMBRAVA_HOME", home.c_str(), 1);
            NSUserDefaults::resetStandardUserDefaults();
            auto window = UIWindow::windowWithScreenBounds();
            auto delegate = std::make_shared<NimbravaTest::WindowDelegate>();
            delegate->mainWindow = window;
            UIApplication::sharedApplication()->setDelegate(delegate);
            window->makeKeyAndVisible();
            auto prompt = NSAlloc<SAUpdateAgreementView>();
            prompt->initWithFrame(UIScreen::mainScreen()->bounds());
            prompt->showWindow();
            prompt->cancelButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
            NSRunLoop::mainRunLoop()->advance(0.48);
            NSUserDefaults::standardUserDefaults()->setInteger(42, "changedBeforeTheExit");
            NSRunLoop::mainRunLoop()->advance(0.06);
            // Not reached: the fade's end exits.
            std::abort();
        },
        testing::ExitedWithCode(0), "");
    // Cleared so that a repeat of this test in the same process makes a fresh directory and cannot
    // find the old file.
    unsetenv("NIMBRAVA_CONSENT_EXIT_HOME");
    const std::string saved = NimbravaTest::readFile(home + "/Library/Preferences/preferences.json");
    EXPECT_NE(saved.find("\"changedBeforeTheExit\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("42"), std::string::npos);
}

}  // namespace
