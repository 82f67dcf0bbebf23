#pragma once
// The glue to the QQ SDK for signing in: registers the authorisation object at launch and turns a login
// into a success flag and {"openid": ...}. A login starts at most once every 3 s of the whole-second
// system clock. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "Foundation/PlistValue.h"
#include "TencentOpenAPI/TencentOAuth.h"

class SAQQApiManager : public NSObject, public TencentSessionDelegate {
public:
    using Ptr = std::shared_ptr<SAQQApiManager>;
    using ResultBlock = std::function<void(bool success, const NSDictionary& info)>;

    static Ptr shareInstance();

    // Sets the SDK's user-agreed flag when not set yet and makes the authorisation object with the QQ app id
    // and the universal link (settings). Called once at launch.
    void initQQApiManger();
    // See the class comment; without QQ installed an error HUD and nothing else.
    void startQQLogin(ResultBlock block);

    const TencentOAuth::Ptr& oauth() const { return _oauth; }
    int64_t loginTime() const { return _loginTime; }

    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void tencentDidNotNetWork() override;
    bool tencentNeedPerformIncrAuth(TencentOAuth&, const std::vector<std::string>&) override { return true; }
    bool tencentNeedPerformReAuth(TencentOAuth&) override { return true; }

    static void resetForTesting();

private:
    void deliver(bool success, const NSDictionary& info);

    TencentOAuth::Ptr _oauth;
    ResultBlock _block;
    int64_t _loginTime = 0;
    bool _hasStarted = false;
};
