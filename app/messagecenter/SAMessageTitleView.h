#pragma once
// The message centre's switcher in the navigation bar: the alarm, personal and system icons, each with the red
// dot of its kind's unread messages. A tap selects its icon and tells the delegate; selecting by code tells
// nothing. Main thread only.

#include <memory>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIView.h"
#include "messagecenter/SAMessageBagesModel.h"

class MessageTitleViewDelegate {
public:
    virtual ~MessageTitleViewDelegate() = default;
    virtual void clickTitleViewWithIndex(int index) = 0;
};

class SAMessageTitleView : public UIView {
public:
    using Ptr = std::shared_ptr<SAMessageTitleView>;

    void initWithFrame(CGRect frame) override;
    // As wide as the bar lets it be.
    CGSize intrinsicContentSize() const override;
    void layoutSubviews() override;

    const UIButton::Ptr& leftBtn() const { return _leftBtn; }
    const UIButton::Ptr& centerBtn() const { return _centerBtn; }
    const UIButton::Ptr& rightBtn() const { return _rightBtn; }
    // The three icons, pages 0 to 2.
    const std::vector<UIButton::Ptr>& btnArr() const { return _btnArr; }
    const UIImageView::Ptr& redDotImg1() const { return _redDotImg1; }
    const UIImageView::Ptr& redDotImg2() const { return _redDotImg2; }
    const UIImageView::Ptr& redDotImg3() const { return _redDotImg3; }

    std::shared_ptr<MessageTitleViewDelegate> deleagte() const { return _deleagte.lock(); }
    void setDeleagte(std::weak_ptr<MessageTitleViewDelegate> delegate) { _deleagte = std::move(delegate); }

    const SAMessageBagesModel::Ptr& bagesModel() const { return _bagesModel; }
    // A count above 0 shows its icon's dot; 0 or less hides it.
    void setBagesModel(SAMessageBagesModel::Ptr model);
    int currentIndex() const { return _currentIndex; }
    // Selects the icon of the page; the delegate is not told.
    void setCurrentIndex(int index);
    // What a tap on one of the icons does.
    void btnAction(const UIButton::Ptr& sender);

private:
    void setUI();
    UIButton::Ptr icon(const char* image, const char* selectedImage, const char* identifier);
    UIImageView::Ptr redDot(const UIButton::Ptr& on);

    UIButton::Ptr _leftBtn, _centerBtn, _rightBtn;
    std::vector<UIButton::Ptr> _btnArr;
    UIImageView::Ptr _redDotImg1, _redDotImg2, _redDotImg3;
    std::weak_ptr<MessageTitleViewDelegate> _deleagte;
    SAMessageBagesModel::Ptr _bagesModel;
    int _currentIndex = 0;
};
