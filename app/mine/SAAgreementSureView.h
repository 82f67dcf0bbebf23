#pragma once
// The consent row: a 30 x 30 check box (tag 400) and a read-only sentence whose marked names are links. A
// transparent 90-point button over the start of the sentence toggles the box too. The box starts unticked.
// The layout is fixed at creation by the frame's width (the page sizes the row with viewHeight).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSRange.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIView.h"

class SAAgreementSureView : public UIView {
public:
    using Ptr = std::shared_ptr<SAAgreementSureView>;
    static constexpr NSInteger checkBoxTag = 400;

    // imageS: the box's empty image first, its ticked image last. The frame's height is not used.
    void initWithFrame(CGRect frame, const std::string& content, const std::vector<std::string>& markArray,
                       const std::vector<std::string>& imageS);

    const std::vector<std::string>& markArray() const { return _markArray; }
    bool isSelect() const { return _isSelect; }
    // The sentence's height as laid out, at least 30.
    CGFloat viewHeight() const { return _viewHeight; }
    // With the index of the tapped link (0 the first marked name).
    void setAgreementClickBlock(std::function<void(NSInteger index)> block) { _agreementClickBlock = std::move(block); }
    // With the box after each toggle.
    void setAgreementDidClickBlock(std::function<void(const UIButton::Ptr& box)> block) {
        _agreementDidClickBlock = std::move(block);
    }

    // The box when the sender is it, else the subview tagged 400, flips.
    void agreeButtonClick(const UIButton::Ptr& sender);
    void toggle() { agreeButtonClick(nullptr); }
    // A link under a tap: the index is the scheme's last character. Always NO: the row opens nothing itself.
    bool textViewShouldInteractWithURL(UITextView& textView, const std::string& url, NSRange range);

    const UIButton::Ptr& checkButton() const { return _checkButton; }
    const UIButton::Ptr& toggleButton() const { return _toggleButton; }
    const UITextView::Ptr& textView() const { return _textView; }

private:
    void creatSubView(const std::string& content, const std::vector<std::string>& markArray,
                      const std::vector<std::string>& imageS);

    std::vector<std::string> _markArray;
    UIButton::Ptr _checkButton;
    UIButton::Ptr _toggleButton;
    UITextView::Ptr _textView;
    bool _isSelect = false;
    CGFloat _viewHeight = 30;
    std::function<void(NSInteger)> _agreementClickBlock;
    std::function<void(const UIButton::Ptr&)> _agreementDidClickBlock;
};
