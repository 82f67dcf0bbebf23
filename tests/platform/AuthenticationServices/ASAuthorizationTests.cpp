/*
 * Drives Sign in with Apple from request to answer, with the test standing in for the person.
 * perform() sets up a controller and leaves it waiting in a static slot, and the ...ForTesting
 * calls answer or cancel whichever controller waits there. SignIn records what comes back to the
 * delegate. Answers to a controller arrive within the call, while credential states come through
 * the main run loop. The last test covers the button, which needs no controller.
 */
#include <gtest/gtest.h>

#include "AuthenticationServices/ASAuthorization.h"
#include "UIKit/UIColor.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "support/RunLoopTest.h"

namespace {

// The application's manager in small: delegate and presentation provider at once.
class SignIn : public ASAuthorizationControllerDelegate, public ASAuthorizationControllerPresentationContextProviding {
public:
    UIWindow::Ptr window = UIWindow::windowWithScreenBounds();
    // Counts how often a controller asks for its window, so a test can tell one request for it
    // from several.
    int anchorsAsked = 0;
    std::vector<ASAuthorizationCredential::Ptr> credentials;
    std::vector<NSError> errors;

    std::shared_ptr<UIWindow> presentationAnchorForAuthorizationController(ASAuthorizationController&) override {
        ++anchorsAsked;
        return window;
    }
    void didCompleteWithAuthorization(ASAuthorizationController&, const ASAuthorization::Ptr& authorization) override {
        // Keeps the credential as its base type; a test casts it down to learn which kind came.
        credentials.push_back(authorization->credential());
    }
    void didCompleteWithError(ASAuthorizationController&, const NSError& error) override { errors.push_back(error); }
};

// The waiting controller and the credential states are static, so both classes are reset before
// and after each test. TearDown goes in the reverse order of SetUp and resets them while the run
// loop's fixture is still up.
class ASAuthorizationTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        ASAuthorizationController::resetForTesting();
        ASAuthorizationAppleIDProvider::resetForTesting();
    }
    void TearDown() override {
        ASAuthorizationController::resetForTesting();
        ASAuthorizationAppleIDProvider::resetForTesting();
        RunLoopTest::TearDown();
    }
    // One Apple ID request, as the application makes it, performed at once.
    ASAuthorizationController::Ptr perform(const std::shared_ptr<SignIn>& signIn) {
        auto request = NSNew<ASAuthorizationAppleIDProvider>()->createRequest();
        auto controller = NSAlloc<ASAuthorizationController>();
        controller->initWithAuthorizationRequests({request});
        // Delegate and provider have to be set before performRequests, which asks for the window
        // and can report an error before it returns.
        controller->setDelegate(signIn);
        controller->setPresentationContextProvider(signIn);
        controller->performRequests();
        // A caller may drop this pointer: the waiting controller is kept alive elsewhere, as the
        // tests that ignore the result show.
        return controller;
    }
    std::shared_ptr<SignIn> signIn = std::make_shared<SignIn>();
};

TEST_F(ASAuthorizationTest, APerformedRequestWaitsForThePersonAndCompletesOnce) {
    auto controller = perform(signIn);
    EXPECT_EQ(signIn->anchorsAsked, 1);
    EXPECT_EQ(controller->presentationAnchor(), signIn->window);
    EXPECT_EQ(ASAuthorizationController::waitingControllerForTesting(), controller);
    EXPECT_TRUE(signIn->credentials.empty());

    // True means a controller was waiting to take the answer. The delegate has heard by the time
    // this returns, so no loop run is needed before the checks.
    ASSERT_TRUE(ASAuthorizationController::answerWithCredentialForTesting(
        ASAuthorizationAppleIDCredential::credentialWithUser("001234.abcdef.0987")));
    ASSERT_EQ(signIn->credentials.size(), 1u);
    auto apple = std::dynamic_pointer_cast<ASAuthorizationAppleIDCredential>(signIn->credentials[0]);
    ASSERT_TRUE(apple);
    EXPECT_EQ(apple->user(), "001234.abcdef.0987");

    // The answer emptied the slot, which is why a cancel now finds nothing and returns false, and
    // the delegate gets no error after its credential.
    EXPECT_FALSE(ASAuthorizationController::waitingControllerForTesting());
    EXPECT_FALSE(ASAuthorizationController::cancelForTesting()) << "nothing waits any more";
    EXPECT_TRUE(signIn->errors.empty());
}

TEST_F(ASAuthorizationTest, TheAnswersATestGivesReachTheDelegate) {
    struct Case {
        const char* name;
        // A function rather than a result, because the answer has to be given after perform() in
        // the loop; called while the table is built, it would find no controller waiting.
        std::function<bool()> answer;
        NSInteger errorCode;  // 0: a credential
    };
    const Case cases[] = {
        {"cancelled", [] { return ASAuthorizationController::cancelForTesting(); }, ASAuthorizationErrorCanceled},
        {"failed", [] { return ASAuthorizationController::answerWithErrorForTesting(ASAuthorizationErrorFailed); },
         ASAuthorizationErrorFailed},
        {"password",
         [] {
             return ASAuthorizationController::answerWithCredentialForTesting(
                 ASPasswordCredential::credentialWithUser("someone@example.com", "kept-by-the-keychain"));
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh delegate for each case, so the expected sizes of 1 count this case's answer
        // alone.
        auto one = std::make_shared<SignIn>();
        perform(one);
        ASSERT_TRUE(c.answer());
        if (c.errorCode) {
            ASSERT_EQ(one->errors.size(), 1u);
            EXPECT_EQ(one->errors[0].domain, ASAuthorizationErrorDomain);
            EXPECT_EQ(one->errors[0].code, c.errorCode);
            EXPECT_TRUE(one->credentials.empty());
        } else {
            ASSERT_EQ(one->credentials.size(), 1u);
            // The cast gives null for another kind of credential, so it also checks that the
            // password came through as a password and not as an Apple ID.
            auto password = std::dynamic_pointer_cast<ASPasswordCredential>(one->credentials[0]);
            ASSERT_TRUE(password);
            EXPECT_EQ(password->user(), "someone@example.com");
        }
    }
}

TEST_F(ASAuthorizationTest, ANewerPerformanceCancelsTheOneStillWaiting) {
    auto first = std::make_shared<SignIn>();
    perform(first);
    auto second = std::make_shared<SignIn>();
    // There is one waiting slot. Performing the second request cancels the first inside this call,
    // so the first delegate already holds its error on the next line.
    auto controller = perform(second);
    ASSERT_EQ(first->errors.size(), 1u);
    EXPECT_EQ(first->errors[0].code, ASAuthorizationErrorCanceled);
    EXPECT_EQ(ASAuthorizationController::waitingControllerForTesting(), controller);
    ASSERT_TRUE(ASAuthorizationController::answerWithCredentialForTesting(
        ASAuthorizationAppleIDCredential::credentialWithUser("second")));
    EXPECT_EQ(second->credentials.size(), 1u);
    // The answer went to the second controller alone; the first delegate keeps just its
    // cancellation.
    EXPECT_EQ(first->credentials.size(), 0u);
}

TEST_F(ASAuthorizationTest, AControllerWithoutRequestsFailsAtOnceAndAGoneDelegateHearsNothing) {
    auto empty = NSAlloc<ASAuthorizationController>();
    // With no requests there is nothing to wait for: performRequests reports the error before it
    // returns, and the slot stays empty.
    empty->initWithAuthorizationRequests({});
    empty->setDelegate(signIn);
    empty->performRequests();
    ASSERT_EQ(signIn->errors.size(), 1u);
    EXPECT_EQ(signIn->errors[0].code, ASAuthorizationErrorInvalidResponse);
    EXPECT_FALSE(ASAuthorizationController::waitingControllerForTesting());

    {
        auto gone = std::make_shared<SignIn>();
        // The block's end drops the test's reference to the delegate while the request still
        // waits. The cancel below must then cope with a delegate that may be gone.
        perform(gone);
    }
    EXPECT_TRUE(ASAuthorizationController::cancelForTesting()) << "the waiting controller outlives its delegate";
}

TEST_F(ASAuthorizationTest, CredentialStatesAnswerLaterOnTheMainQueue) {
    // Gives a state to "known" alone; "stranger" has none and so comes back as not found.
    ASAuthorizationAppleIDProvider::setCredentialStateForTesting("known", ASAuthorizationAppleIDProviderCredentialRevoked);
    auto provider = NSNew<ASAuthorizationAppleIDProvider>();
    std::vector<ASAuthorizationAppleIDProviderCredentialState> answers;
    for (auto user : {"known", "stranger"})
        provider->getCredentialStateForUserID(user, [&](ASAuthorizationAppleIDProviderCredentialState state,
                                                        const NSError* error) {
            // An unknown user is a state, not a failure, so the error stays null for both users.
            EXPECT_EQ(error, nullptr);
            answers.push_back(state);
        });
    // Nothing is delivered during the calls. The loop run below brings both answers, in the order
    // asked, while `answers`, captured by reference, is still in scope.
    EXPECT_TRUE(answers.empty());
    loop->runUntilIdle();
    EXPECT_EQ(answers, (std::vector{ASAuthorizationAppleIDProviderCredentialRevoked,
                                    ASAuthorizationAppleIDProviderCredentialNotFound}));
    EXPECT_EQ(ASAuthorizationAppleIDProvider::credentialStateQueryCountForTesting(), 2);
}

TEST_F(ASAuthorizationTest, TheButtonShowsItsTypesTitleInItsStylesColoursAndSendsItsActions) {
    struct Case {
        ASAuthorizationAppleIDButtonType type;
        ASAuthorizationAppleIDButtonStyle style;
        const char* title;
        bool darkBackground;
        CGFloat border;
    };
    const Case cases[] = {
        {ASAuthorizationAppleIDButtonTypeSignIn, ASAuthorizationAppleIDButtonStyleWhiteOutline, "Sign in with Apple",
         false, 1},
        {ASAuthorizationAppleIDButtonTypeContinue, ASAuthorizationAppleIDButtonStyleBlack, "Continue with Apple", true, 0},
        {ASAuthorizationAppleIDButtonTypeSignUp, ASAuthorizationAppleIDButtonStyleWhite, "Sign up with Apple", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto button = ASAuthorizationAppleIDButton::buttonWithType(c.type, c.style);
        button->setFrame(CGRectMake(30, 60, 60, 40));
        // The label gets its frame in layout, so this has to come before the frames are compared.
        button->layoutIfNeeded();
        EXPECT_EQ(button->title(), c.title);
        auto label = std::dynamic_pointer_cast<UILabel>(button->subviews().at(0));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.title);
        // The label fills the button in the button's own coordinates: the frame at (30, 60) gives
        // bounds of (0, 0, 60, 40).
        EXPECT_EQ(label->frame(), button->bounds());
        CGFloat white = 0, alpha = 0;
        button->backgroundColor()->getWhite(&white, &alpha);
        // Compares brightness rather than an exact colour: below 0.5 counts as dark, which the
        // table expects of the black style alone.
        EXPECT_EQ(white < 0.5, c.darkBackground);
        EXPECT_EQ(button->layer()->borderWidth(), c.border);

        int taps = 0;
        button->addTarget(nullptr, [&](const UIControl::Ptr&, UIEvent*) { ++taps; }, UIControlEventTouchUpInside);
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_EQ(taps, 1);
    }
}

}  // namespace
