/*
 * Shows a check box next to a sentence whose marked phrases are links. A transparent button over
 * the start of the sentence enlarges the tap area; both buttons end in agreeButtonClick, which
 * flips the tagged check box and reports it through one block. A link carries its phrase's
 * position in the URL scheme, and textViewShouldInteractWithURL reads it back and reports the
 * number through the other block.
 */
#include "mine/SAAgreementSureView.h"

#include <algorithm>

#include "Foundation/NSString.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "account/SATextLinks.h"
#include "common/categories/UIColor+Extension.h"

namespace {

// Both the side of the check box and the least height of the whole view.
constexpr CGFloat kBox = 30;
constexpr CGFloat kToggleWidth = 90;

}  // namespace

void SAAgreementSureView::initWithFrame(CGRect frame, const std::string& content,
                                        const std::vector<std::string>& markArray, const std::vector<std::string>& imageS) {
    UIView::initWithFrame(frame);
    _markArray = markArray;
    creatSubView(content, markArray, imageS);
}

void SAAgreementSureView::creatSubView(const std::string& content, const std::vector<std::string>& markArray,
                                       const std::vector<std::string>& imageS) {
    // The closures below are stored in subviews of this view, so a strong capture would keep it
    // alive.
    auto weak = NSWeak(this);
    const auto toggleAction = [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto view = weak.lock()) view->agreeButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
    };
    _checkButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _checkButton->setFrame(CGRectMake(0, 0, kBox, kBox));
    _checkButton->setTag(checkBoxTag);
    _checkButton->setAccessibilityIdentifier("agreementCheckBox");
    // The first name is the empty box and the last the ticked one; with an empty list the button
    // gets no image.
    if (!imageS.empty()) {
        auto empty = UIImage::imageNamed(imageS.front());
        auto ticked = UIImage::imageNamed(imageS.back());
        _checkButton->setImage(empty, UIControlStateNormal);
        _checkButton->setImage(empty, UIControlStateHighlighted);
        _checkButton->setImage(ticked, UIControlStateSelected);
        // Selected plus highlighted is a state of its own that otherwise falls back to the normal
        // image, so pressing a ticked box would briefly show it empty.
        _checkButton->setImage(ticked, UIControlStateSelected | UIControlStateHighlighted);
    }
    _checkButton->addTarget(nullptr, toggleAction, UIControlEventTouchUpInside, "agreeButtonClick:");
    addSubview(_checkButton);

    _textView = NSAlloc<UITextView>();
    _textView->initWithFrame(CGRectZero);
    _textView->setEditable(false);
    _textView->setScrollEnabled(false);
    _textView->setBackgroundColor(UIColor::clearColor());
    NSMutableAttributedString text(NSAttributedString(
        content, NSPlainTextAttributes(UIFont::systemFontOfSize(12),
                                       UIColor::colorWithRed(164 / 255.0, 164 / 255.0, 177 / 255.0, 1),
                                       NSTextAlignmentNatural)));
    std::vector<std::pair<std::string, std::string>> links;
    for (size_t i = 0; i < markArray.size(); ++i)
        links.emplace_back(markArray[i], NSString::stringWithFormat("firstPerson%d://%@", static_cast<int>(i),
                                                                    SATextLinks::fragmentEncoded(markArray[i])));
    SATextLinks::markLinks(text, links, UIColorExtension::colorWithHexString("#46B2FF"));
    _textView->setAttributedText(text);
    SATextLinks::onLinkTap(_textView, [weak](const std::string& link) {
        auto view = weak.lock();
        // The range is not read.
        if (view) view->textViewShouldInteractWithURL(*view->_textView, link, NSMakeRange(0, 0));
    });
    addSubview(_textView);

    const CGFloat boxRight = CGRectGetMaxX(_checkButton->frame());
    // At least 1, so that a frame no wider than the box still gives a positive width to measure
    // with; a frame of 300 leaves 270.
    const CGFloat width = std::max<CGFloat>(1, frame().size.width - boxRight);
    const CGFloat sentence = _textView->sizeThatFits({width, 0}).height;
    // A sentence 44 high makes the view 44 high, while one of 15 is raised to the box's 30.
    _viewHeight = std::max(sentence, kBox);
    // Moved 7 points left, over the box's right edge, so the text starts at x 23.
    _textView->setFrame(CGRectMake(boxRight - 7, 0, width, _viewHeight));
    // Centred on the sentence, also when it is shorter than the box.
    _checkButton->setFrame(CGRectMake(0, (sentence - kBox) / 2, kBox, kBox));

    _toggleButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _toggleButton->setBackgroundColor(UIColor::clearColor());
    // Covers x 30 to 120 over the full height. It is added last, so it lies above the text and
    // taps in that strip toggle the box.
    _toggleButton->setFrame(CGRectMake(kBox, 0, kToggleWidth, _viewHeight));
    _toggleButton->addTarget(nullptr, toggleAction, UIControlEventTouchUpInside, "agreeButtonClick:");
    addSubview(_toggleButton);
}

void SAAgreementSureView::agreeButtonClick(const UIButton::Ptr& sender) {
    // The block called below may drop the last outside reference to this view; this one keeps it
    // valid until the method returns.
    auto keep = shared_from_this();
    // The transparent button has no such tag, so its taps are redirected to the real box, the only
    // button that holds the state.
    UIButton::Ptr box = sender && sender->tag() == checkBoxTag ? sender
                                                                : std::dynamic_pointer_cast<UIButton>(viewWithTag(checkBoxTag));
    if (!box) return;
    box->setSelected(!box->isSelected());
    // Copied after the flip and before the block runs, so the block already sees the new state.
    _isSelect = box->isSelected();
    if (_agreementDidClickBlock) _agreementDidClickBlock(box);
}

bool SAAgreementSureView::textViewShouldInteractWithURL(UITextView&, const std::string& url, NSRange) {
    auto keep = shared_from_this();
    const auto colon = url.find(':');
    const std::string scheme = url.substr(0, colon == std::string::npos ? url.size() : colon);
    if (scheme.size() > 1 && _agreementClickBlock) _agreementClickBlock(NSString::integerValue(scheme.substr(scheme.size() - 1)));
    // By the text view delegate's convention false means the URL is not opened; the tap closure in
    // creatSubView ignores the result.
    return false;
}
