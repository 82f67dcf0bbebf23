#pragma once
// The home page's header bar: the background picture, the user's avatar on the left and the search,
// messages and add buttons on the right (tags 0 to 3); the messages button carries the unread dot.
// Every tap goes to the delegate with its button. Main thread only.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIView.h"
#include "account/SAUserInfoModel.h"

class SAHomeBgViewDelegate {
public:
    virtual ~SAHomeBgViewDelegate() = default;
    virtual void homeBgViewDidSelect(const UIButton::Ptr& /*button*/) {}
};

class SAHomeBgView : public UIView {
public:
    using Ptr = std::shared_ptr<SAHomeBgView>;

    void initWithFrame(CGRect frame) override;

    std::shared_ptr<SAHomeBgViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<SAHomeBgViewDelegate>& delegate) { _delegate = delegate; }
    const SAUserInfoModel::Ptr& model() const { return _model; }
    // Shows the stored avatar (or "home_header") at once; the picture at headPictureUrl is fetched only
    // over https, within the profile's time-out and size cap, saved on the main queue and then shown.
    void setModel(SAUserInfoModel::Ptr model);

    UIButton::Ptr headerBtn() const { return _headerBtn.lock(); }
    const UIButton::Ptr& message1() const { return _message1; }
    const UIImageView::Ptr& badgeView() const { return _badgeView; }
    // In tag order.
    const std::vector<UIButton::Ptr>& buttons() const { return _buttons; }

    void showHomeMessegeRedView();
    void hideHomeMessegeRedView();

private:
    void showStoredAvatar();

    std::weak_ptr<SAHomeBgViewDelegate> _delegate;
    SAUserInfoModel::Ptr _model;
    std::weak_ptr<UIButton> _headerBtn;
    UIButton::Ptr _message1;
    UIImageView::Ptr _badgeView;
    std::vector<UIButton::Ptr> _buttons;
};
