#pragma once
// The application's configuration: service addresses, identifiers, the trusted CA file and the default of
// the request-log switch. Read from one JSON file: the file that NIMBRAVA_SETTINGS names, else
// settings.json in the application's home when there is one, else the bundle's Settings.json (which
// points at the local cloud service). A relative caFile is resolved against the application's home.
// None of it is written into code, logged or shown.

#include <optional>
#include <string>

#include "Foundation/NSError.h"
#include "network/SAOutsideSDKSettings.h"

class SAAppSettings {
public:
    std::string accountBaseURL;  // "accountBaseURL": the account service
    std::string deviceBaseURL;   // "deviceBaseURL": the device service
    std::string webBaseURL;      // "webBaseURL": the maker's web host
    std::string cloudPageURL;    // "cloudPageURL": the cloud-storage web application, https on the web host
    std::string realm;           // "realm": 24 decimal digits
    std::string tenantId;        // "tenantId": 8 hexadecimal characters
    std::string clientId;        // "clientId": 24 decimal digits
    std::string caFile;          // "caFile": PEM of the trusted certificate authorities; empty: the system's
    std::string probeHost;       // "probeHost": host[:port] the reachability probe checks
    std::string deviceStreamHost;  // "deviceStreamHost": where the player SDK reaches the devices' streams
    int deviceStreamPort = 0;      // "deviceStreamPort": 1 to 65535; 0 when not set
    std::string relayURL;          // "relayURL": the https address of the device command relay
    // "speedTestFileURL": the Wi-Fi check's own test file, on the device service, when the service names none
    std::string speedTestFileURL;
    std::string pushBaseURL;       // "pushBaseURL": the push service the notifications come from; empty: none
    std::string playerAuthHost;    // "playerAuthHost": the player SDK's authentication host (port 7999)
    std::string playerAccessKey;   // "playerAccessKey": its access key, 32 letters and digits (secret)
    std::string playerSecretKey;   // "playerSecretKey": its secret key, 32 letters and digits (secret)
    // "wifiCodeKey": the key that obscures the Wi-Fi password in the provisioning QR code, 64 letters and digits,
    // the cameras' own (the local cloud's simulated cameras read it from this file). Never shown or logged.
    std::string wifiCodeKey;
    // The logins the credentials page of device adding offers first: "recorderDefaultUser" and
    // "recorderDefaultPassword" (three digits) for a first-generation recorder, "deviceDefaultUser" for others.
    std::string deviceDefaultUser;
    std::string recorderDefaultUser;
    std::string recorderDefaultPassword;
    bool requestLog = false;     // "requestLog": the request log's switch when user defaults hold none
    SAOutsideSDKSettings outsideSDK;  // "outsideSDK": the outside SDKs' identifiers, keys and secrets

    // Loaded on first use; the CA file becomes the process's trusted one.
    static const SAAppSettings& shared();
    // Replaces the shared settings (tests, and the program's options).
    static void setShared(SAAppSettings settings);
    // Reads the shared settings anew from the file in force now. A file that cannot be used is logged (its
    // path and the member at fault, never a value) and leaves every setting empty, so nothing is sent.
    static const SAAppSettings& reload();
    // Nothing, with *error set, when the file cannot be read or a member has the wrong type.
    static std::optional<SAAppSettings> loadFromFile(const std::string& path, NSError* error);
};
