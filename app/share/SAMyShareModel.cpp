/*
 * Builds the share model from reply JSON: fromKeyValues maps a device item through the MJExtension
 * mapper, and channelModel starts from that result and writes the channel's own members over it.
 * Both give up with nullptr on input that is not a dictionary, so callers test the pointer before
 * use.
 */
#include "share/SAMyShareModel.h"

namespace {

// An integer member of a channel object; absent or unreadable reads 0.
int32_t channelMemberInteger(const PlistValue& channel, const char* key) {
    long long value = 0;
    if (!MJExtensionDetail::readInteger(channel[key], value)) return 0;
    return static_cast<int32_t>(value);
}

std::string channelMemberText(const PlistValue& channel, const char* key) {
    std::string value;
    MJExtensionDetail::readText(channel[key], value);
    return value;
}

}  // namespace

SAMyShareModel::Ptr SAMyShareModel::fromKeyValues(const PlistValue& item) {
    const PlistValue object = MJExtensionDetail::keyValuesFromJSON(item);
    if (!object.isDictionary()) return nullptr;
    return mj_objectWithKeyValues<SAMyShareModel>(object);
}

SAMyShareModel::Ptr SAMyShareModel::channelModel(const PlistValue& deviceItem, const PlistValue& channel) {
    if (!channel.isDictionary()) return nullptr;
    auto model = fromKeyValues(deviceItem);
    if (!model) return nullptr;
    // These four are assigned even when the channel lacks them, so the device's values never show
    // through: a device with shareCount 5 and a channel without one gives 0.
    model->channelId = channelMemberInteger(channel, "channelId");
    model->channelName = channelMemberText(channel, "channelName");
    model->channelType = channelMemberText(channel, "channelType");
    model->shareCount = channelMemberInteger(channel, "shareCount");
    return model;
}
