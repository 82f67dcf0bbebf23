#pragma once
// Finding views for tests: under a root (the root included), depth first in subview order. With
// visibleOnly, hidden and transparent subtrees (hidden, alpha below 0.01) are skipped.
// Text matches a view's textForFinding (labels' texts, buttons' titles) or its accessibility label.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "UIKit/UIView.h"

class UIViewFinder {
public:
    static UIView::Ptr viewWithAccessibilityIdentifier(const UIView::Ptr& root, const std::string& identifier,
                                                       bool visibleOnly = false);
    static std::vector<UIView::Ptr> viewsWithAccessibilityIdentifier(const UIView::Ptr& root,
                                                                     const std::string& identifier,
                                                                     bool visibleOnly = false);
    static UIView::Ptr viewWithText(const UIView::Ptr& root, const std::string& text, bool visibleOnly = false);
    static std::vector<UIView::Ptr> viewsWithText(const UIView::Ptr& root, const std::string& text,
                                                  bool visibleOnly = false);
    // Views whose text contains the given part.
    static std::vector<UIView::Ptr> viewsContainingText(const UIView::Ptr& root, const std::string& part,
                                                        bool visibleOnly = false);

    // Views of the class or a subclass.
    template <class T> static std::shared_ptr<T> viewOfClass(const UIView::Ptr& root, bool visibleOnly = false) {
        auto found = views(root, visibleOnly, isA<T>, true);
        return found.empty() ? nullptr : std::static_pointer_cast<T>(found.front());
    }
    template <class T> static std::vector<std::shared_ptr<T>> viewsOfClass(const UIView::Ptr& root, bool visibleOnly = false) {
        std::vector<std::shared_ptr<T>> result;
        for (auto& v : views(root, visibleOnly, isA<T>))
            result.push_back(std::static_pointer_cast<T>(v));
        return result;
    }

    // Every view under the root that the predicate accepts (first only: stop at the first).
    static std::vector<UIView::Ptr> views(const UIView::Ptr& root, bool visibleOnly,
                                          const std::function<bool(const UIView&)>& accept, bool firstOnly = false);

    template <class T> static bool isA(const UIView& view) {
        if constexpr (std::is_base_of_v<T, UIView>) return true;
        else return dynamic_cast<const T*>(&view) != nullptr;
    }

    // In a window, and neither it nor an ancestor hidden or transparent, and reaching into the window's bounds.
    static bool isVisible(const UIView::Ptr& view);
};
