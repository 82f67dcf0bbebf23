/*
 * Shows a list of activities and reports one outcome, however the sheet is left. The rows and the
 * Cancel button call the same methods as the tests do, and each way out ends in finish. A system
 * type finishes at once, while an application activity runs first and comes back through its own
 * _finished callback. The controller's _finished is a different thing: a flag that makes the first
 * outcome the only one.
 */
#include "UIKit/UIActivityViewController.h"

#include <algorithm>

#include "UIKit/UIBarButtonItemView.h"
#include "UIKit/UIScreen.h"

namespace {
const std::vector<UIActivityType>& systemActivities() {
    static const std::vector<UIActivityType> types = {UIActivityTypeAirDrop, UIActivityTypeMessage, UIActivityTypeMail,
                                                      UIActivityTypeCopyToPasteboard, UIActivityTypeSaveToCameraRoll,
                                                      UIActivityTypePrint};
    return types;
}
}  // namespace

void UIActivity::activityDidFinish(bool completed) {
    // The callback moves into a local before it runs, so it does not depend on the activity
    // outliving the call. Without a callback this does nothing.
    if (auto finished = std::move(_finished)) finished(completed);
}

void UIActivityViewController::initWithActivityItems(std::vector<std::any> items,
                                                     std::vector<UIActivity::Ptr> applicationActivities) {
    init();
    _items = std::move(items);
    _applicationActivities = std::move(applicationActivities);
    setModalPresentationStyle(UIModalPresentationOverFullScreen);
}

std::vector<UIActivityType> UIActivityViewController::offeredActivityTypes() const {
    std::vector<UIActivityType> result;
    for (auto& type : systemActivities())
        if (std::find(_excluded.begin(), _excluded.end(), type) == _excluded.end()) result.push_back(type);
    // Exclusions apply to the system's types only; an application activity is left out just by its
    // own refusal.
    for (auto& activity : _applicationActivities)
        if (activity->canPerformWithActivityItems(_items)) result.push_back(activity->activityType());
    return result;
}

bool UIActivityViewController::chooseActivityForTesting(const UIActivityType& type) {
    auto offered = offeredActivityTypes();
    if (_finished || std::find(offered.begin(), offered.end(), type) == offered.end()) return false;
    for (auto& activity : _applicationActivities)
        if (activity->activityType() == type) {
            auto weak = NSWeak(this);
            // The callback holds the controller weakly, since the controller owns the activity and
            // a strong reference would close a cycle. It must be set before performActivity, whose
            // default implementation finishes immediately.
            activity->_finished = [weak, type](bool completed) {
                if (auto me = weak.lock()) me->finish(type, completed);
            };
            activity->prepareWithActivityItems(_items);
            activity->performActivity();
            return true;
        }
    finish(type, true);
    return true;
}

void UIActivityViewController::cancelForTesting() { finish({}, false); }

void UIActivityViewController::finish(const UIActivityType& type, bool completed) {
    if (_finished) return;
    // Set before the dismissal starts, so a second tap or a late activityDidFinish cannot report
    // twice.
    _finished = true;
    auto keep = self<UIActivityViewController>();
    auto report = [keep, type, completed] {
        if (keep->_completion) keep->_completion(type, completed, {}, nullptr);
    };
    // A controller that was not presented has no dismissal to wait for, so it reports directly.
    if (presentingViewController()) dismissViewControllerAnimated(true, report);
    else report();
}

void UIActivityViewController::loadView() {
    auto view = UIView::viewWithFrame(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    CGRect b = view->bounds();
    auto types = offeredActivityTypes();
    // The extra row is Cancel: six system types and no others give 7 * 44 = 308.
    CGFloat rowHeight = 44, height = rowHeight * CGFloat(types.size() + 1);
    auto sheet = UIView::viewWithFrame(CGRectMake(0, b.size.height - height, b.size.width, height));
    sheet->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    sheet->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    auto weak = NSWeak(this);
    CGFloat y = 0;
    for (auto& type : types) {
        auto row = NSAlloc<UIBarButtonItemView>();
        row->initWithFrame(CGRectMake(16, y, b.size.width - 32, rowHeight));
        // "com.apple.UIKit.activity.Mail" gives "Mail". Without a dot, rfind returns npos, adding
        // 1 wraps to 0 and the whole type is kept.
        std::string title = type.substr(type.rfind('.') + 1);
        for (auto& activity : _applicationActivities)
            if (activity->activityType() == type) title = activity->activityTitle();
        row->setTitle(title);
        row->setTapHandler([weak, type] {
            if (auto me = weak.lock()) me->chooseActivityForTesting(type);
        });
        sheet->addSubview(row);
        y += rowHeight;
    }
    auto cancel = NSAlloc<UIBarButtonItemView>();
    cancel->initWithFrame(CGRectMake(16, y, b.size.width - 32, rowHeight));
    cancel->setTitle("Cancel");
    cancel->setTapHandler([weak] {
        if (auto me = weak.lock()) me->cancelForTesting();
    });
    sheet->addSubview(cancel);
    view->addSubview(sheet);
    setView(view);
}
