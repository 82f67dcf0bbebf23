/*
 * Reads a visible network's signal value and keeps wifiListArray free of the current network, both
 * while a list reply is taken in and afterwards on request.
 */
#include "settings/wifi/SAWIFIConfigViewModel.h"

#include <algorithm>
#include <unordered_set>

int64_t SAWIFIConfigViewModel::entryQuality(const PlistValue& entry) {
    if (!entry.isDictionary()) return 0;
    const PlistValue& quality = entry["quality"];
    return quality.isNumber() || quality.isString() ? quality.longLongValue() : 0;
}

void SAWIFIConfigViewModel::takeWifiList(const PlistValue& apList) {
    if (!apList.isArray()) return;
    // The set lives for one call, so names appended by an earlier call are not compared; a caller
    // that reloads the list has to empty wifiListArray first.
    std::unordered_set<std::string> seen;
    for (const auto& entry : apList.arrayValue()) {
        if (!entry.isDictionary()) continue;
        const PlistValue& named = entry["name"];
        if (!named.isString()) continue;
        const std::string& text = named.stringValue();
        if (text == wifiName || !seen.insert(text).second) continue;
        wifiListArray.push_back(entry);
    }
}

void SAWIFIConfigViewModel::dropCurrentFromList() {
    auto same = std::find_if(wifiListArray.begin(), wifiListArray.end(), [&](const PlistValue& entry) {
        return entry.isDictionary() && entry["name"].isString() && entry["name"].stringValue() == wifiName;
    });
    if (same != wifiListArray.end()) wifiListArray.erase(same);
}
