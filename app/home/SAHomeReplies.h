#pragma once
// How the home pages read the device service's replies: what a refusal says, and which share record
// belongs to a device.

#include <memory>
#include <string>

#include "Foundation/PlistValue.h"
#include "network/SABaseModel.h"

namespace SAHomeReplies {

// The text that the reply's code stands for, else the reply's own message.
std::string refusalText(const SABaseModel& reply);
// The reply when the service accepted it (1000); otherwise its refusal (or, for a reply that does not
// read, "network_error_again") shown as an error HUD, and nil.
std::shared_ptr<SABaseModel> acceptedReply(const PlistValue& reply);
// The record of the device `serial` among the share records of an accepted reply's data; a reply that
// names no device is taken for that device only when it holds a single record. Empty when none fits.
NSDictionary shareRecordOf(const SABaseModel& reply, const std::string& serial);
// The record's "shareNumber" as text; empty when absent or not a text or number.
std::string shareNumberOf(const NSDictionary& record);

}  // namespace SAHomeReplies
