#pragma once
// The HTTP client of the second-generation command relay: one shared session that posts a command's envelope
// to the relay address the player SDK gives, read before every command and kept in the user default
// "secondSeverceUrl". Only an https address is used; its certificate and host name are checked like every
// other service's. Every block runs on the main queue: a call from another thread is carried there whole.
// Envelopes hold device passwords; the debug log ("SecondTransLOG") masks them with every other secret.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class AFHTTPSessionManager;

// The relay's own refusals of a command, before or after sending.
inline constexpr const char* SASecondTransmissionErrorDomain = "SASecondTransmissionErrorDomain";
enum SASecondTransmissionErrorCode : long {
    SASecondTransmissionErrorNoRelay = 1,      // the player SDK gives no relay address
    SASecondTransmissionErrorInsecureRelay = 2,  // the address is not https
    SASecondTransmissionErrorNoDevice = 3,     // no device model to address the command to
    SASecondTransmissionErrorBadReply = 3840,  // a reply that does not read as the relay's (see isReadableReply)
};

class NSURLSessionTask;

// The commands one page sent, so that leaving the page cancels them and no other page's. Main thread only.
class SASecondRequestSet {
public:
    // Cancels the commands still running; a command of the set posted later fails as cancelled, unsent.
    void cancel();
    bool isCancelled() const { return _cancelled; }
    void add(const std::shared_ptr<NSURLSessionTask>& task);

private:
    std::vector<std::weak_ptr<NSURLSessionTask>> _tasks;
    bool _cancelled = false;
};

class SASecondTransmission : public NSObject {
public:
    // Created on first use.
    static std::shared_ptr<SASecondTransmission> sharedManager();
    void init();
    // Drops the shared instance; the next sharedManager makes a new one.
    void destory();
    const std::shared_ptr<AFHTTPSessionManager>& sessionManager() const { return _sessionManager; }

    // The relay address the player SDK gives now, stored when it changed (removed when there is none); "" when none.
    static std::string getBaseUrl();
    // The network check and the time-out: offline (status 0 or -1) the fail block with Cocoa 404 and the
    // "network_error" HUD, on the main queue, and nothing; else {"apiNameString", "timeoutInterval" (20 s, or
    // the parameters' "satimeoutInterval", then removed), "parameters"}.
    static std::optional<NSDictionary> netDataApiName(const std::string& apiName, const PlistValue& param,
                                                      const std::string& netType, SARequestSuccess success,
                                                      SARequestFail fail);
    // Sends one envelope to the relay (the path is not part of the address); `oldParame` is the command it
    // carries. A reply that does not read fails like a transport failure. With a set, the command joins it.
    static void POST(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                     SARequestFail fail, const PlistValue& oldParame,
                     const std::shared_ptr<SASecondRequestSet>& requests = nullptr);
    // Twins of the request managers', unused by the pages: GET on the device service, PUT on this session.
    static void GET(const std::string& apiName, const PlistValue& params, SARequestSuccess success, SARequestFail fail);
    static void PUT(const std::string& apiName, const PlistValue& params, SARequestSuccess success, SARequestFail fail);
    // Cancels every running task of the session.
    static void cancelRequest();
    // The forced sign-out and the way back to the home tab, as the device-service client does them.
    void signOutAction();
    void popToHome(bool selectFirstTab);

    void outLogwithRequestApiName(const std::string& apiName, const PlistValue& params, const PlistValue& result,
                                  const std::string& errorCode);
    PlistValue recordDictWithIn(const PlistValue& inDict, const PlistValue& outDict);

    // A reply the callers can read: an object whose "code" is absent or a number (or its text); when that code
    // reads as success, a "data" text holding the device's answer as a JSON object.
    static bool isReadableReply(const PlistValue& reply);
    // The device's answer in a readable reply's "data"; null when there is none.
    static PlistValue deviceAnswer(const PlistValue& reply);
    // Calls the block on the main queue: at once on the main thread, else posted there.
    static void failOnMain(const SARequestFail& fail, const NSError& error);

private:
    void failed(const std::string& url, const PlistValue& params, const std::string& method,
                const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error, const SARequestFail& fail);

    std::shared_ptr<AFHTTPSessionManager> _sessionManager;
    std::string _baseURL;
};
