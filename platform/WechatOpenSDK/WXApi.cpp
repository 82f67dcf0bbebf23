/*
 * Simulates the exchange of an authorisation request and its answer around one process-wide state.
 * Registration has to come first: while the app id is empty, requests are reported as not sent and
 * both open handlers turn every URL away. A request that goes out leaves its state string behind,
 * and the test URL builders put that string into the answer. Both open handlers differ only in how
 * they recognise a URL, then share one path that builds the response and calls the delegate before
 * returning.
 */
#include "WechatOpenSDK/WXApi.h"

#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "SDKRecorder/SDKReturnURL.h"

namespace {

struct WeChatState {
    std::string appid;
    std::string universalLink;
    bool installed = true;
    // Separate from installed: isWXAppInstalled reads installed alone, while a request needs both
    // flags.
    bool present = true;
    std::string lastState;
};

WeChatState& wechat() {
    static WeChatState state;
    return state;
}

// The answer carried by a return URL's query, for the delegate.
bool answer(const std::shared_ptr<NSURL>& url, const std::shared_ptr<WXApiDelegate>& delegate) {
    auto parameters = SDKReturnURL::parameters(url);
    auto response = NSAlloc<SendAuthResp>();
    auto errCode = parameters.find("errCode");
    // A missing errCode counts as success, so an answer with only a code and a state is a good
    // one.
    response->errCode = errCode == parameters.end() ? WXSuccess : NSString::intValue(errCode->second);
    response->code = parameters["code"];
    response->state = parameters["state"];
    // Success without a code is turned into a failure: "state=s" alone gives -1, while
    // "errCode=-4" stays -4 with an empty code.
    if (response->errCode == WXSuccess && response->code.empty()) response->errCode = WXErrCodeCommon;
    WXApi::callsForTesting().record("onResp", {{"errCode", response->errCode}});
    if (delegate) delegate->onResp(response);
    // True means the URL was recognised, even when the answer is an error or there is no delegate
    // to tell.
    return true;
}

SDKReturnURL::Parameters answerParameters(int errCode, const std::string& code) {
    SDKReturnURL::Parameters parameters{{"state", wechat().lastState}};
    // Success sends no errCode and relies on the default in answer; an empty code therefore comes
    // back as WXErrCodeCommon.
    if (errCode == WXSuccess)
        parameters["code"] = code;
    else
        parameters["errCode"] = std::to_string(errCode);
    return parameters;
}

}  // namespace

SDKCallLog& WXApi::callsForTesting() {
    static SDKCallLog log;
    return log;
}

bool WXApi::registerApp(const std::string& appid, const std::string& universalLink) {
    callsForTesting().record("registerApp", {{"appid", appid}, {"universalLink", universalLink}});
    // The links WeChat answers through are the universal link followed by the app id.
    bool valid = !appid.empty() && universalLink.starts_with("https://") && universalLink.ends_with("/");
    // A refused registration also wipes an earlier valid one, so app id and link are either both
    // set or both empty.
    wechat().appid = valid ? appid : "";
    wechat().universalLink = valid ? universalLink : "";
    return valid;
}

bool WXApi::isWXAppInstalled() { return wechat().installed; }

bool WXApi::handleOpenURL(const std::shared_ptr<NSURL>& url, const std::shared_ptr<WXApiDelegate>& delegate) {
    callsForTesting().record("handleOpenURL", {{"url", url ? url->absoluteString() : ""}});
    if (!url || wechat().appid.empty() || url->scheme() != wechat().appid || url->host() != "oauth") return false;
    return answer(url, delegate);
}

bool WXApi::handleOpenUniversalLink(const std::shared_ptr<NSURL>& webpageURL,
                                    const std::shared_ptr<WXApiDelegate>& delegate) {
    std::string text = webpageURL ? webpageURL->absoluteString() : "";
    callsForTesting().record("handleOpenUniversalLink", {{"url", text}});
    auto& state = wechat();
    if (state.appid.empty() || !text.starts_with(state.universalLink + state.appid + "/oauth")) return false;
    return answer(webpageURL, delegate);
}

void WXApi::sendAuthReq(const SendAuthReq::Ptr& req, const std::shared_ptr<UIViewController>& viewController,
                        const std::shared_ptr<WXApiDelegate>&, std::function<void(bool success)> completion) {
    callsForTesting().record("sendAuthReq", {{"scope", req ? req->scope : ""},
                                             {"state", req ? req->state : ""},
                                             {"viewController", viewController != nullptr}});
    bool sent = req && !wechat().appid.empty() && wechat().installed && wechat().present;
    // Only a request that went out replaces the stored state; a refused one leaves the previous
    // value for the next answer.
    if (sent) wechat().lastState = req->state;
    // The completion is queued for failures too, so it runs later with the result captured here,
    // whatever changes meanwhile.
    if (completion) dispatch_async(dispatch_get_main_queue(), [completion = std::move(completion), sent] { completion(sent); });
}

void WXApi::setWXAppInstalledForTesting(bool installed) { wechat().installed = installed; }

void WXApi::setWeChatAppPresent(bool present) { wechat().present = present; }

std::shared_ptr<NSURL> WXApi::authorizationReturnURLForTesting(int errCode, const std::string& code) {
    return SDKReturnURL::make(wechat().appid, "oauth", "", answerParameters(errCode, code));
}

std::shared_ptr<NSURL> WXApi::authorizationUniversalLinkForTesting(int errCode, const std::string& code) {
    if (wechat().universalLink.empty()) return nullptr;
    // No separator is needed before the app id, because registerApp accepts only links ending in
    // "/".
    return SDKReturnURL::withParameters(wechat().universalLink + wechat().appid + "/oauth", answerParameters(errCode, code));
}

void WXApi::resetForTesting() {
    // A fresh state also sets present back to true, so an earlier setWeChatAppPresent(false) has
    // to be repeated.
    wechat() = WeChatState{};
    callsForTesting().clear();
}
