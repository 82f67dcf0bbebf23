#pragma once
// How the pan-tilt editor pages send one device command: the body {"deviceSn", "channelId", "param"} of the
// channel, built and sent from a global queue, the reply re-posted to the main queue. A channel the command
// table does not route is answered on the main queue by the failure block (nothing is sent).

#include <functional>
#include <memory>

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class SAChannelModel;

namespace SAPTZPageCommand {

using Sender = void (*)(const NSDictionary& parame, const std::shared_ptr<SAChannelModel>& withModel,
                        SARequestSuccess success, SARequestFail fail);
using Replied = std::function<void(const PlistValue& reply)>;
using Failed = std::function<void()>;

// The body for the channel; "param" gets the channel's "channelid" in front of the members given.
NSDictionary body(const SAChannelModel& channel, NSDictionary param);
void send(Sender sender, const std::shared_ptr<SAChannelModel>& channel, NSDictionary param, Replied replied,
          Failed failed);

}  // namespace SAPTZPageCommand
