#pragma once
// The operation icons under the installer's preview: a heading and up to five icons four to a row (pan-tilt,
// talk, flip, day/night, light alarm). The owner removes what the channel cannot use; nothing adds one back.
// A tap reports the icon's type (its tag − 100) to ServerOperationClickDelegate.

#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UIView.h"

class ServerOperationClickDelegate {
public:
    virtual ~ServerOperationClickDelegate() = default;
    virtual void serverClickMethodOperationType(NSInteger type) = 0;
};

class SAServerVideoOperationView : public UIView {
public:
    using Ptr = std::shared_ptr<SAServerVideoOperationView>;
    using UIView::init;

    void initWithFrame(CGRect frame) override;

    std::weak_ptr<ServerOperationClickDelegate> clickDelegate;
    // The types still present, ascending (1 to 5 at first).
    std::vector<NSInteger> typeMuArray;

    void handleTypeRemoveType(NSInteger type);
    void creatSubViewIcons(const std::vector<std::string>& icons, const std::vector<std::string>& titles);
    void buttonClickMethod(const UIButton::Ptr& button);
};
