// Dragging a live window: a long press lifts it; over a split it moves to the grid place under the finger
// (the windows in between shift by one), and released on the delete header at the top it is closed and
// removed. Main thread only.
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIImage.h"
#include "live/SAAllConnectViewController.h"

// ---- The delete header ----

SADeleteHeadView::Ptr SADeleteHeadView::headWithWidth(CGFloat width, CGFloat shortSide, const UIView::Ptr& container) {
    // Sizes are written against a 750-unit short side, so they scale with the screen: with
    // shortSide 375 the head is 44 high, and the icon is 20 by 20 at x 124, y 12, with the label
    // starting 7 further right at 151. The head starts hidden in its not-allowed state. A null
    // container leaves it without a superview.
    auto head = NSAlloc<SADeleteHeadView>();
    head->initWithFrame(CGRectMake(0, 0, width, shortSide * 88 / 750));
    head->_shortSide = shortSide;
    head->setHidden(true);
    const CGFloat S = shortSide;
    head->_deleteImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("video_delete_close"));
    head->_deleteImageView->setFrame(CGRectMake(S * 248 / 750, S * 24 / 750, S * 40 / 750, S * 40 / 750));
    head->addSubview(head->_deleteImageView);
    head->_deleteLabel = UILabel::labelWithFrame(CGRectMake(CGRectGetMaxX(head->_deleteImageView->frame()) + S * 14 / 750, 0,
                                                            width, head->frame().size.height));
    head->_deleteLabel->setFont(lvSystemFont(16));
    head->_deleteLabel->setTextColor(UIColor::whiteColor());
    head->addSubview(head->_deleteLabel);
    head->changeStatus(false);
    if (container) container->addSubview(head);
    return head;
}

// Centres the icon and label again when the pager's width differs from the one the head was built
// with. Positions come from the stored short side: with width and short side both 375, the label
// goes to 160.5 and the icon to 133.5, which keeps the gap of 7. Height and vertical positions
// stay as they were.
void SADeleteHeadView::changeWidth(CGFloat width) {
    const CGFloat S = _shortSide;
    CGRect frame = this->frame();
    frame.size.width = width;
    setFrame(frame);
    CGRect label = _deleteLabel->frame();
    label.origin.x = width / 2 - S * 40 / 750 - S * 14 / 750;
    _deleteLabel->setFrame(label);
    CGRect image = _deleteImageView->frame();
    image.origin.x = label.origin.x - S * 40 / 750 - S * 14 / 750;
    _deleteImageView->setFrame(image);
}

// Colour, icon, text and flag change together, so what the user sees matches what a release does:
// longTapMethod reads this flag to choose between closing the window and putting it back.
void SADeleteHeadView::changeStatus(bool allow) {
    setBackgroundColor(LVColor::lv_colorWithHexString(allow ? "#FF3B30" : "#46B2FF"));
    _deleteImageView->setImage(UIImage::imageNamed(allow ? "video_delete_open" : "video_delete_close"));
    _deleteLabel->setText(NSLocalizedString(allow ? "tvm_release_delete" : "tvm_pull_delete", ""));
    _isAllowDelete = allow;
}

// ---- The drag ----

namespace {

// Any number other than 9 or 16 gives two columns. The grids are square, so the same value serves
// as the row count.
int columnsOf(int windowNumber) { return windowNumber == 9 ? 3 : windowNumber == 16 ? 4 : 2; }

}  // namespace

// One handler serves the whole gesture. The began state records where the drag started, changed
// events move the window, and the end either restores or removes it. A non-zero moveChannel marks
// a drag in progress.
void SAAllConnectViewController::longTapMethod(UIGestureRecognizer& gesture) {
    auto window = std::dynamic_pointer_cast<SAVideoView>(gesture.view());
    if (!window || !_moreVideoView || !videosScrollView || !deleteHeadView) return;
    const bool split = !_moreVideoView->isHidden();
    const UIScrollView::Ptr& container = split ? _moreVideoView : videosScrollView;
    const auto state = gesture.state();

    if (state == UIGestureRecognizerStateBegan) {
        const auto found = std::find(videosArray.begin(), videosArray.end(), window);
        if (found == videosArray.end()) return;
        // Taken in the window's own coordinates: later events compare against it to keep the same
        // spot of the window under the finger.
        startPoint = gesture.locationInView(window);
        container->bringSubviewToFront(window);
        const CGFloat width = container->frame().size.width;
        const int page = split ? moreVideoCurrentPage : selectedChannel;
        deleteHeadView->changeWidth(width);
        CGRect head = deleteHeadView->frame();
        // The head lives in scrolling content, so it is shifted to the visible page: page 3 of a
        // 375-wide pager puts it at x 750.
        head.origin.x = width * CGFloat(page - 1);
        deleteHeadView->setFrame(head);
        deleteHeadView->setHidden(false);
        deleteHeadView->changeStatus(false);
        // Adding it here moves the head out of whichever pager held it before, and bringing it
        // forward afterwards keeps it above the window that was just raised.
        container->addSubview(deleteHeadView);
        container->bringSubviewToFront(deleteHeadView);
        originalRect = window->frame();
        // One-based, so that 0 can mean that no drag is running.
        moveChannel = int(found - videosArray.begin()) + 1;
        moveSelectChannel = selectedChannel >= 1 && size_t(selectedChannel) <= videosArray.size()
                                ? videosArray[size_t(selectedChannel - 1)]->nLocalChannelNumber()
                                : 0;
        // Remembers the selected window itself, because its position may change when windows shift
        // during the drag.
        moveSelectWindow = moveSelectChannel ? videosArray[size_t(selectedChannel - 1)] : nullptr;
        return;
    }
    if (moveChannel == 0) return;  // no drag of this manager's began

    if (state == UIGestureRecognizerStateChanged) {
        // The location is relative to the window, which has already followed earlier events, so
        // the difference from startPoint is just the movement still to apply.
        const CGPoint location = gesture.locationInView(window);
        CGPoint centre = window->center();
        centre.x += location.x - startPoint.x;
        centre.y += location.y - startPoint.y;
        window->setCenter(centre);
        const CGFloat height = window->frame().size.height, width = window->frame().size.width;
        // Finger position in the pager's content: the window's top edge plus the touched offset.
        // It uses the centre already moved above; judgeTouchLocationMovePoint needs these
        // coordinates to compare with window centres.
        const CGFloat y = startPoint.y - height / 2 + centre.y;
        const bool land = NSUserDefaults::standardUserDefaults()->boolForKey("GYLand");
        // On a 375-wide screen the delete zone ends at 44, or at 22 for the 16-window split
        // outside landscape, where rows are much lower.
        const CGFloat limit = split && currentWindowNumber == 16 && !land ? screenWidth * 44 / 750 : screenWidth * 88 / 750;
        deleteHeadView->changeStatus(y <= limit);
        if (split) judgeTouchLocationMovePoint(CGPointMake(startPoint.x - width / 2 + centre.x, y));
        return;
    }
    // A drag the system takes away returns the window like a release outside the header, so none is lost.
    if (state != UIGestureRecognizerStateEnded && state != UIGestureRecognizerStateCancelled) return;
    // Read before changeStatus(false) below, which clears the flag. A cancelled gesture does not
    // delete even when the head was armed.
    const bool remove = state == UIGestureRecognizerStateEnded && deleteHeadView->isAllowDelete();
    deleteHeadView->setHidden(true);
    deleteHeadView->changeStatus(false);
    moveChannel = 0;
    if (!remove) {
        // originalRect is the starting place, or the new slot if judgeTouchLocationMovePoint has
        // moved the window since.
        const CGRect back = originalRect;
        std::weak_ptr<SAVideoView> weakWindow = window;
        UIView::animateWithDuration(0.3, [weakWindow, back] {
            if (auto w = weakWindow.lock()) w->setFrame(back);
        });
        return;
    }

    tell(changeSingleWindowDelgate, [&](auto& d) { d.deleteVideoViewCallBackVideoView(window); });
    QZSPlayerSDK::shareInstanceSDK()->disconnect(window->nLocalChannelNumber());
    // Counted before anything is erased; the selection arithmetic below relies on the old count.
    const int count = int(deviceInfoModelArray.size());
    const int n = currentWindowNumber, p = std::max(1, moreVideoCurrentPage);
    int d = 0;
    if (!split) {
        d = selectedChannel;
        // Deleting the last window selects the one before it, and deleting a sole window gives 0,
        // meaning no selection.
        if (count <= d) selectedChannel = count - 1;
    } else {
        // Uses originalRect because the window's current frame is wherever the finger left it.
        // Cell 3 on page 2 of a four-window split is position 7.
        d = currentPageNumberView(originalRect) + (p - 1) * n;
        if (d == selectedChannel) {
            if (count == 1)
                selectedChannel = 0;
            else if (count % n == 1)
                selectedChannel = d == count ? count - n : (p - 1) * n + 1;
            else
                selectedChannel = (p - 1) * n + 1;
        } else if (d < selectedChannel) {
            // Windows after the removed one move down a place, so the number drops by one to stay
            // on the same window.
            --selectedChannel;
        }
    }
    // Tells setSingleVideoViewSelectChannel to stop on the trailing empty page instead of on the
    // newly selected window.
    if (!split && count > 1 && d == count) isSingleDeleteLast = true;
    // The removed window is the dragged one; its position decides only where the selection goes.
    const auto dragged = std::find(videosArray.begin(), videosArray.end(), window);
    if (dragged == videosArray.end()) return;
    // The index is saved before the erase invalidates the iterator, so that the same position can
    // be dropped from the model list.
    const size_t at = size_t(dragged - videosArray.begin());
    window->removeFromSuperview();
    videosArray.erase(dragged);
    if (at < deviceInfoModelArray.size()) deviceInfoModelArray.erase(deviceInfoModelArray.begin() + long(at));
    if (!split) {
        const int remaining = int(videosArray.size());
        if (remaining >= selectedChannel && remaining != 0 && selectedChannel >= 1)
            videosArray[size_t(selectedChannel - 1)]->setVideoStatus(isSingleDeleteLast ? 2 : 0);
        setSingleVideoViewSelectChannel(selectedChannel);
    } else {
        setMoreVideoViewWithWindowNumber(n, false);
    }
}

void SAAllConnectViewController::judgeTouchLocationMovePoint(CGPoint point) {
    if (!_moreVideoView) return;
    // Works on the visible page alone. A hit needs the finger inside a box around another window's
    // centre, such as 100 either side and 50 up or down with two columns, so crossing a cell's
    // edge does not yet cause a shift.
    const int n = currentWindowNumber, p = std::max(1, moreVideoCurrentPage), c = columnsOf(n);
    const int first = (p - 1) * n, last = std::min(p * n, int(videosArray.size()));
    const CGFloat halfWidth = c == 2 ? 100 : c == 3 ? 75 : 50, halfHeight = c == 2 ? 50 : c == 3 ? 37 : 25;
    int t = 0;
    for (int i = first; i < last; ++i) {
        if (i + 1 == moveChannel) continue;
        const CGPoint centre = videosArray[size_t(i)]->center();
        if (point.x > centre.x - halfWidth && point.x < centre.x + halfWidth && point.y > centre.y - halfHeight &&
            point.y < centre.y + halfHeight) {
            t = i + 1;
            break;
        }
    }
    if (t == 0 || moveChannel < 1 || size_t(moveChannel) > videosArray.size()) return;
    const int m = moveChannel;
    // Later events in this drag must start from the new place, which also stops the window from
    // matching itself.
    moveChannel = t;
    // A move, not an exchange: the windows in between shift by one place.
    const auto moveWithin = [m, t](auto& items) {
        if (size_t(m) > items.size()) return;
        auto item = items[size_t(m - 1)];
        // Erasing first and then inserting at t - 1 works in both directions. From A B C D, moving
        // 1 to 3 gives B C A D, and moving 4 to 2 gives A D B C.
        items.erase(items.begin() + (m - 1));
        items.insert(items.begin() + (t - 1), item);
    };
    // Copied before the move, since index m - 1 holds a different window afterwards.
    const auto draggedWindow = videosArray[size_t(m - 1)];
    moveWithin(videosArray);
    moveWithin(deviceInfoModelArray);
    const CGFloat pw = _moreVideoView->frame().size.width, ph = _moreVideoView->frame().size.height;
    for (int i = first; i < last; ++i) {
        const auto& w = videosArray[size_t(i)];
        // The row is taken modulo c because i counts across pages: with c 3, i 13 gives column 1
        // and row 1 on page 2.
        const CGRect slot = CGRectMake(pw * CGFloat(p - 1) + (pw / c) * CGFloat(i % c), (ph / c) * CGFloat((i / c) % c),
                                       pw / c, ph / c);
        if (w == draggedWindow) {
            originalRect = slot;  // it stays under the finger
        } else {
            std::weak_ptr<SAVideoView> weak = w;
            UIView::animateWithDuration(0.2, [weak, slot] {
                if (auto moved = weak.lock()) moved->setFrame(slot);
            });
        }
        // Two windows may share a player channel: the selection follows the window itself.
        if (w == moveSelectWindow.lock()) {
            selectedChannel = i + 1;
            const int selected = selectedChannel;
            tell(operationVideoDelegate, [&](auto& delegate) { delegate.moveChangeSelectChannel(selected); });
        }
    }
}
