/*
 * Keeps three optional callbacks on a view controller, each under its own key among the
 * controller's associated values. The public getters and setters differ only in the key they hand
 * to read and write.
 */
#include "common/categories/UIViewController+GestureBlocks.h"

#include <string>

namespace GestureBlocks {

namespace {

// The three keys must stay distinct, or one block would replace another.
const std::string kBeganKey = "GestureBlocks.began";
const std::string kChangedKey = "GestureBlocks.changed";
const std::string kEndedKey = "GestureBlocks.ended";

// Returns a copy, or an empty function for a nil controller or an unset key. Test the result
// before calling it: calling an empty std::function throws.
GestureBlock read(const UIViewController::Ptr& controller, const std::string& key) {
    const GestureBlock* block = controller ? controller->associatedValueAs<GestureBlock>(key) : nullptr;
    return block ? *block : GestureBlock{};
}

void write(const UIViewController::Ptr& controller, const std::string& key, GestureBlock block) {
    if (!controller) return;
    // An empty block is replaced by an empty std::any, so the key no longer holds a GestureBlock.
    if (block) controller->setAssociatedValue(key, std::move(block));
    else controller->setAssociatedValue(key, std::any{});
}

}  // namespace

GestureBlock gestureBeganBlock(const UIViewController::Ptr& c) { return read(c, kBeganKey); }
void setGestureBeganBlock(const UIViewController::Ptr& c, GestureBlock block) { write(c, kBeganKey, std::move(block)); }
GestureBlock gestureChangedBlock(const UIViewController::Ptr& c) { return read(c, kChangedKey); }
void setGestureChangedBlock(const UIViewController::Ptr& c, GestureBlock block) { write(c, kChangedKey, std::move(block)); }
GestureBlock gestureEndedBlock(const UIViewController::Ptr& c) { return read(c, kEndedKey); }
void setGestureEndedBlock(const UIViewController::Ptr& c, GestureBlock block) { write(c, kEndedKey, std::move(block)); }

}  // namespace GestureBlocks
