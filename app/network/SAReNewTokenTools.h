#pragma once
// The queue of requests that wait for a token renewal, and the renewal's state. One shared instance;
// the lock guards additions to the queue and changes of isReNewing. Replies arrive on the main thread.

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

    // Under the lock, appends the request to the queue; an empty realm prefix is stored as the default one.
    // serverType YES: the device-service client.
    void saveRequest(const std::string& apiName, const std::string& realmId, const PlistValue& parames,
                     const std::string& netType, bool serverType, SARequestSuccess success, SARequestFail fail);
    // Empties the queue without calling any block (sign-out).
    void clearSaceRequest();

    // The queue, oldest first (a copy taken under the lock).
    std::vector<std::shared_ptr<SAReNewModel>> requests() const;

    bool isReNewing() const { return _isReNewing; }
    const NSDate& reNewdate() const { return _reNewdate; }

private:
    mutable std::mutex _lock;
    std::vector<std::shared_ptr<SAReNewModel>> _requests;
    bool _isReNewing = false;
    NSDate _reNewdate = NSDate::date();
};
