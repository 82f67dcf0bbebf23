/*
 * Appends the style of each tap to one process-wide list under a mutex; readers get a copy made
 * under the same lock, so later taps leave it unchanged.
 */
#include "UIKit/UIImpactFeedbackGenerator.h"

#include <mutex>

namespace {

std::mutex recordMutex;
std::vector<UIImpactFeedbackStyle> record;

}  // namespace

void UIImpactFeedbackGenerator::impactOccurred() {
    std::lock_guard lock(recordMutex);
    record.push_back(_style);
}

std::vector<UIImpactFeedbackStyle> UIImpactFeedbackGenerator::impactRecord() {
    std::lock_guard lock(recordMutex);
    return record;
}

void UIImpactFeedbackGenerator::clearImpactRecord() {
    std::lock_guard lock(recordMutex);
    record.clear();
}
