#pragma once
// The push service of a running program: the local cloud's push paths stand in for the platform's push
// service. start() asks the service for a device token and tells its bytes to the application delegate as the
// platform would, then keeps one long poll open with it; every payload the poll brings is told to the delegate
// as a remote notification. Everything happens on the main thread; nothing here runs in tests unless a test
// starts it against a server of its own.
//
//   POST <base>/push/register              -> {"code": 1000, "data": {"deviceToken": "<64 hex digits>"}}
//   GET  <base>/push/poll?deviceToken=&wait -> {"code": 1000, "data": [payload, ...]} (1002: token unknown)
//
// A registration that fails is told to the delegate as a failure and tried again after kRetryDelay; a poll
// that fails is tried again after kRetryDelay, one whose token the service forgot (it restarted) registers
// again, and an empty answer sooner than a second waits as well (a service that does not hold polls). The
// delays are on the main run loop's clock. A token that arrives before the application registered
// for remote notifications waits until it has (checked at every poll answer).

#include <string>

#include "Foundation/NSObjCRuntime.h"

class UNRemotePushService {
public:
    static constexpr NSTimeInterval kRetryDelay = 5;
    // How long the service may hold a poll; the poll's own time-out is this and kRetryDelay more.
    static constexpr int kPollSeconds = 25;

    // `baseURL` is the service's https address; `trustedCertificatesFile` its CA (empty: the process default).
    // A second start replaces the first.
    static void start(const std::string& baseURL, const std::string& trustedCertificatesFile = {});
    // Cancels the running request and every later step.
    static void stop();
    static bool isRunning();
    // The token as the service wrote it (hex); empty until one arrived.
    static std::string deviceToken();
};
