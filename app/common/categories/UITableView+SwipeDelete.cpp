/*
 * Restyles the buttons that a swiped table row reveals. The table path goes from
 * adjustEditViewFrame through setDeleteBtn to restyleButtonsIn and restyle, and the cell path
 * enters at restyleButtonsIn directly. The tag that restyle leaves on a container is the only
 * state, and the table path reads it to pass over finished containers. findPullViewInView stands
 * apart: it moves the pull view itself and neither reads nor sets the tag.
 */
#include "common/categories/UITableView+SwipeDelete.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"

namespace {

bool isClass(const UIView::Ptr& view, const char* name) { return view && view->className() == name; }

void restyle(const UIButton::Ptr& button, const UIView::Ptr& container, CGRect frame) {
    CGRect f = button->frame();
    f.origin.y = frame.origin.y;
    f.size.height = frame.size.height;
    button->setFrame(f);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    // A "delete" title keeps its present colour; the comparison uses the localized text, so it
    // follows the current language.
    if (button->titleLabel()->text() != NSLocalizedString("delete", ""))
        button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    // Set per restyled button, so a container in which no button matched stays untagged and is
    // tried again on the next call.
    container->setTag(UITableViewSwipeDelete::kStyledTag);
    container->setBackgroundColor(UIColor::clearColor());
}

void restyleButtonsIn(const UIView::Ptr& container, const char* buttonClass, CGRect frame) {
    // Loops over a copy of the list, so a change to the subviews during the loop cannot invalidate
    // the iterators.
    for (const auto& subview : std::vector(container->subviews())) {
        auto button = std::dynamic_pointer_cast<UIButton>(subview);
        if (button && (!buttonClass || isClass(subview, buttonClass))) restyle(button, container, frame);
    }
}

}  // namespace

namespace UITableViewSwipeDelete {

void adjustEditViewFrame(const UITableView::Ptr& tableView, CGRect frame) {
    if (!tableView || !NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0})) return;
    for (const auto& subview : std::vector(tableView->subviews())) {
        if (isClass(subview, "UITableViewCellSwipeContainerView")) {
            for (const auto& child : std::vector(subview->subviews()))
                if (setDeleteBtn(child, frame)) return;
        } else if (setDeleteBtn(subview, frame)) {
            return;
        }
    }
}

bool setDeleteBtn(const UIView::Ptr& view, CGRect frame) {
    // A styled container answers false, so the caller's search goes on to the next candidate
    // instead of stopping here.
    if (!view || view->tag() == kStyledTag) return false;
    if (!isClass(view, "UISwipeActionPullView")) return false;
    restyleButtonsIn(view, "UISwipeActionStandardButton", frame);
    return true;
}

void findPullViewInView(const UIView::Ptr& view, CGRect frame) {
    if (!view) return;
    for (const auto& subview : std::vector(view->subviews())) {
        if (isClass(subview, "UISwipeActionPullView")) {
            CGRect f = subview->frame();
            f.origin.y = frame.origin.y;
            f.size.height = frame.size.height;
            subview->setFrame(f);
        } else if (!subview->isKindOfClass<UITableViewCell>() && !subview->isKindOfClass<UIControl>()) {
            findPullViewInView(subview, frame);
        }
    }
}

}  // namespace UITableViewSwipeDelete

namespace UITableViewCellSwipeDelete {

void adjustEditViewFrame(const UITableViewCell::Ptr& cell, CGRect frame) {
    if (!cell) return;
    for (const auto& subview : std::vector(cell->subviews()))
        if (isClass(subview, "UITableViewCellDeleteConfirmationView")) restyleButtonsIn(subview, nullptr, frame);
}

}  // namespace UITableViewCellSwipeDelete
