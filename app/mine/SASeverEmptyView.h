#pragma once
// What a service page shows when it has no entries: a picture, "load_fail_try_again" and a retry button that
// calls `handler`.

#include <functional>
#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SASeverEmptyView : public UIView {
public:
    using Ptr = std::shared_ptr<SASeverEmptyView>;
    using Handler = std::function<void()>;

    // Builds the view (init comes here with a zero frame).
    void initWithFrame(CGRect frame) override;
    void layoutSubviews() override;

    const Handler& handler() const { return _handler; }
    void setHandler(Handler handler) { _handler = std::move(handler); }

    UIImageView::Ptr imageView;
    UILabel::Ptr tipLabel;
    UIButton::Ptr retryButton;

private:
    Handler _handler;
};
