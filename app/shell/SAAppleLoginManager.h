#pragma once
// The glue to Sign in with Apple: the system button, the authorisation and its answer as a success flag
// and {"openid": user identifier}, the identifier kept in the keychain (service = bundle identifier,
// account "SAAS_Nimbrava"), and the launch check of the stored identity. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "AuthenticationServices/ASAuthorization.h"
#include "Foundation/PlistValue.h"

class SAAppleLoginManager : public NSObject,
                            public ASAuthorizationControllerDelegate,
                            public ASAuthorizationControllerPresentationContextProviding {
public:
    using Ptr = std::shared_ptr<SAAppleLoginManager>;
    // Whether the person has accepted the agreements.
    using AgreementCallBack = std::function<bool()>;
    using ClickBlock = std::function<void(bool success, const NSDictionary& info)>;
    static constexpr const char* keychainAccount = "SAAS_Nimbrava";

    static Ptr shareInstance();

    // System 13 and later: the Apple ID button (sign in, white outline) at (30, 60, 60, 40) whose touch-up
    // authorises; nil below. Either way both blocks are stored.
    static ASAuthorizationAppleIDButton::Ptr creatAppleButton(AgreementCallBack agreementAgreeCallBack,
                                                             ClickBlock clickBlock);
    // Authorises at once with the blocks stored before, then stores these.
    static void startAuthAction(AgreementCallBack agreementAgreeCallBack, ClickBlock clickBlock);
    // When an identifier is stored (system 13 and later) asks its credential state; nothing follows.
    static void checkUserId();
    // The stored Apple user identifier, empty when none.
    static std::string storedUserId();

    void authorizationAppleID();

    void didCompleteWithAuthorization(ASAuthorizationController&, const ASAuthorization::Ptr& authorization) override;
    void didCompleteWithError(ASAuthorizationController&, const NSError& error) override;
    std::shared_ptr<UIWindow> presentationAnchorForAuthorizationController(ASAuthorizationController&) override;

    static void resetForTesting();

private:
    void deliver(bool success, const NSDictionary& info);

    AgreementCallBack _agreementAgreeCallBack;
    ClickBlock _clickBlock;
    ASAuthorizationController::Ptr _controller;
};
