#pragma once
// A first-generation device's answer on the data channel: the dictionary the player SDK gave, the items of
// its "msg" text, and the kind of answer (`chatType`, 0 when not recognised).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class SAOneRecevieData : public NSObject {
public:
    using Ptr = std::shared_ptr<SAOneRecevieData>;
    using Items = std::map<std::string, std::string>;

    // Kinds of answer.
    static constexpr int64_t kPasswordChanged = 1;
    static constexpr int64_t kSdInfo = 2;
    static constexpr int64_t kSdFormatted = 3;
    static constexpr int64_t kBasicInfo = 1002;
    static constexpr int64_t kMotionSetting = 1016;
    static constexpr int64_t kMotionSensitivity = 1089;

    int64_t chatType() const { return _chatType; }
    void setChatType(int64_t chatType) { _chatType = chatType; }
    const PlistValue& dataDict() const { return _dataDict; }
    void setDataDict(const PlistValue& dataDict) { _dataDict = dataDict; }
    // Nothing when the answer had no "packet_type", or no "msg" text.
    const std::optional<Items>& afterDict() const { return _afterDict; }
    void setAfterDict(std::optional<Items> afterDict) { _afterDict = std::move(afterDict); }

private:
    int64_t _chatType = 0;
    PlistValue _dataDict;
    std::optional<Items> _afterDict;
};
