#pragma once
// How the second-generation setting pages read a relayed reply: its "data" is the device's answer as JSON text,
// {"method", "error": {"errorcode", "message"}, "result"}; an answer without "error" counts as the device's 0.

#include <cstdint>
#include <functional>
#include <optional>

#include "Foundation/PlistValue.h"
#include "home/SADeviceBaseModel.h"

namespace SASecondReply {

// The device's answer, null when the reply carries none (or none that reads as an object).
PlistValue answer(const PlistValue& reply);
// The answer's error code: 0 without "error"; a code that is no number reads as -1.
int64_t errorcode(const PlistValue& answer);
// The reply holds an answer with error code 0.
bool isSuccess(const PlistValue& reply);
// A copy of the answer's "result" when it succeeded; an empty dictionary otherwise.
NSDictionary result(const PlistValue& reply);
// The strict reading of pages that must not take a reply for a yes on a guess: the answer's "result" (empty
// when absent) only when the answer reads and carries "error" → "errorcode" 0; nothing otherwise.
std::optional<NSDictionary> strictResult(const PlistValue& reply);
// A flag of a result: false when missing or not a flag-like value.
bool flag(const NSDictionary& result, const char* key);
// One command {"method", "param"} for the model: the blocks get the device's answer (null without one) or the
// transport's failure, on the main queue.
void send(const SADeviceBaseModel::Ptr& model, const std::string& method, const NSDictionary& param,
          std::function<void(const PlistValue& reply)> answered, std::function<void()> failed);
// The same for a whole command (one with members beside "method" and "param").
void sendCommand(const SADeviceBaseModel::Ptr& model, const NSDictionary& command,
                 std::function<void(const PlistValue& reply)> answered, std::function<void()> failed);

}  // namespace SASecondReply
