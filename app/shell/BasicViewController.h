#pragma once
// The base of the pages that draw their own bar (the Wi-Fi pages of the device settings, the area drawing,
// the feedback pages): the navigation bar hidden, a bar view with a back button, a centred title and an
// optional right button, the edge-swipe back gesture never allowed, and a no-data picture with a line.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "settings/general/SADeviceSetBaseVC.h"

class BasicViewController : public SADeviceSetBaseVC, public UIGestureRecognizerDelegate {
public:
    using Ptr = std::shared_ptr<BasicViewController>;
    // The back button, the title label, the right button, the bar view and its bottom line.
    using ConfigBlock = std::function<void(const UIButton::Ptr& back, const UILabel::Ptr& title,
                                           const UIButton::Ptr& right, const UIView::Ptr& bar, const UIView::Ptr& line)>;
    using RightBlock = std::function<void(const UIButton::Ptr& right)>;

    ~BasicViewController() override;

    const std::string& titleString() const { return _titleString; }
    void setTitleString(const std::string& title);
    const UILabel::Ptr& larTitleLabel() const { return _larTitleLabel; }
    const UIImageView::Ptr& nodataImageView() const { return _nodataImageView; }
    const UILabel::Ptr& nodataLabel() const { return _nodataLabel; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Draws the bar; either block may be nil.
    void addNavConfigBlock(ConfigBlock configBlock, RightBlock rightBlock);
    void goBack();
    // The picture (and the title, else "no_data") on every table and collection view among the page's
    // own subviews.
    void showNoDataImageViewName(const std::string& imageName, const std::optional<std::string>& title);
    void removeNoDataImage();

    UIStatusBarStyle preferredStatusBarStyle() const override { return UIStatusBarStyleDefault; }
    bool prefersStatusBarHidden() const override { return false; }
    // An edge pan asking must fail before the other recognizer may begin.
    bool shouldRequireFailureOfGestureRecognizer(UIGestureRecognizer& asking, UIGestureRecognizer&) override;

private:
    void disableEdgeSwipe();

    std::string _titleString;
    UILabel::Ptr _larTitleLabel;
    UIImageView::Ptr _nodataImageView;
    UILabel::Ptr _nodataLabel;
    std::weak_ptr<UIGestureRecognizer> _edgeSwipe;
};
