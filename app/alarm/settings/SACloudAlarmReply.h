#pragma once
// How the cloud-protocol alarm pages read a relayed command's reply: through the relay's own mapping
// (changeBaseModel), accepted only with 1000; any other answer shows its code's text (the message tools'
// words, else the reply's own message) and hands back the code, 0 for a reply that does not read.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/PlistValue.h"
#include "network/SABaseModel.h"

namespace SACloudAlarmReply {

constexpr int64_t accepted = 1000;
constexpr int64_t offline = 3004;

struct Outcome {
    std::shared_ptr<SABaseModel> model;  // set only when the device took the command
    int64_t code = 0;
    std::string text;  // a refusal's words
};

// The outcome of the reply; a refusal's text is shown as an error HUD.
Outcome read(const PlistValue& reply);
// The same without showing anything, for a page that answers several replies at once.
Outcome examine(const PlistValue& reply);

}  // namespace SACloudAlarmReply
