#pragma once
// How the date, time and zone pages weigh a relayed reply: a set counts as done only when the device's answer holds
// "error" as an object with error code 0 (an answer without "error" confirms nothing); a reply without "data"
// carries no answer at all.

#include "Foundation/PlistValue.h"
#include "settings/second/SASecondReply.h"

namespace QZCSecondTimingReply {

inline bool hasData(const PlistValue& reply) {
    return reply.isDictionary() && reply.contains("data") && !reply["data"].isNull();
}

inline bool setSucceeded(const PlistValue& reply) {
    const PlistValue answer = SASecondReply::answer(reply);
    return answer.isDictionary() && answer["error"].isDictionary() && SASecondReply::errorcode(answer) == 0;
}

}  // namespace QZCSecondTimingReply
