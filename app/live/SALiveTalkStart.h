#pragma once
// The steps every hold-to-talk press of the live page takes before the player SDK's startTalk: the talk
// stream's connect information from the service, read into the SDK's connect text, and the device's chat mode.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class SAChannelModel;

namespace SALiveTalkStart {

// While a press holds: the device must not turn the page under the finger.
void stopOrientationNotifications();
void startOrientationNotifications();

// Asks for the channel's talk stream. reply: a usable answer (on the caller's thread as the client
// delivers it); stopped: the error HUD is already shown (a refused channel, a failed request).
void requestConnectInfo(const std::shared_ptr<SAChannelModel>& channel, std::function<void(const PlistValue&)> reply,
                        std::function<void()> stopped);

// The reply's first "data" entry as the SDK's connect text (as the windows' connect text is written); none
// when the reply holds no entry.
std::optional<std::string> connectText(const PlistValue& reply);

// "ONE_WAY" or "TWO_WAY" to the device; its answer is not waited for.
void sendChatMode(const std::shared_ptr<SAChannelModel>& channel, bool oneWay);

}  // namespace SALiveTalkStart
