/*
 * Wraps a channel and its parameters into a request body and runs the given sender off the main
 * thread, bringing either outcome back to the main queue.
 */
#include "ptz/SAPTZPageCommand.h"

#include "Foundation/NSDispatch.h"
#include "home/SAChannelModel.h"

namespace SAPTZPageCommand {

NSDictionary body(const SAChannelModel& channel, NSDictionary param) {
    // `param` is a copy, so the caller's dictionary stays as it was; a "channelid" already in it
    // is overwritten.
    param["channelid"] = PlistValue(static_cast<long long>(channel.remoteChannel()));
    return {{"deviceSn", PlistValue(channel.deviceSn)},
            {"channelId", PlistValue(static_cast<long long>(channel.remoteChannel()))},
            {"param", PlistValue(std::move(param))}};
}

void send(Sender sender, const std::shared_ptr<SAChannelModel>& channel, NSDictionary param, Replied replied,
          Failed failed) {
    if (!channel) {
        // Posted, not called directly, so a caller on the main thread gets the failure after
        // send() has returned.
        dispatch_async(dispatch_get_main_queue(), [failed] { if (failed) failed(); });
        return;
    }
    // The channel is held by pointer and read on the global queue, so a change made to it right
    // after send() can still reach the body. `mutable` lets the lambda move `param` out.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [sender, channel, param = std::move(param), replied, failed]() mutable {
        sender(body(*channel, std::move(param)), channel,
               [replied](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                   dispatch_async(dispatch_get_main_queue(), [replied, reply] { if (replied) replied(reply); });
               },
               [failed](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
                   dispatch_async(dispatch_get_main_queue(), [failed] { if (failed) failed(); });
               });
    });
}

}  // namespace SAPTZPageCommand
