/*
 * Marks names in an attributed text as links and finds the link under a tap. markLinks stores each
 * link as an attribute; linkAtPoint lays the text out again, turns the point into a character
 * index and reads that attribute back. onLinkTap joins this to a recognizer.
 */
#include "account/SATextLinks.h"

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"
#include "UIKit/NSTextLayout.h"
#include "UIKit/UITapGestureRecognizer.h"

namespace SATextLinks {

void markLinks(NSMutableAttributedString& text, const std::vector<std::pair<std::string, std::string>>& nameAndLink,
               const UIColor::Ptr& color) {
    for (const auto& [name, link] : nameAndLink) {
        if (name.empty()) continue;
        NSRange range = NSString::rangeOfString(text.string(), name);
        // In "Agree to Terms" the name "Terms" gives location 9 and length 5; a name that is
        // absent is skipped.
        if (range.location == static_cast<NSUInteger>(NSNotFound) || range.length == 0) continue;
        text.addAttribute(NSLinkAttributeName, link, range);
        text.addAttribute(NSForegroundColorAttributeName, color, range);
    }
}

std::optional<std::string> linkAtPoint(const UITextView& textView, CGPoint point) {
    const NSAttributedString& text = textView.attributedText();
    if (text.length() == 0) return std::nullopt;
    UIEdgeInsets inset = textView.textContainerInset();
    const CGFloat padding = textView.lineFragmentPadding();
    // Has to equal the width the text view itself wraps at, or lines break elsewhere and the index
    // is wrong: 320 with insets of 8 and padding of 5 gives 294.
    const CGFloat width = textView.bounds().size.width - inset.left - inset.right - 2 * padding;
    NSTextLayout::Container container;
    container.size = {std::max<CGFloat>(1, width), 0};
    NSTextLayout layout(text, container);
    CGPoint local = {point.x - inset.left - padding, point.y - inset.top};
    const NSUInteger index = layout.characterIndexAtPoint(local);
    if (index >= text.length()) return std::nullopt;
    // Only a tap on the character itself counts, not one beside the nearest.
    if (!CGRectContainsPoint(CGRectInset(layout.rectForCharacterAtIndex(index), -2, -2), local)) return std::nullopt;
    auto attributes = text.attributesAtIndex(index);
    auto found = attributes.find(NSLinkAttributeName);
    if (found == attributes.end() || !found->second.text()) return std::nullopt;
    return *found->second.text();
}

void onLinkTap(const std::shared_ptr<UITextView>& textView, std::function<void(const std::string& link)> block) {
    auto tap = NSAlloc<UITapGestureRecognizer>();
    // The view owns the recognizer and so this handler; a strong capture would keep the view
    // alive.
    std::weak_ptr<UITextView> weak = textView;
    tap->initWithTarget(nullptr, [weak, block](UIGestureRecognizer& recognizer) {
        auto view = weak.lock();
        if (!view || recognizer.state() != UIGestureRecognizerStateEnded) return;
        if (auto link = linkAtPoint(*view, recognizer.locationInView(view))) block(*link);
    });
    textView->addGestureRecognizer(tap);
}

std::string fragmentEncoded(const std::string& text) {
    return NSString::stringByAddingPercentEncodingWithAllowedCharacters(text, NSCharacterSet::URLFragmentAllowedCharacterSet());
}

}  // namespace SATextLinks
