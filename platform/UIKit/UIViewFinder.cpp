/*
 * Searches a view tree by identifier, by text or with a caller's predicate. The named lookups each
 * build a predicate and pass it to views(), which runs the recursive collect(); lookups for a
 * single view stop at the first match and turn an empty result into nullptr. isVisible() works the
 * other way, climbing from a view through its superviews.
 */
#include "UIKit/UIViewFinder.h"

#include "UIKit/UIWindow.h"

namespace {
// Opacity is judged view by view, not multiplied down the tree: a 0.05 view inside a 0.05 view
// still passes.
bool shows(const UIView& view) { return !view.isHidden() && view.layer()->opacity() >= 0.01f; }

void collect(const UIView::Ptr& view, bool visibleOnly, const std::function<bool(const UIView&)>& accept,
             bool firstOnly, std::vector<UIView::Ptr>& out) {
    if (visibleOnly && !shows(*view)) return;
    if (accept(*view)) {
        out.push_back(view);
        if (firstOnly) return;
    }
    // Iterates over a copy, so a predicate that changes the hierarchy cannot invalidate the loop.
    for (auto& sub : std::vector<UIView::Ptr>(view->subviews())) {
        collect(sub, visibleOnly, accept, firstOnly, out);
        // out is shared by the whole recursion, so a match found deeper ends the loop at each
        // level above it.
        if (firstOnly && !out.empty()) return;
    }
}

bool hasText(const UIView& view, const std::string& text) {
    // An empty label never matches, so searching for "" depends on textForFinding() alone.
    return view.textForFinding() == text || (!view.accessibilityLabel().empty() && view.accessibilityLabel() == text);
}
}  // namespace

std::vector<UIView::Ptr> UIViewFinder::views(const UIView::Ptr& root, bool visibleOnly,
                                             const std::function<bool(const UIView&)>& accept, bool firstOnly) {
    std::vector<UIView::Ptr> out;
    if (root) collect(root, visibleOnly, accept, firstOnly, out);
    return out;
}

UIView::Ptr UIViewFinder::viewWithAccessibilityIdentifier(const UIView::Ptr& root, const std::string& identifier,
                                                          bool visibleOnly) {
    auto found = views(root, visibleOnly, [&](const UIView& v) { return v.accessibilityIdentifier() == identifier; }, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<UIView::Ptr> UIViewFinder::viewsWithAccessibilityIdentifier(const UIView::Ptr& root,
                                                                        const std::string& identifier, bool visibleOnly) {
    return views(root, visibleOnly, [&](const UIView& v) { return v.accessibilityIdentifier() == identifier; });
}

UIView::Ptr UIViewFinder::viewWithText(const UIView::Ptr& root, const std::string& text, bool visibleOnly) {
    auto found = views(root, visibleOnly, [&](const UIView& v) { return hasText(v, text); }, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<UIView::Ptr> UIViewFinder::viewsWithText(const UIView::Ptr& root, const std::string& text, bool visibleOnly) {
    return views(root, visibleOnly, [&](const UIView& v) { return hasText(v, text); });
}

std::vector<UIView::Ptr> UIViewFinder::viewsContainingText(const UIView::Ptr& root, const std::string& part,
                                                           bool visibleOnly) {
    return views(root, visibleOnly, [&](const UIView& v) {
        auto text = v.textForFinding();
        // find("") succeeds at position 0, so an empty part matches every view with some text or
        // label.
        return (!text.empty() && text.find(part) != std::string::npos) ||
               (!v.accessibilityLabel().empty() && v.accessibilityLabel().find(part) != std::string::npos);
    });
}

bool UIViewFinder::isVisible(const UIView::Ptr& view) {
    if (!view) return false;
    auto window = view->window();
    if (!window) return false;
    for (auto v = view; v; v = v->superview())
        if (!shows(*v)) return false;
    // The nullptr target stands for window coordinates, the space the window's bounds are compared
    // in.
    CGRect inWindow = view->convertRectToView(view->bounds(), nullptr);
    return CGRectIntersectsRect(inWindow, window->bounds());
}
