#pragma once
// The queue of requests that wait for a token renewal, and the renewal's state. One shared instance;
// the lock guards additions to the queue and changes of isReNewing. Replies arrive on the main thread.
// Every queued request is answered once: replayed after a renewal with code 1000 (at most once: a replay
// that is refused again fails), else failed with an empty error, also when the renewal fails in
// transport or is answered with a sign-out code. One renewal is out at a time; requests are queued before it
// starts and replayed in order through the client and method that took each. A 2301 or 2302 to a request sent
// with a token that was renewed meanwhile is sent again at once, without a second renewal.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "network/SAReNewModel.h"
#include "network/SARequestManager.h"

class SAReNewTokenTools : public NSObject {
public:
    // Created on first use with reNewdate = now.
    static std::shared_ptr<SAReNewTokenTools> sharedManager();
    // Tests: a new shared instance (empty queue, no renewal out); the old one keeps serving its replies.
    static void resetForTesting();

    // Under the lock, appends the request to the queue; an empty realm prefix is stored as the default one.
    // serverType YES: the device-service client.
    void saveRequest(const std::string& apiName, const std::string& realmId, const PlistValue& parames,
                     const std::string& netType, bool serverType, SARequestSuccess success, SARequestFail fail);
    // Empties the queue without calling any block (sign-out).
    void clearSaceRequest();

    // YES when the request must wait for a renewal: not one of the paths that never wait, and the token
    // is within 15 s of its lifetime's end, or there is no stored moment.
    bool checkToken(const std::string& apiName) const;
    // Starts a renewal unless one started less than 30 s ago (on NSDate now) and is still out.
    void reNewTokenRequest();
    // Sends a queued request again through the client and method that first took it, as replay number
    // `replay` (the road fails instead of queueing a request that was replayed already).
    static void replay(const std::shared_ptr<SAReNewModel>& model, int replay);

    // A debug log entry of the renewal under "AcoountLOG", with "/user/renewal" alone as its address.
    void outLogwithRequestApiName(const std::string& apiName, const PlistValue& params, const PlistValue& result,
                                  const std::string& token, const std::string& errorCode);
    // {"in", "out"}, masked; the token is never written.
    PlistValue recordDictWithIn(const PlistValue& inDict, const PlistValue& outDict, const std::string& token);

    // The queue, oldest first (a copy taken under the lock).
    std::vector<std::shared_ptr<SAReNewModel>> requests() const;

    bool isReNewing() const { return _isReNewing; }
    const NSDate& reNewdate() const { return _reNewdate; }

private:
    void renewalAnswered(const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& body,
                         const PlistValue& reply);
    void renewalFailed(const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& body,
                       const NSError& error);
    // Fails every request queued so far with the renewal's task and an empty error, then removes them.
    void failQueued(const std::shared_ptr<NSURLSessionDataTask>& task);
    // The queue as it is now; the walked ones are removed afterwards (later additions stay).
    std::vector<std::shared_ptr<SAReNewModel>> walkedCopy() const { return requests(); }
    void removeWalked(const std::vector<std::shared_ptr<SAReNewModel>>& walked);
    void setReNewing(bool renewing);

    mutable std::mutex _lock;
    std::vector<std::shared_ptr<SAReNewModel>> _requests;
    bool _isReNewing = false;
    NSDate _reNewdate = NSDate::date();
};
