/*
 * Checks the shared ToolBox object with plain values and with simulated platform state: type and
 * text checks, text measuring and colouring, a one-colour image, the status bar, JSON reading, the
 * search for the front view controller and the permission queries. Most tests call the singleton
 * directly; the view controller tests use a fixture with a window and a delegate, and the
 * permission tests use one that resets the authorization state around each test. The application
 * object and the authorization state are shared between tests, so changes to them must not leak.
 * An answer that needs a prompt passes through background work and then the main queue, so the
 * permission tests drain the two in that order before they expect it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "AVFoundation/AVCaptureDevice.h"
#include "Contacts/CNContactStore.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "ToolBoxTestSupport.h"
#include "support/Pixels.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIViewController.h"
#include "common/tools/ToolBox.h"
#include "support/RunLoopTest.h"

namespace {

using NimbravaTest::Pixel;
using NimbravaTest::pixelAt;

// The pointer from instance() is not kept, so the reference relies on the singleton staying alive
// by itself while a test uses it.
ToolBox& toolBox() { return *ToolBox::instance(); }

// The largest finite value, as callers pass for "no limit".
constexpr CGFloat kLargest = std::numeric_limits<CGFloat>::max();

// Each thread writes only its own slot, so the writes need no lock, and the joins finish them
// before the main thread compares the pointers.
TEST(ToolBox, OneSharedInstanceForEveryThread) {
    std::vector<ToolBox::Ptr> seen(4);
    std::vector<std::thread> threads;
    // The slot is captured by reference. That holds because the vector already has its four
    // elements and is not resized while the threads run.
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = ToolBox::instance(); });
    for (auto& thread : threads) thread.join();
    for (auto& instance : seen) EXPECT_EQ(instance, ToolBox::instance());
    // Written through one call of instance() and read through another, which shows that the status
    // lives in the shared object. The 3 stays set after this test.
    ToolBox::instance()->setNetStatus(3);
    EXPECT_EQ(ToolBox::instance()->netStatus(), 3);
}

// Both checks ask for the right kind and for content. An empty text or array fails, while a single
// blank passes as text because nothing is trimmed before the check.
TEST(ToolBox, CheckIsStringAndCheckIsNSArray) {
    struct Case {
        const char* name;
        PlistValue value;
        bool isString, isArray;
    } cases[] = {
        {"nil", PlistValue(), false, false},
        {"empty text", PlistValue(""), false, false},
        {"blank text", PlistValue(" "), true, false},
        {"text", PlistValue("Wi-Fi"), true, false},
        {"number", PlistValue(5), false, false},
        {"empty array", PlistValue::array(), false, false},
        {"array", PlistValue::array({"a"}), false, true},
        {"dictionary", PlistValue::dictionary({{"a", 1}}), false, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(toolBox().checkIsString(c.value), c.isString) << c.name;
        EXPECT_EQ(toolBox().checkIsNSArray(c.value), c.isArray) << c.name;
    }
}

// The operation has one overload for std::string and one for PlistValue, and each row goes through
// both. Only the ends are trimmed: "one  two" keeps its two inner spaces, and a text made of white
// space becomes empty.
TEST(ToolBox, FilterBlankSpaceTrimsTextsAndLeavesEverythingElse) {
    struct Case {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"  living room  ", "living room"},
        {"\n\t garage door \r\n", "garage door"},
        {"\u3000客厅\u3000", "客厅"},  // ideographic spaces are white space too
        {"one  two", "one  two"},
        {" \n ", ""},
        {"", ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(toolBox().filterBlankSpace(std::string(c.text)), c.trimmed) << c.text;
        EXPECT_EQ(toolBox().filterBlankSpace(PlistValue(c.text)), PlistValue(c.trimmed)) << c.text;
    }
    // The PlistValue overload hands back other kinds unchanged. It does not look inside containers
    // either, so the text in the array keeps its spaces.
    EXPECT_TRUE(toolBox().filterBlankSpace(PlistValue()).isNull());
    EXPECT_EQ(toolBox().filterBlankSpace(PlistValue(12)), PlistValue(12));
    EXPECT_EQ(toolBox().filterBlankSpace(PlistValue::array({" a "})), PlistValue::array({" a "}));
}

// Unlike filterBlankSpace this works on the whole text, but for the ordinary space character
// alone. In "a\tb\nc d" only the space between c and d goes, and the tab, the line break and the
// ideographic space stay.
TEST(ToolBox, StringByReplacingRemovesOnlyPlainSpaces) {
    EXPECT_EQ(toolBox().stringByReplacing(" my  scene "), "myscene");
    EXPECT_EQ(toolBox().stringByReplacing("a\tb\nc d"), "a\tb\ncd");
    EXPECT_EQ(toolBox().stringByReplacing("a\u3000b"), "a\u3000b");
    EXPECT_EQ(toolBox().stringByReplacing("   "), "");
}

// A text passes when it holds nothing but the symbols ➋ to ➒, in any order and with repeats. One
// other character, even a trailing space, makes the whole text fail, and the empty text passes
// because it holds no such character.
TEST(ToolBox, NineKeyBoardText) {
    struct Case {
        const char* text;
        bool nineKey;
    } cases[] = {
        {"", true},          {"➋", true},        {"➒", true},         {"➏➍", true},  // keys 6 then 4
        {"➋➌➍➎➏➐➑➒", true}, {"➒➒➋", true},     {"➊", false},        {"➓", false},  // keys 1 and 10 do not exist
        {"➏a", false},       {"2", false},       {"➍ ", false},       {"你", false},
    };
    for (auto& c : cases) EXPECT_EQ(toolBox().isNineKeyBoard(c.text), c.nineKey) << c.text;
}

// Without a non-empty text or without a font there is nothing to measure and the size is zero.
// Otherwise the result is compared with a direct NSStringDrawing call, so the test does not depend
// on fixed font metrics.
TEST(ToolBox, TextMeasure) {
    auto font = UIFont::boldSystemFontOfSize(12);
    CGSize unlimited = CGSizeMake(kLargest, kLargest);
    // The last value is an array that holds a measurable text, and it still counts as no text.
    for (auto value : {PlistValue(), PlistValue(""), PlistValue(12), PlistValue::array({"00:00"})})
        EXPECT_EQ(toolBox().setTextboundingRectWithSize(value, unlimited, font), CGSizeZero) << value.description();
    EXPECT_EQ(toolBox().setTextboundingRectWithSize(PlistValue("00:00:00"), unlimited, nullptr), CGSizeZero);

    // The bounding rectangle's size as it is: one line for the largest size, not rounded.
    CGSize size = toolBox().setTextboundingRectWithSize(PlistValue("00:00:00"), unlimited, font);
    // The options and the font attribute have to match what ToolBox passes, because the sizes are
    // compared exactly. The line fragment option is what allows a layout of several lines.
    CGRect expected = NSStringDrawing::boundingRectWithSize(
        "00:00:00", unlimited, NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading,
        {{NSFontAttributeName, font}});
    EXPECT_EQ(size, expected.size);
    EXPECT_GT(size.width, 20);
    EXPECT_NEAR(size.height, font->lineHeight(), 1);

    // A narrow maximum wraps onto more lines.
    CGSize wrapped = toolBox().setTextboundingRectWithSize(PlistValue("00:00:00 00:00:00 00:00:00"),
                                                       CGSizeMake(60, kLargest), font);
    EXPECT_LE(wrapped.width, 60);
    // One line is about size.height high, so more than twice that means the text took at least
    // three lines.
    EXPECT_GT(wrapped.height, 2 * size.height);
}

// Positions count characters from 0: "Tap " fills 0 to 3, the first 配网 sits at 4 and 5, and the
// second one starts at 12.
TEST(ToolBox, ColouredPartOfALabel) {
    auto label = NSAlloc<UILabel>();
    label->initWithFrame(CGRectMake(0, 0, 300, 40));
    auto font = UIFont::systemFontOfSize(14);
    auto grey = UIColor::colorWithRed(0.2, 0.2, 0.2, 1);
    auto blue = UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1, 1);
    label->setFont(font);
    label->setTextColor(grey);
    label->setText("Tap 配网 then 配网 again");

    toolBox().setAttributedString(label, "配网", blue);
    const NSAttributedString& text = label->attributedText();
    EXPECT_EQ(text.string(), "Tap 配网 then 配网 again");
    NSRange range;
    // The call also fills range with the extent of the run around index 4, and that is how the
    // test learns where the colour begins and ends.
    auto colour = text.attribute(NSForegroundColorAttributeName, 4, &range);
    EXPECT_EQ(colour.objectAs<UIColor>(), blue);
    EXPECT_EQ(range.location, 4u);
    EXPECT_EQ(range.length, 2u);  // the first occurrence only
    // Index 0 lies before the coloured part and 12 is the start of the second occurrence. Neither
    // carries a colour attribute of its own, so the label's text colour applies there.
    EXPECT_TRUE(text.attribute(NSForegroundColorAttributeName, 0).isNil());
    EXPECT_TRUE(text.attribute(NSForegroundColorAttributeName, 12).isNil());
    EXPECT_EQ(label->font(), font);  // the rest keeps the label's font and colour
    EXPECT_EQ(label->textColor(), grey);

    // Now the part does not occur in the text. The text must stay as it is, and no blue may remain
    // from the earlier call.
    label->setText("No part here");
    toolBox().setAttributedString(label, "配网", blue);
    EXPECT_EQ(label->attributedText().string(), "No part here");
    bool coloured = false;
    // The new text has 12 characters, so the range 0 to 12 covers all of it and a blue run
    // anywhere would be found.
    label->attributedText().enumerateAttribute(NSForegroundColorAttributeName, NSMakeRange(0, 12), 0,
                                               [&](const NSAttributeValue& value, NSRange, bool*) {
                                                   if (value.objectAs<UIColor>() == blue) coloured = true;
                                               });
    EXPECT_FALSE(coloured);
    // An empty part and a null label have no result to compare. The test only requires that both
    // calls return normally.
    toolBox().setAttributedString(label, "", blue);
    toolBox().setAttributedString(nullptr, "x", blue);
}

// Only the width and height of the rectangle shape the image. Opposite corners are sampled, (0, 0)
// and (9, 9), to show that the fill reaches the edges.
TEST(ToolBox, PlainColourImage) {
    auto white = ToolBox::buttonImageFromColor(UIColor::whiteColor(), CGRectMake(25, 40, 10, 10));
    ASSERT_TRUE(white);
    EXPECT_EQ(white->size(), CGSizeMake(10, 10));  // the origin is ignored
    EXPECT_EQ(white->scale(), 1);
    EXPECT_EQ(pixelAt(white, 0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(white, 9, 9), (Pixel{255, 255, 255, 255}));

    // Not opaque: a translucent colour stays translucent (premultiplied here).
    auto veil = ToolBox::buttonImageFromColor(UIColor::colorWithRed(1, 0, 0, 0.5), CGRectMake(0, 0, 3, 2));
    ASSERT_TRUE(veil);
    EXPECT_EQ(veil->size(), CGSizeMake(3, 2));
    // Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way. Red has the same
    // value as alpha because full red is multiplied by the alpha of 0.5.
    Pixel p = pixelAt(veil, 2, 1);
    EXPECT_NEAR(p.a, 128, 1);
    EXPECT_NEAR(p.r, 128, 1);

    // A rectangle with no width and a missing colour both give a null image, so callers must check
    // the result before they use it.
    EXPECT_FALSE(ToolBox::buttonImageFromColor(UIColor::whiteColor(), CGRectMake(5, 5, 0, 10)));
    EXPECT_FALSE(ToolBox::buttonImageFromColor(nullptr, CGRectMake(0, 0, 10, 10)));
}

// The application object is shared, so the test first resets it to a visible bar of height 20 and
// shows the bar again at the end. While the bar is hidden the height is 0.
TEST(ToolBox, StatusBarHeight) {
    auto application = UIApplication::sharedApplication();
    application->resetForTesting();
    EXPECT_EQ(toolBox().getStatusBarHeight(), 20);
    application->setStatusBarHidden(true);
    EXPECT_EQ(toolBox().getStatusBarHeight(), 0);
    application->setStatusBarHidden(false);
}

// No text, empty text, text cut off in the middle and text that is not JSON all give the null
// value, so a caller needs only one check for failure.
TEST(ToolBox, JsonReader) {
    EXPECT_TRUE(toolBox().dictionaryWithJsonString(std::nullopt).isNull());
    EXPECT_TRUE(toolBox().dictionaryWithJsonString("").isNull());
    EXPECT_TRUE(toolBox().dictionaryWithJsonString("{\"screenOnAd\": ").isNull());
    EXPECT_TRUE(toolBox().dictionaryWithJsonString("not json").isNull());
    PlistValue reply = toolBox().dictionaryWithJsonString(R"({"screenOnAd": 2, "bottomBannerAd": "1"})");
    ASSERT_TRUE(reply.isDictionary());
    // Values keep the kind they have in the JSON text: 2 arrives as a number and "1" as a text,
    // with no conversion between them.
    EXPECT_EQ(reply["screenOnAd"], PlistValue(2));
    EXPECT_EQ(reply["bottomBannerAd"], PlistValue("1"));
    EXPECT_EQ(toolBox().dictionaryWithJsonString("[1, 2]"), PlistValue::array({1, 2}));  // any top-level kind
}

// ---- The top view controller ----

class TopController : public ToolBoxTest::WindowFixture {
protected:
    // The tests compare controllers by pointer, so the title plays no part in their checks.
    static std::shared_ptr<UIViewController> page(const std::string& title) {
        auto controller = NSNew<UIViewController>();
        controller->setTitle(title);
        return controller;
    }
    // A null root takes the plain init, which leaves the navigation stack empty. That is the state
    // the test for a container without pages needs.
    static std::shared_ptr<UINavigationController> navigation(const std::shared_ptr<UIViewController>& root) {
        auto controller = NSAlloc<UINavigationController>();
        if (root)
            controller->initWithRootViewController(root);
        else
            controller->init();
        return controller;
    }
};

// Adds nothing of its own. It exists so that a lookup comparing exact classes, instead of
// accepting subclasses, would fail.
class AppNavigationController : public UINavigationController {};

// Walks the full path: the window's root is the tab controller, its selected tab 1 is the second
// navigation controller, and the top of that stack is the detail page pushed over devices.
TEST_F(TopController, FollowsTheSelectedTabItsNavigationTopAndWhatThatPresents) {
    auto home = page("home"), devices = page("devices"), detail = page("detail"), calendar = page("calendar");
    auto first = navigation(home), second = navigation(devices);
    second->pushViewController(detail, false);
    auto tabs = NSNew<UITabBarController>();
    tabs->setViewControllers({first, second});
    tabs->setSelectedIndex(1);
    window->setRootViewController(tabs);
    EXPECT_EQ(toolBox().findCurrentViewController(), detail);

    // The page at the end of the path presents another one, so the search has to look for
    // presented controllers again after it has gone down through the containers.
    detail->presentViewController(calendar, false);
    EXPECT_EQ(toolBox().findCurrentViewController(), calendar);

    // After the dismissal nothing lies over the detail page. Selecting tab 0 then moves the result
    // to the other stack, whose only page is home.
    detail->dismissViewControllerAnimated(false);
    tabs->setSelectedIndex(0);
    EXPECT_EQ(toolBox().findCurrentViewController(), home);
}

// The navigation controller itself presents the prompt here, not its page. A search that went to
// the top of the stack first would end at the live page and miss the prompt.
TEST_F(TopController, APresentedControllerWinsOverTheNavigationStack) {
    auto live = page("live"), prompt = page("prompt"), more = page("more");
    auto stack = navigation(live);
    window->setRootViewController(stack);
    stack->presentViewController(prompt, false);
    EXPECT_EQ(toolBox().findCurrentViewController(), prompt);
    // A chain of presented controllers ends at the last one.
    prompt->presentViewController(more, false);
    EXPECT_EQ(toolBox().findCurrentViewController(), more);
    // A presented navigation controller is followed to its top.
    more->dismissViewControllerAnimated(false);
    auto sheetTop = page("sheet");
    // A controller presents only one other at a time, so the prompt has to go before the stack can
    // present the navigation controller.
    prompt->dismissViewControllerAnimated(false);
    stack->presentViewController(navigation(sheetTop), false);
    EXPECT_EQ(toolBox().findCurrentViewController(), sheetTop);
    stack->dismissViewControllerAnimated(false);
}

// A container with nothing inside is returned itself instead of null, so a caller still gets a
// controller to work with.
TEST_F(TopController, ANavigationControllerWithoutPagesIsItselfTheTop) {
    auto empty = navigation(nullptr);
    window->setRootViewController(empty);
    EXPECT_EQ(toolBox().findCurrentViewController(), empty);

    auto tabs = NSNew<UITabBarController>();
    window->setRootViewController(tabs);
    EXPECT_EQ(toolBox().findCurrentViewController(), tabs);  // no tabs: nothing to follow
}

// A subclassed navigation controller must be followed to its top page like the plain class.
TEST_F(TopController, SubclassesOfTheContainersCount) {
    auto top = page("top");
    auto stack = NSAlloc<AppNavigationController>();
    stack->initWithRootViewController(top);
    window->setRootViewController(stack);
    EXPECT_EQ(toolBox().findCurrentViewController(), top);
}

// Two windows compete here. The second one becomes the key window, and the result must still come
// from the window that the application's delegate holds.
TEST_F(TopController, StartsFromTheDelegatesWindowNotTheKeyWindow) {
    auto mine = page("mine");
    window->setRootViewController(mine);
    auto other = UIWindow::windowWithScreenBounds();
    other->setRootViewController(page("other"));
    other->makeKeyAndVisible();
    EXPECT_EQ(toolBox().findCurrentViewController(), mine);
    // Emptied and hidden so that the second window does not stay on show after the comparison.
    other->setRootViewController(nullptr);
    other->setHidden(true);

    // Without a window there is no starting point and the result is null. The same holds when the
    // application has no delegate, so callers have to expect null.
    delegate->mainWindow = nullptr;
    EXPECT_EQ(toolBox().findCurrentViewController(), nullptr);
    UIApplication::sharedApplication()->setDelegate(nullptr);
    EXPECT_EQ(toolBox().findCurrentViewController(), nullptr);
}

// ---- Permissions ----

class Permissions : public NimbravaTest::RunLoopTest {
protected:
    // The authorization state and the prompt counts outlive a single test, so each test starts
    // from an undetermined status with no prompts counted.
    void SetUp() override {
        RunLoopTest::SetUp();
        AVCaptureDevice::resetAuthorizationForTesting();
        CNContactStore::resetAuthorizationForTesting();
    }
    void TearDown() override {
        // Must come first: a prompt answer still under way in the background could otherwise
        // arrive after the loop is torn down, or change the state again after the reset.
        NSDispatchWaitForBackgroundWork();
        RunLoopTest::TearDown();
        AVCaptureDevice::resetAuthorizationForTesting();
        CNContactStore::resetAuthorizationForTesting();
    }
    // Every answer the block heard, and whether each came on the main thread.
    struct Heard {
        // Each call of the block adds an entry, so a second, unwanted answer shows up as a longer
        // list.
        std::vector<bool> answers;
        bool allOnMain = true;
    };
    // The block holds its own share of the record. An answer that comes late still has a valid
    // place to write to, even when the test body has finished.
    ToolBox::AuthBlock recorder(std::shared_ptr<Heard> heard) {
        return [heard](bool granted) {
            heard->answers.push_back(granted);
            // Once an answer has come on another thread the flag stays false, whatever follows.
            heard->allOnMain = heard->allOnMain && NSThread::isMainThread();
        };
    }
};

// With a status that is already known there is no prompt, and the block runs inside the call.
// Denied and restricted both answer false.
TEST_F(Permissions, CameraWithAKnownStatusAnswersBeforeReturning) {
    struct Case {
        AVAuthorizationStatus status;
        bool granted;
    } cases[] = {{AVAuthorizationStatusAuthorized, true},
                 {AVAuthorizationStatusDenied, false},
                 {AVAuthorizationStatusRestricted, false}};
    for (auto c : cases) {
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, c.status);
        auto heard = std::make_shared<Heard>();
        toolBox().checkCameraAuth(recorder(heard));
        // Checked before the loop has run, so an answer that was only queued for later would fail
        // here.
        EXPECT_EQ(heard->answers, std::vector<bool>{c.granted}) << c.status;
        EXPECT_TRUE(heard->allOnMain);
        EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeVideo), 0);
        // Running the loop now would bring out a second answer that had been queued as well.
        loop->runUntilIdle();
        EXPECT_EQ(heard->answers.size(), 1u);
    }
}

// Follows the answer through its stages: nothing when the call returns, still nothing after the
// background work, and one answer after the main loop has run.
TEST_F(Permissions, CameraPromptAnswerArrivesOnceThroughTheMainQueue) {
    for (bool answer : {true, false}) {
        // The first round leaves the status decided and one prompt counted. Without this reset the
        // second round would not prompt again.
        AVCaptureDevice::resetAuthorizationForTesting();
        AVCaptureDevice::setPromptAnswerForTesting(AVMediaTypeVideo, answer);
        auto heard = std::make_shared<Heard>();
        toolBox().checkCameraAuth(recorder(heard));
        EXPECT_TRUE(heard->answers.empty());
        NSDispatchWaitForBackgroundWork();
        EXPECT_TRUE(heard->answers.empty());  // waiting on the main queue
        loop->runUntilIdle();
        EXPECT_EQ(heard->answers, std::vector<bool>{answer});
        EXPECT_TRUE(heard->allOnMain);
        EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeVideo), 1);
    }
}

// While the prompt stays open, draining both queues delivers nothing. Once it is answered, both
// have to be drained again to bring the answer to the block.
TEST_F(Permissions, CameraPromptLeftOpenCallsNothingUntilAnswered) {
    AVCaptureDevice::setPromptWaitsForTesting(AVMediaTypeVideo, true);
    auto heard = std::make_shared<Heard>();
    toolBox().checkCameraAuth(recorder(heard));
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_TRUE(heard->answers.empty());
    AVCaptureDevice::answerPromptForTesting(AVMediaTypeVideo, true);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(heard->answers, std::vector<bool>{true});
}

// The block is optional on the direct path and on the prompt path. Both queues are drained, so a
// call through a null block made later would still happen inside this test.
TEST_F(Permissions, ANilBlockIsAllowed) {
    for (auto status : {AVAuthorizationStatusAuthorized, AVAuthorizationStatusDenied}) {
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, status);
        toolBox().checkCameraAuth(nullptr);
    }
    AVCaptureDevice::resetAuthorizationForTesting();
    toolBox().checkCameraAuth(nullptr);  // the prompt still shows
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeVideo), 1);
    toolBox().checkAddressBookAuth(nullptr);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
}

// Runs the microphone through a denied status and a prompt, then the contacts through a table of
// statuses.
TEST_F(Permissions, MicrophoneAndContactsFollowTheSameRules) {
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusDenied);
    auto microphone = std::make_shared<Heard>();
    toolBox().checkAudioAuth(recorder(microphone));
    EXPECT_EQ(microphone->answers, std::vector<bool>{false});
    // Denying the microphone must leave the camera undetermined, because the status is kept per
    // media type.
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusNotDetermined);

    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusNotDetermined);
    AVCaptureDevice::setPromptAnswerForTesting(AVMediaTypeAudio, true);
    toolBox().checkAudioAuth(recorder(microphone));
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    // The same record serves both calls, so the list holds the direct refusal first and then the
    // answer from the prompt.
    EXPECT_EQ(microphone->answers, (std::vector<bool>{false, true}));

    struct Case {
        CNAuthorizationStatus status;
        // Set to true even for the limited, denied and restricted rows, so their expected false
        // shows that the status decides there and not the prompt.
        bool promptAnswer;
        std::optional<NSError> promptError;
        bool granted;
    } cases[] = {
        {CNAuthorizationStatusAuthorized, true, std::nullopt, true},
        {CNAuthorizationStatusLimited, true, std::nullopt, false},
        {CNAuthorizationStatusDenied, true, std::nullopt, false},
        {CNAuthorizationStatusRestricted, true, std::nullopt, false},
        {CNAuthorizationStatusNotDetermined, true, std::nullopt, true},
        {CNAuthorizationStatusNotDetermined, false, std::nullopt, false},
        // A request that fails still reaches the block, with NO.
        {CNAuthorizationStatusNotDetermined, true, NSError::errorWithDomain(CNErrorDomain, 1), false},
    };
    for (auto& c : cases) {
        CNContactStore::resetAuthorizationForTesting();
        CNContactStore::setAuthorizationStatusForTesting(c.status);
        CNContactStore::setPromptAnswerForTesting(c.promptAnswer, c.promptError);
        auto contacts = std::make_shared<Heard>();
        toolBox().checkAddressBookAuth(recorder(contacts));
        // Both queues are drained for every row, so this table does not settle whether a known
        // contacts status answers before the call returns.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        EXPECT_EQ(contacts->answers, std::vector<bool>{c.granted}) << c.status;
        EXPECT_TRUE(contacts->allOnMain);
    }
}

}  // namespace
