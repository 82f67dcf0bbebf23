#pragma once
// One sign-in attempt's helper, reached through shareHelper(): so far the upload of the phone's push token
// with the phone's facts. Main thread only.

#include <functional>
#include <memory>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class SALoginHelper : public NSObject {
public:
    using Ptr = std::shared_ptr<SALoginHelper>;
    // Whether the service accepted the upload (reply code 1000), and the reply (or the error's description).
    using UploadComplete = std::function<void(bool ok, const PlistValue& reply)>;

    // The helper of the current attempt: made on first use, then the same until clearData().
    static Ptr shareHelper();
    // The next shareHelper() makes a fresh helper.
    static void clearData();

    // Uploads the user information with the push token stored under "UserToken". The completion runs on the
    // main queue; with no push token stored nothing is sent and it never runs.
    void uploadUserInfoComplete(UploadComplete complete);
};
