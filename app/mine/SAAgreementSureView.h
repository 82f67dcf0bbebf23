#pragma once
// The consent row: a 30 x 30 check box (tag 400) and a read-only text whose marked names are links. A
// transparent 90-point button over the start of the text toggles the box too. The box starts unticked.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIView.h"

class SAAgreementSureView : public UIView {
public:
    using Ptr = std::shared_ptr<SAAgreementSureView>;

    // imageS: the box's normal and selected images.
    void initWithFrame(CGRect frame, const std::string& content, const std::vector<std::string>& markArray,
                       const std::vector<std::string>& imageS);

    bool isSelect() const { return _checkButton && _checkButton->isSelected(); }
    // The text's height, at least 30.
    CGFloat viewHeight() const { return _viewHeight; }
    // With the index of the tapped link (0 the first marked name).
    void setAgreementClickBlock(std::function<void(NSInteger index)> block) { _agreementClickBlock = std::move(block); }
    // With the box after each toggle.
    void setAgreementDidClickBlock(std::function<void(const UIButton::Ptr& box)> block) {
        _agreementDidClickBlock = std::move(block);
    }

    const UIButton::Ptr& checkButton() const { return _checkButton; }
    const UITextView::Ptr& textView() const { return _textView; }
    void toggle();
    void layoutSubviews() override;

private:
    UIButton::Ptr _checkButton;
    UIButton::Ptr _toggleButton;
    UITextView::Ptr _textView;
    CGFloat _viewHeight = 30;
    std::function<void(NSInteger)> _agreementClickBlock;
    std::function<void(const UIButton::Ptr&)> _agreementDidClickBlock;
};
