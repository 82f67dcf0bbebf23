#pragma once
// Sign in with Apple, as far as the application uses it: a request of the Apple ID provider, the
// controller that performs it, the credential it completes with, the state of a stored user's credential,
// and the system's button.
//
// No Apple account is reached. A performed controller shows nothing; it stays the one waiting for the
// person until a test answers (answerWithCredentialForTesting, answerWithErrorForTesting,
// cancelForTesting), and its delegate, held weakly, hears the answer on the main thread. Performing asks
// the presentation provider for its anchor, as the platform did before showing its sheet; a newer
// performance takes over from one still waiting, which then completes with a cancellation. Credential
// states are what a test set for a user (not found otherwise). Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "UIKit/UIControl.h"

#include "UIKit/Forward.h"

inline const std::string ASAuthorizationErrorDomain = "com.apple.AuthenticationServices.AuthorizationError";
enum ASAuthorizationError : NSInteger {
    ASAuthorizationErrorUnknown = 1000,
    ASAuthorizationErrorCanceled = 1001,
    ASAuthorizationErrorInvalidResponse = 1002,
    ASAuthorizationErrorNotHandled = 1003,
    ASAuthorizationErrorFailed = 1004,
};

using ASAuthorizationScope = std::string;
inline const ASAuthorizationScope ASAuthorizationScopeFullName = "full_name";
inline const ASAuthorizationScope ASAuthorizationScopeEmail = "email";

enum ASAuthorizationAppleIDProviderCredentialState : NSInteger {
    ASAuthorizationAppleIDProviderCredentialRevoked = 0,
    ASAuthorizationAppleIDProviderCredentialAuthorized = 1,
    ASAuthorizationAppleIDProviderCredentialNotFound = 2,
    ASAuthorizationAppleIDProviderCredentialTransferred = 3,
};

class ASAuthorizationCredential : public NSObject {
public:
    using Ptr = std::shared_ptr<ASAuthorizationCredential>;
};

class ASAuthorizationAppleIDCredential : public ASAuthorizationCredential {
public:
    using Ptr = std::shared_ptr<ASAuthorizationAppleIDCredential>;
    // The stable identifier of the person for this application.
    static Ptr credentialWithUser(std::string user, std::string email = {});
    const std::string& user() const { return _user; }
    const std::string& email() const { return _email; }

private:
    std::string _user;
    std::string _email;
};

// A password the keychain offered instead of an Apple ID.
class ASPasswordCredential : public ASAuthorizationCredential {
public:
    using Ptr = std::shared_ptr<ASPasswordCredential>;
    static Ptr credentialWithUser(std::string user, std::string password);
    const std::string& user() const { return _user; }
    const std::string& password() const { return _password; }

private:
    std::string _user;
    std::string _password;
};

class ASAuthorizationRequest : public NSObject {
public:
    using Ptr = std::shared_ptr<ASAuthorizationRequest>;
};

class ASAuthorizationAppleIDRequest : public ASAuthorizationRequest {
public:
    using Ptr = std::shared_ptr<ASAuthorizationAppleIDRequest>;
    const std::vector<ASAuthorizationScope>& requestedScopes() const { return _requestedScopes; }
    void setRequestedScopes(std::vector<ASAuthorizationScope> scopes) { _requestedScopes = std::move(scopes); }

private:
    std::vector<ASAuthorizationScope> _requestedScopes;
};

class ASAuthorizationAppleIDProvider : public NSObject {
public:
    using Ptr = std::shared_ptr<ASAuthorizationAppleIDProvider>;
    using CredentialStateHandler =
        std::function<void(ASAuthorizationAppleIDProviderCredentialState state, const NSError* error)>;

    ASAuthorizationAppleIDRequest::Ptr createRequest();
    // Answers on the main queue, later, as the platform asked its server. Every question is counted.
    void getCredentialStateForUserID(const std::string& userID, CredentialStateHandler completion);

    // Tests: the state of a user's credential; how many questions were asked; reset forgets both.
    static void setCredentialStateForTesting(const std::string& userID, ASAuthorizationAppleIDProviderCredentialState state);
    static int credentialStateQueryCountForTesting();
    static void resetForTesting();
};

class ASAuthorization : public NSObject {
public:
    using Ptr = std::shared_ptr<ASAuthorization>;
    static Ptr authorizationWithCredential(ASAuthorizationCredential::Ptr credential);
    const ASAuthorizationCredential::Ptr& credential() const { return _credential; }

private:
    ASAuthorizationCredential::Ptr _credential;
};

class ASAuthorizationController;

class ASAuthorizationControllerDelegate {
public:
    virtual ~ASAuthorizationControllerDelegate() = default;
    virtual void didCompleteWithAuthorization(ASAuthorizationController&, const ASAuthorization::Ptr&) {}
    virtual void didCompleteWithError(ASAuthorizationController&, const NSError&) {}
};

class ASAuthorizationControllerPresentationContextProviding {
public:
    virtual ~ASAuthorizationControllerPresentationContextProviding() = default;
    virtual std::shared_ptr<UIWindow> presentationAnchorForAuthorizationController(ASAuthorizationController&) = 0;
};

class ASAuthorizationController : public NSObject {
public:
    using Ptr = std::shared_ptr<ASAuthorizationController>;

    void initWithAuthorizationRequests(std::vector<ASAuthorizationRequest::Ptr> requests);
    const std::vector<ASAuthorizationRequest::Ptr>& authorizationRequests() const { return _requests; }

    std::shared_ptr<ASAuthorizationControllerDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<ASAuthorizationControllerDelegate> delegate) { _delegate = std::move(delegate); }
    std::shared_ptr<ASAuthorizationControllerPresentationContextProviding> presentationContextProvider() const {
        return _presentationContextProvider.lock();
    }
    void setPresentationContextProvider(std::weak_ptr<ASAuthorizationControllerPresentationContextProviding> provider) {
        _presentationContextProvider = std::move(provider);
    }

    // Without a request the controller completes at once with ASAuthorizationErrorInvalidResponse.
    void performRequests();
    // The window the provider answered when the controller performed (nil before, or without a provider).
    std::shared_ptr<UIWindow> presentationAnchor() const { return _anchor.lock(); }

    // Tests: the controller waiting for the person (nil when none), and the person's answer to it. Each
    // answers the waiting controller once; false when none waits.
    static Ptr waitingControllerForTesting();
    static bool answerWithCredentialForTesting(const ASAuthorizationCredential::Ptr& credential);
    static bool answerWithErrorForTesting(ASAuthorizationError code);
    static bool cancelForTesting() { return answerWithErrorForTesting(ASAuthorizationErrorCanceled); }
    static void resetForTesting();

private:
    void complete(const ASAuthorizationCredential::Ptr& credential, std::optional<NSError> error);

    std::vector<ASAuthorizationRequest::Ptr> _requests;
    std::weak_ptr<ASAuthorizationControllerDelegate> _delegate;
    std::weak_ptr<ASAuthorizationControllerPresentationContextProviding> _presentationContextProvider;
    std::weak_ptr<UIWindow> _anchor;
};

enum ASAuthorizationAppleIDButtonType : NSInteger {
    ASAuthorizationAppleIDButtonTypeSignIn = 0,
    ASAuthorizationAppleIDButtonTypeContinue = 1,
    ASAuthorizationAppleIDButtonTypeSignUp = 2,
    ASAuthorizationAppleIDButtonTypeDefault = ASAuthorizationAppleIDButtonTypeSignIn,
};

enum ASAuthorizationAppleIDButtonStyle : NSInteger {
    ASAuthorizationAppleIDButtonStyleWhite = 0,
    ASAuthorizationAppleIDButtonStyleWhiteOutline = 1,
    ASAuthorizationAppleIDButtonStyleBlack = 2,
};

// The system's button: its title by type and colours by style, drawn by us; actions as any control.
class ASAuthorizationAppleIDButton : public UIControl {
public:
    using Ptr = std::shared_ptr<ASAuthorizationAppleIDButton>;
    static Ptr buttonWithType(ASAuthorizationAppleIDButtonType type, ASAuthorizationAppleIDButtonStyle style);
    void initWithAuthorizationButtonType(ASAuthorizationAppleIDButtonType type, ASAuthorizationAppleIDButtonStyle style);

    ASAuthorizationAppleIDButtonType buttonType() const { return _type; }
    ASAuthorizationAppleIDButtonStyle buttonStyle() const { return _style; }
    CGFloat cornerRadius() const;
    void setCornerRadius(CGFloat radius);
    // The title the button shows ("Sign in with Apple" ...).
    std::string title() const;

    void layoutSubviews() override;

private:
    ASAuthorizationAppleIDButtonType _type = ASAuthorizationAppleIDButtonTypeDefault;
    ASAuthorizationAppleIDButtonStyle _style = ASAuthorizationAppleIDButtonStyleBlack;
    std::shared_ptr<UILabel> _titleLabel;
};
