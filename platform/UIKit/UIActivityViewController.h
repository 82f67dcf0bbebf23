#pragma once
// The share sheet. Nothing is shared: the controller keeps its items for tests, shows a sheet with one
// button per activity (found by the activity type's title) and, when a test chooses an activity
// (chooseActivityForTesting) or cancels, dismisses itself and calls completionWithItemsHandler with the
// activity type and whether it completed.
//
// Items are what the application hands over: texts (std::string), URLs, images (shared objects).

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIViewController.h"

using UIActivityType = std::string;
inline const UIActivityType UIActivityTypePostToFacebook = "com.apple.UIKit.activity.PostToFacebook";
inline const UIActivityType UIActivityTypePostToTwitter = "com.apple.UIKit.activity.PostToTwitter";
inline const UIActivityType UIActivityTypePostToWeibo = "com.apple.UIKit.activity.PostToWeibo";
inline const UIActivityType UIActivityTypeMessage = "com.apple.UIKit.activity.Message";
inline const UIActivityType UIActivityTypeMail = "com.apple.UIKit.activity.Mail";
inline const UIActivityType UIActivityTypePrint = "com.apple.UIKit.activity.Print";
inline const UIActivityType UIActivityTypeCopyToPasteboard = "com.apple.UIKit.activity.CopyToPasteboard";
inline const UIActivityType UIActivityTypeAssignToContact = "com.apple.UIKit.activity.AssignToContact";
inline const UIActivityType UIActivityTypeSaveToCameraRoll = "com.apple.UIKit.activity.SaveToCameraRoll";
inline const UIActivityType UIActivityTypeAddToReadingList = "com.apple.UIKit.activity.AddToReadingList";
inline const UIActivityType UIActivityTypeAirDrop = "com.apple.UIKit.activity.AirDrop";
inline const UIActivityType UIActivityTypeOpenInIBooks = "com.apple.UIKit.activity.OpenInIBooks";
inline const UIActivityType UIActivityTypeMarkupAsPDF = "com.apple.UIKit.activity.MarkupAsPDF";

// An activity of the application's own, offered beside the system's.
class UIActivity : public NSObject {
public:
    using Ptr = std::shared_ptr<UIActivity>;
    virtual UIActivityType activityType() const { return className(); }
    virtual std::string activityTitle() const { return className(); }
    virtual bool canPerformWithActivityItems(const std::vector<std::any>&) const { return true; }
    virtual void prepareWithActivityItems(const std::vector<std::any>&) {}
    // Runs when chosen; call activityDidFinish when done.
    virtual void performActivity() { activityDidFinish(true); }
    void activityDidFinish(bool completed);

private:
    friend class UIActivityViewController;
    std::function<void(bool)> _finished;
};

class UIActivityViewController : public UIViewController {
public:
    using Ptr = std::shared_ptr<UIActivityViewController>;
    using CompletionWithItems = std::function<void(const UIActivityType& activityType, bool completed,
                                                   const std::vector<std::any>& returnedItems, const NSError* error)>;

    void initWithActivityItems(std::vector<std::any> items, std::vector<UIActivity::Ptr> applicationActivities = {});

    const std::vector<std::any>& activityItems() const { return _items; }
    const std::vector<UIActivity::Ptr>& applicationActivities() const { return _applicationActivities; }
    const std::vector<UIActivityType>& excludedActivityTypes() const { return _excluded; }
    void setExcludedActivityTypes(std::vector<UIActivityType> types) { _excluded = std::move(types); }
    void setCompletionWithItemsHandler(CompletionWithItems handler) { _completion = std::move(handler); }
    // The activity types offered: the system's that are not excluded, then the application's that can
    // perform with the items.
    std::vector<UIActivityType> offeredActivityTypes() const;

    // Tests: chooses an offered activity (an application activity performs first), or cancels; either
    // dismisses the sheet and reports through the completion. False when the type is not offered.
    bool chooseActivityForTesting(const UIActivityType& type);
    void cancelForTesting();

    void loadView() override;

private:
    void finish(const UIActivityType& type, bool completed);
    std::vector<std::any> _items;
    std::vector<UIActivity::Ptr> _applicationActivities;
    std::vector<UIActivityType> _excluded;
    CompletionWithItems _completion;
    bool _finished = false;
};
