#pragma once
// What the cloud-storage pages share of the screen and of the service: design units (750 across the main
// screen's shorter side), fonts on the 375-point canvas of that side, and a channel as the service counts it.

#include <algorithm>
#include <charconv>
#include <string>

#include "Foundation/PlistValue.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"

inline CGFloat cloudDesignUnit(CGFloat value) { return lvDesignUnit(value); }

// The system font of size x (the shorter screen side) / 375.
inline UIFont::Ptr cloudScaledFont(CGFloat size, UIFontWeight weight = UIFontWeightRegular) {
    return UIFont::systemFontOfSize(size * std::min(lvScreenWidth(), lvScreenHeight()) / 375, weight);
}

// A whole decimal text goes as that number, so the status, list and switch requests name one channel; any other
// text goes as it is, and the service refuses it rather than reading channel 0.
inline PlistValue cloudChannelNumber(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc() || stop != end) return PlistValue(text);
    return PlistValue(value);
}
