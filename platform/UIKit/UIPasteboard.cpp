/*
 * Keeps one list of texts for the whole process, made on first use; reading takes the front entry,
 * and a write replaces the list and raises the count, even when it empties it.
 */
#include "UIKit/UIPasteboard.h"

UIPasteboard::Ptr UIPasteboard::generalPasteboard() {
    static const auto pasteboard = NSNew<UIPasteboard>();
    return pasteboard;
}

std::optional<std::string> UIPasteboard::string() const {
    if (_strings.empty()) return std::nullopt;
    return _strings.front();
}

void UIPasteboard::setString(const std::optional<std::string>& text) {
    _strings.clear();
    if (text) _strings.push_back(*text);
    ++_changeCount;
}

void UIPasteboard::setStrings(std::vector<std::string> strings) {
    _strings = std::move(strings);
    ++_changeCount;
}
