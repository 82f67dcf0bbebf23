#pragma once
// What the two service clients share: the road every request takes (network check, token check with
// queueing for renewal, full path, bearer header, time-out), the sending, the reading of the reply code
// and the transport-failure handling, the forced sign-out and the debug log. The clients differ only in
// the hooks below. Main thread, except signOutAction and request (see there).
//
// SARequestManager (the account service, realm prefix, owner of the network `status`) and
// SADeviceRequestManager (the device service, paths as given) take this road: the network check (status 0
// or -1: the caller's fail block at once with Cocoa 404, nothing sent or queued), the token check
// (SAReNewTokenTools::checkToken on SAUserInfo::secondsSinceTokenSaved), the full path, the bearer header
// (removed when the token is empty), the time-out (20 s, or "satimeoutInterval" for that one request; it bounds
// the whole request, so a reply trickling in is stopped then and fails as a time-out), the sending by method,
// then the reply's "code". A reply that is not an object, or whose "code" is neither a number nor a numeric
// text, takes the transport-failure path (SARequestErrorDomain 3840). The forced sign-out (signOutAction):
// AppDelegate::stopPush, SAMallTool::loginOutMethod, SAUserInfo::clearUserToken, the tab bar back to tab 0 at
// its root, the HUDs hidden and UIWindowExtension::logout. POSTs of both clients and the renewal are written to
// SARequestLog ("AcoountLOG" and "SaasLOG") with "<base URL> <full path>".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Foundation/NSError.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSURLSession.h"
#include "Foundation/PlistValue.h"

class AFHTTPSessionManager;

using SARequestSuccess =
    std::function<void(const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& responseObject)>;
using SARequestFail = std::function<void(const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error)>;

// The error of a reply that the road refuses itself: not a service reply (not an object, or a "code" that
// is not a number), or a token still refused after one replay.
inline constexpr const char* SARequestErrorDomain = "SARequestErrorDomain";
enum SARequestErrorCode : long {
    SARequestErrorBadReply = 3840,        // as the platform's JSON failures
    SARequestErrorTokenRefused = 2301,    // replayed once with a renewed token and refused again
};

class SAServiceRequestManager : public NSObject {
public:
    const std::shared_ptr<AFHTTPSessionManager>& sessionManager() const { return _sessionManager; }

    // The forced sign-out: stop push, shop sign-out, clear the session on the caller's thread; the pages
    // and HUDs on the main queue (at once when called there).
    void signOutAction();
    // Back to the first tab's root after a device was added.
    void popToHome(bool selectFirstTab);
    // Cancels every running task of the session.
    void cancelTasks();
    // One debug log entry under this client's sub-folder: "<base URL> <path>", the code text and the record.
    void outLogwithRequestApiName(const std::string& apiName, const PlistValue& params, const PlistValue& result,
                                  const std::string& errorCode);
    PlistValue recordDictWithIn(const PlistValue& inDict, const PlistValue& outDict);

    // The replay a request belongs to while the renewal resends it (0: a first sending); the road takes it
    // along so that a request is replayed at most once.
    static int currentReplay();
    struct ReplayScope {
        explicit ReplayScope(int replay);
        ~ReplayScope();
        int _previous;
    };

    // The reading of a reply's "code": 0 when absent; nothing when the reply is not an object or its code
    // is neither a number nor a text of one.
    static std::optional<long long> replyCode(const PlistValue& reply);

protected:
    enum class ReplyAction { Deliver, Replay, SignOutTip, SignOutThenDeliver, SignOutRequestError };

    // One request's answer, given once: its reply, its failure or the end of its time.
    struct WholeTaskBound {
        bool settled = false;
        uint64_t timer = 0;
        std::function<void(const std::shared_ptr<NSURLSessionDataTask>&, const NSError&)> fail;
        // False when the request was answered already; else marks it answered and stops the timer.
        bool settle();
    };

    void initWithBaseURL(const std::string& baseURL, std::set<std::string> methodsInURI);

    // The common road, steps 1 to 7; sends the request and answers the prepared request, or nothing when
    // it failed or queued the request.
    std::optional<NSDictionary> road(const std::string& apiName, const std::string& realmId, const PlistValue& params,
                                     const std::string& netType, SARequestSuccess success, SARequestFail fail);
    // The road, then the sending by method: POST with the prepared time-out, the others with the default.
    // Called on another thread, it goes on from the main queue.
    void request(const std::string& method, const std::string& apiName, const std::string& realmId,
                 const PlistValue& params, SARequestSuccess success, SARequestFail fail);
    // A request sent as it is, with the reply read by its code (the device client's PUT).
    void send(const std::string& method, const std::string& apiName, const std::string& realmId,
              const std::string& fullPath, const PlistValue& params, NSTimeInterval timeout, int replay,
              SARequestSuccess success, SARequestFail fail);
    // A POST straight through the session: no check, no header change, no code reading, no HUD.
    void ordinaryPost(const PlistValue& params, const std::string& apiName, SARequestSuccess success,
                      SARequestFail fail);
    // The 404 failure of an offline request, and the HUD unless the client keeps quiet for the path.
    void failOffline(const std::string& apiName, const SARequestFail& fail);
    // Called with the Authorization header the builder shall carry; empty: none.
    void applyBearerHeader();

    // The hooks of each client.
    virtual bool isDeviceServer() const = 0;
    virtual std::string logFolder() const = 0;
    virtual ReplyAction replyAction(const std::string& method, long long code) const = 0;
    virtual bool showsOfflineHUD(const std::string& apiName) const = 0;
    // Whether a transport failure of a POST shows "network_error_again" (GET, PUT and DELETE always do).
    virtual bool showsPostFailureHUD(const std::string& apiName, const NSError& error) const;
    // The full path of a request: the account client puts the realm prefix in front.
    virtual std::string fullPath(const std::string& apiName, const std::string& realmId) const = 0;

private:
    void handleReply(const std::string& method, const std::string& apiName, const std::string& realmId,
                     const PlistValue& params, int replay, const std::string& sentToken,
                     const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& reply,
                     const SARequestSuccess& success, const SARequestFail& fail);
    void handleFailure(const std::string& method, const std::string& apiName, const std::string& path,
                       const PlistValue& params,
                       const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error,
                       const SARequestFail& fail);
    // The realm prefix a queued request is recorded with.
    std::string queuedRealm(const std::string& method, const std::string& realmId, bool afterReply) const;
    // Queues a refused request for the renewal (or fails it when it was replayed already).
    void holdForRenewal(const std::string& method, const std::string& apiName, const std::string& realmId,
                        const PlistValue& params, int replay, const SARequestSuccess& success,
                        const SARequestFail& fail, bool afterReply);

    std::shared_ptr<AFHTTPSessionManager> _sessionManager;
    std::string _baseURL;
};
