#include "mine/SAAgreementSureView.h"

#include <algorithm>

#include "Foundation/NSString.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "account/SATextLinks.h"
#include "common/categories/UIColor+Extension.h"

namespace {

constexpr CGFloat kBox = 30;
constexpr CGFloat kToggleWidth = 90;

}  // namespace

void SAAgreementSureView::initWithFrame(CGRect frame, const std::string& content,
                                        const std::vector<std::string>& markArray, const std::vector<std::string>& imageS) {
    UIView::initWithFrame(frame);
    auto weak = NSWeak(this);
    _checkButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _checkButton->setTag(400);
    _checkButton->setAccessibilityIdentifier("agreementCheckBox");
    if (!imageS.empty()) _checkButton->setImage(UIImage::imageNamed(imageS[0]), UIControlStateNormal);
    if (imageS.size() > 1) _checkButton->setImage(UIImage::imageNamed(imageS[1]), UIControlStateSelected);
    _checkButton->setAdjustsImageWhenHighlighted(false);
    const auto toggleAction = [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto view = weak.lock()) view->toggle();
    };
    _checkButton->addTarget(nullptr, toggleAction, UIControlEventTouchUpInside, "agreeClick:");
    addSubview(_checkButton);

    _textView = NSAlloc<UITextView>();
    _textView->initWithFrame(CGRectZero);
    _textView->setEditable(false);
    _textView->setScrollEnabled(false);
    _textView->setBackgroundColor(UIColor::clearColor());
    NSMutableAttributedString text(NSAttributedString(
        content, NSPlainTextAttributes(UIFont::systemFontOfSize(12), UIColor::colorWithRed(164 / 255.0, 164 / 255.0,
                                                                                           177 / 255.0, 1),
                                       NSTextAlignmentNatural)));
    std::vector<std::pair<std::string, std::string>> links;
    for (size_t i = 0; i < markArray.size(); ++i)
        links.emplace_back(markArray[i], NSString::stringWithFormat("firstPerson%d://%@", static_cast<int>(i),
                                                                    SATextLinks::fragmentEncoded(markArray[i])));
    SATextLinks::markLinks(text, links, UIColorExtension::colorWithHexString("#46B2FF"));
    _textView->setAttributedText(text);
    SATextLinks::onLinkTap(_textView, [weak](const std::string& link) {
        auto view = weak.lock();
        if (!view || link.rfind("firstPerson", 0) != 0) return;
        const NSInteger index = NSString::integerValue(link.substr(11));
        if (view->_agreementClickBlock) view->_agreementClickBlock(index);
    });
    addSubview(_textView);

    _toggleButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _toggleButton->setBackgroundColor(UIColor::clearColor());
    _toggleButton->addTarget(nullptr, toggleAction, UIControlEventTouchUpInside, "agreeClick:");
    addSubview(_toggleButton);

    const CGFloat width = std::max<CGFloat>(1, frame.size.width - kBox);
    _viewHeight = std::max<CGFloat>(kBox, _textView->sizeThatFits({width, 0}).height);
    setNeedsLayout();
}

void SAAgreementSureView::toggle() {
    auto self = shared_from_this();
    _checkButton->setSelected(!_checkButton->isSelected());
    if (_agreementDidClickBlock) _agreementDidClickBlock(_checkButton);
}

void SAAgreementSureView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGFloat width = std::max<CGFloat>(1, bounds().size.width - kBox);
    _viewHeight = std::max<CGFloat>(kBox, _textView->sizeThatFits({width, 0}).height);
    _checkButton->setFrame(CGRectMake(0, 0, kBox, kBox));
    _textView->setFrame(CGRectMake(kBox, 0, width, _viewHeight));
    _toggleButton->setFrame(CGRectMake(kBox, 0, std::min(kToggleWidth, width), std::min<CGFloat>(kBox, _viewHeight)));
}
