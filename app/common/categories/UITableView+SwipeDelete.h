#pragma once
// Restyling the buttons a swiped row shows: the platform's views are found by class name
// (UITableViewCellSwipeContainerView, UISwipeActionPullView, UISwipeActionStandardButton; on the cell,
// UITableViewCellDeleteConfirmationView), so where a class is missing nothing is found and nothing
// changes. A restyled button keeps its x and width and takes y and height from the rectangle, gets the
// system font of 13 and, unless its title is the localized "delete", a black normal title; its
// container is tagged 10086 (styled) and gets a clear background. Main thread only.

#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"

namespace UITableViewSwipeDelete {

inline constexpr NSInteger kStyledTag = 10086;

// Systems 11 and later: the table's direct subviews in order (the children of a swipe container in its
// place) are offered to setDeleteBtn until one answers YES.
void adjustEditViewFrame(const UITableView::Ptr& tableView, CGRect frame);
// NO for a view tagged 10086; a pull view has its standard buttons restyled and answers YES (also with
// none); NO for any other view.
bool setDeleteBtn(const UIView::Ptr& view, CGRect frame);
// Every pull view below the view (cells and controls skipped, a pull view not searched further) takes
// y and height from the rectangle.
void findPullViewInView(const UIView::Ptr& view, CGRect frame);

}  // namespace UITableViewSwipeDelete

namespace UITableViewCellSwipeDelete {

// The buttons directly inside each delete confirmation view among the cell's direct subviews.
void adjustEditViewFrame(const UITableViewCell::Ptr& cell, CGRect frame);

}  // namespace UITableViewCellSwipeDelete
