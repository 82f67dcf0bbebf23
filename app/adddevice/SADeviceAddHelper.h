#pragma once
// The add flow's state, one for the process: what is known of the device being added, carried from page to
// page, and the two service calls the flow rests on: the protocol query (is the serial known, how is it
// reached, is it online) and the add request (bind it to the account). Replies arrive on the main queue.
//
// Results handed to the pages: 0 added; 3 stop, stay on the page (any message was shown here); 4 online,
// go on with the credentials page or the add; 5 offline (or, scanned, not yet known): configure its network.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "adddevice/SAAudioPlayer.h"

enum SADeviceAddResult : int { SADeviceAddAdded = 0, SADeviceAddStop = 3, SADeviceAddOnline = 4, SADeviceAddOffline = 5 };

class SADeviceAddHelper : public NSObject {
public:
    using Ptr = std::shared_ptr<SADeviceAddHelper>;
    using Back = std::function<void(int result)>;

    static Ptr shareHelper();

    std::string deviceSn;
    std::string validateCode;
    std::string ctString;
    std::string deviceState;
    std::string accessProtocol;
    std::string deviceType;
    int32_t channelCount = 0;

    // The login of a non-cloud add: "admin" and the empty text while never set in this flow.
    const std::string& deviceUser() const { return _deviceUser; }
    void setDeviceUser(const std::string& user) { _deviceUser = user, _userSet = true; }
    const std::string& devicePassword() const { return _devicePassword; }
    void setDevicePassword(const std::string& password) { _devicePassword = password, _passwordSet = true; }
    // A new add flow begins (the scanner, manual entry and the LAN pages call it when they open): the last
    // device's login goes, so it is never sent with another device.
    void startFlow();

    // addType 1 manual entry, any other value the scanner's table.
    void getDeviceInfoProtocolAddType(int addType, Back back);
    void deviceAddRequestWithFail(Back back);
    // The protocol reply's "data": serial, state, protocol, type and channel count (0 when absent).
    void takeProtocol(const PlistValue& data);
    // The add body as the fields stand.
    NSDictionary addBody() const;
    // The query's result for a reply (nothing: no result at all) and the message it shows (empty: none).
    struct Decision {
        bool hasResult = true;
        int result = SADeviceAddStop;
        std::string message;
        bool messageFirst = false;
    };
    static Decision decide(int addType, int64_t code, const std::string& protocol, const std::string& state);
    // The add reply's message for a code other than 1000 (empty: none).
    static std::string addMessage(int64_t code, const std::string& msg);

    void startPlayAudio();
    const SAAudioPlayer::Ptr& player() const { return _player; }

private:
    std::string _deviceUser = "admin";
    std::string _devicePassword;
    bool _userSet = false;
    bool _passwordSet = false;
    SAAudioPlayer::Ptr _player;
};
