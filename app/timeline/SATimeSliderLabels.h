#pragma once
// The hour and minute labels of a ruler, each laid out once and kept: a ruler draws the same few hundred
// texts ("00:00" to "24:00") in the same attributes at every redraw, so only their places change.

#include <string>
#include <unordered_map>

#include "UIKit/NSAttributedString.h"
#include "UIKit/NSTextLayout.h"

class SATimeSliderLabels {
public:
    explicit SATimeSliderLabels(NSAttributes attributes) : _attributes(std::move(attributes)) {}
    // The label laid out as string drawing lays it out (its size is sizeWithAttributes'), built on first use.
    const NSTextLayout& layout(const std::string& text) {
        auto found = _layouts.find(text);
        if (found == _layouts.end())
            found = _layouts.emplace(text, NSTextLayout(NSAttributedString(text, _attributes), NSTextLayout::Container())).first;
        return found->second;
    }

private:
    NSAttributes _attributes;
    std::unordered_map<std::string, NSTextLayout> _layouts;
};
