/*
 * Stands in for Sign in with Apple without reaching an account. A controller that performs is put
 * into a single process-wide slot and stays there until an answer, a newer performance or a reset
 * takes it out; the result goes to its delegate through complete. Credential states are looked up
 * in a separate shared table, and the button is an ordinary control with a centred label. None of
 * the shared state is locked, so calls belong on the main thread.
 */
#include "AuthenticationServices/ASAuthorization.h"

#include "Foundation/NSDispatch.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"

namespace {

struct ProviderState {
    std::map<std::string, ASAuthorizationAppleIDProviderCredentialState> states;
    int queries = 0;
};

// One table for the process: every provider instance sees the same states and adds to the same
// count.
ProviderState& providerState() {
    static ProviderState state;
    return state;
}

// Held strongly while the person decides, as the platform kept its sheet's controller.
ASAuthorizationController::Ptr& waitingController() {
    static ASAuthorizationController::Ptr controller;
    return controller;
}

}  // namespace

// The fields have no setters, so a credential keeps the values given here.
ASAuthorizationAppleIDCredential::Ptr ASAuthorizationAppleIDCredential::credentialWithUser(std::string user,
                                                                                            std::string email) {
    auto credential = NSAlloc<ASAuthorizationAppleIDCredential>();
    credential->_user = std::move(user);
    credential->_email = std::move(email);
    return credential;
}

ASPasswordCredential::Ptr ASPasswordCredential::credentialWithUser(std::string user, std::string password) {
    auto credential = NSAlloc<ASPasswordCredential>();
    credential->_user = std::move(user);
    credential->_password = std::move(password);
    return credential;
}

ASAuthorizationAppleIDRequest::Ptr ASAuthorizationAppleIDProvider::createRequest() {
    return NSAlloc<ASAuthorizationAppleIDRequest>();
}

// The answer is looked up now and only delivered later, so a state set after the call does not
// change it. A question without a completion is still counted. The error passed is always null.
void ASAuthorizationAppleIDProvider::getCredentialStateForUserID(const std::string& userID,
                                                                 CredentialStateHandler completion) {
    auto& state = providerState();
    ++state.queries;
    auto found = state.states.find(userID);
    auto answer = found == state.states.end() ? ASAuthorizationAppleIDProviderCredentialNotFound : found->second;
    if (!completion) return;
    dispatch_async(dispatch_get_main_queue(), [completion = std::move(completion), answer] { completion(answer, nullptr); });
}

void ASAuthorizationAppleIDProvider::setCredentialStateForTesting(const std::string& userID,
                                                                  ASAuthorizationAppleIDProviderCredentialState state) {
    providerState().states[userID] = state;
}

int ASAuthorizationAppleIDProvider::credentialStateQueryCountForTesting() { return providerState().queries; }

void ASAuthorizationAppleIDProvider::resetForTesting() { providerState() = ProviderState{}; }

ASAuthorization::Ptr ASAuthorization::authorizationWithCredential(ASAuthorizationCredential::Ptr credential) {
    auto authorization = NSAlloc<ASAuthorization>();
    authorization->_credential = std::move(credential);
    return authorization;
}

void ASAuthorizationController::initWithAuthorizationRequests(std::vector<ASAuthorizationRequest::Ptr> requests) {
    _requests = std::move(requests);
}

// The order matters. An empty request list fails directly, inside this call, and leaves any other
// waiting controller in place. Otherwise the provider is asked for its window first, while an
// earlier controller still holds the slot. The slot is then taken over before the earlier
// controller hears of its cancellation, so its delegate already finds the new one waiting.
// Performing the same controller again does not cancel it.
void ASAuthorizationController::performRequests() {
    auto self = std::static_pointer_cast<ASAuthorizationController>(shared_from_this());
    if (_requests.empty()) {
        complete(nullptr, NSError::errorWithDomain(ASAuthorizationErrorDomain, ASAuthorizationErrorInvalidResponse));
        return;
    }
    if (auto provider = _presentationContextProvider.lock())
        _anchor = provider->presentationAnchorForAuthorizationController(*this);
    // The sheet of an earlier performance gives way to this one.
    if (auto earlier = std::exchange(waitingController(), self); earlier && earlier != self)
        earlier->complete(nullptr, NSError::errorWithDomain(ASAuthorizationErrorDomain, ASAuthorizationErrorCanceled));
}

// The delegate is held strongly for the length of the call. If it is already gone, the result is
// dropped silently. An error wins over a credential, and exactly one of the two delegate methods
// is called.
void ASAuthorizationController::complete(const ASAuthorizationCredential::Ptr& credential, std::optional<NSError> error) {
    auto delegate = _delegate.lock();
    if (!delegate) return;
    if (error)
        delegate->didCompleteWithError(*this, *error);
    else
        delegate->didCompleteWithAuthorization(*this, ASAuthorization::authorizationWithCredential(credential));
}

ASAuthorizationController::Ptr ASAuthorizationController::waitingControllerForTesting() { return waitingController(); }

// Empties the slot before completing, so a delegate that performs again from its callback is not
// wiped out afterwards, and a second answer finds nothing. The local pointer keeps the controller
// alive meanwhile. True means that a controller was waiting, even if its delegate no longer
// exists.
bool ASAuthorizationController::answerWithCredentialForTesting(const ASAuthorizationCredential::Ptr& credential) {
    auto controller = std::exchange(waitingController(), nullptr);
    if (!controller) return false;
    controller->complete(credential, std::nullopt);
    return true;
}

bool ASAuthorizationController::answerWithErrorForTesting(ASAuthorizationError code) {
    auto controller = std::exchange(waitingController(), nullptr);
    if (!controller) return false;
    controller->complete(nullptr, NSError::errorWithDomain(ASAuthorizationErrorDomain, code));
    return true;
}

// Lets the waiting controller go without completing it, so its delegate hears nothing.
void ASAuthorizationController::resetForTesting() { waitingController().reset(); }

ASAuthorizationAppleIDButton::Ptr ASAuthorizationAppleIDButton::buttonWithType(ASAuthorizationAppleIDButtonType type,
                                                                               ASAuthorizationAppleIDButtonStyle style) {
    auto button = NSAlloc<ASAuthorizationAppleIDButton>();
    button->initWithAuthorizationButtonType(type, style);
    return button;
}

// Type and style are stored before the label is made because title() reads the type. White and
// white outline share their colours and differ only in the border; black alone gets a light title.
void ASAuthorizationAppleIDButton::initWithAuthorizationButtonType(ASAuthorizationAppleIDButtonType type,
                                                                   ASAuthorizationAppleIDButtonStyle style) {
    // The button starts with no size; the label gets its frame in layoutSubviews once there are
    // bounds to fill.
    initWithFrame(CGRectZero);
    _type = type;
    _style = style;
    bool dark = style == ASAuthorizationAppleIDButtonStyleBlack;
    setBackgroundColor(dark ? UIColor::blackColor() : UIColor::whiteColor());
    layer()->setCornerRadius(6);
    layer()->setMasksToBounds(true);
    if (style == ASAuthorizationAppleIDButtonStyleWhiteOutline) {
        layer()->setBorderWidth(1);
        layer()->setBorderColor(UIColor::blackColor()->CGColor());
    }
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setText(title());
    _titleLabel->setFont(UIFont::systemFontOfSize(15, UIFontWeightMedium));
    _titleLabel->setTextColor(dark ? UIColor::whiteColor() : UIColor::blackColor());
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    // As the system's button: the title shrinks into a narrow button rather than lose its end.
    _titleLabel->setAdjustsFontSizeToFitWidth(true);
    _titleLabel->setMinimumScaleFactor(0.5);
    // Touches on the title pass to the button itself, which is the control that sends the actions.
    _titleLabel->setUserInteractionEnabled(false);
    addSubview(_titleLabel);
}

// The radius lives in the layer alone. Initialising sets it to 6, so another value has to be set
// afterwards.
CGFloat ASAuthorizationAppleIDButton::cornerRadius() const { return layer()->cornerRadius(); }

void ASAuthorizationAppleIDButton::setCornerRadius(CGFloat radius) { layer()->setCornerRadius(radius); }

std::string ASAuthorizationAppleIDButton::title() const {
    switch (_type) {
    case ASAuthorizationAppleIDButtonTypeContinue: return "Continue with Apple";
    case ASAuthorizationAppleIDButtonTypeSignUp: return "Sign up with Apple";
    // Also covers the default type, which has the same value as sign in.
    default: return "Sign in with Apple";
    }
}

void ASAuthorizationAppleIDButton::layoutSubviews() {
    UIControl::layoutSubviews();
    // The label is null until initWithAuthorizationButtonType has run, and a layout may come
    // before that.
    if (_titleLabel) _titleLabel->setFrame(bounds());
}
