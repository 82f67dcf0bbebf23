#pragma once
// The confirmation before the owner asks for a remote-operation code: a white card on a half-black veil,
// presented over the full screen. Continue hands the request list to handler and dismisses; cancel only
// dismisses.

#include <functional>
#include <memory>
#include <vector>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "shell/SABaseViewController.h"

class SAUserRemoteOperationTipAlert : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAUserRemoteOperationTipAlert>;
    using Handler = std::function<void(const std::vector<PlistValue>& dataArr)>;

    // Held weakly: the card's view tree owns them.
    std::weak_ptr<UIView> bgView;
    std::weak_ptr<UILabel> titleLabel, label1, label2;
    std::weak_ptr<UIButton> cancelButton, sureButton;

    // The request list the page built: dictionaries {"deviceId": id}.
    std::vector<PlistValue> dataArr;
    bool hasDataArr = false;
    Handler handler;

    void setDataArr(std::vector<PlistValue> list) {
        dataArr = std::move(list);
        hasDataArr = true;
    }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void sureButtonDidClicked(const UIButton::Ptr& sender);
    void cancelButtonDidClicked(const UIButton::Ptr& sender);

private:
    // The card's views, in place of the interface resource; kept here because the weak members above do not.
    UIView::Ptr _card;
};
