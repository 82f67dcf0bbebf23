/*
 * Builds styled text as two parallel lists, the plain text of each piece and its attributed form,
 * with operations acting on the last piece. Most operations wrap a small lambda through one
 * helper, which looks up the maker, applies the value and returns the maker for the next call.
 * Attributes end in one setter that does nothing until a piece exists, so text must be appended
 * before it is styled. Joining concatenates the attributed pieces in order.
 */
#include "common/tools/AttributedMaker.h"

#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSShadow.h"
#include "UIKit/NSTextAttachment.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

// The callable may outlive the maker: it then applies nothing and returns null, so a longer chain
// must not be dereferenced past that point.
template <class T>
AttributedMaker::Chain<T> AttributedMaker::chain(std::function<void(AttributedMaker&, const T&)> apply) {
    auto weakSelf = NSWeak(this);
    return [weakSelf, apply = std::move(apply)](T value) -> Ptr {
        auto self = weakSelf.lock();
        if (self) apply(*self, value);
        return self;
    };
}

// Covers the piece from its start by the length of its plain text, so an image inserted at the end
// of "12" stays outside the range 0 to 2. The smaller length is taken because the two lists can be
// set separately and a range past the end of the piece would be invalid.
void AttributedMaker::setAttribute(const NSAttributedStringKey& name, NSAttributeValue value) {
    if (_attributedStringArr.empty() || _stringArr.empty() || value.isNil()) return;
    auto& piece = _attributedStringArr.back();
    NSUInteger length = std::min(NSString::length(_stringArr.back()), piece.length());
    piece.addAttribute(name, std::move(value), NSMakeRange(0, length));
}

// Setting the attribute replaces the piece's whole paragraph style, so each call rebuilds it from
// all three stored values. Spacing 4 on one piece, then append and alignment 2, gives the new
// piece both, while the first keeps spacing alone.
void AttributedMaker::setParagraph() {
    auto style = NSNew<NSMutableParagraphStyle>();
    if (_pLineSpacing != 0) style->setLineSpacing(_pLineSpacing);
    if (_pAlignment != 0) style->setAlignment(static_cast<NSTextAlignment>(_pAlignment));
    if (_pLineBreakMode != 0) style->setLineBreakMode(static_cast<NSLineBreakMode>(_pLineBreakMode));
    setAttribute(NSParagraphStyleAttributeName, std::shared_ptr<NSParagraphStyle>(style));
}

#define LV_ATTRIBUTE_CHAIN(operation, Type, key)                                                         \
    AttributedMaker::Chain<Type> AttributedMaker::operation() {                                          \
        return chain<Type>([](AttributedMaker& maker, const Type& value) { maker.setAttribute(key, value); }); \
    }

LV_ATTRIBUTE_CHAIN(font, std::shared_ptr<UIFont>, NSFontAttributeName)
LV_ATTRIBUTE_CHAIN(foregroundColor, std::shared_ptr<UIColor>, NSForegroundColorAttributeName)
LV_ATTRIBUTE_CHAIN(backgroundColor, std::shared_ptr<UIColor>, NSBackgroundColorAttributeName)
LV_ATTRIBUTE_CHAIN(strikethroughStyle, NSInteger, NSStrikethroughStyleAttributeName)
LV_ATTRIBUTE_CHAIN(baselineOffset, NSInteger, NSBaselineOffsetAttributeName)
LV_ATTRIBUTE_CHAIN(strikethroughColor, std::shared_ptr<UIColor>, NSStrikethroughColorAttributeName)
LV_ATTRIBUTE_CHAIN(underlineStyle, NSInteger, NSUnderlineStyleAttributeName)
LV_ATTRIBUTE_CHAIN(underlineColor, std::shared_ptr<UIColor>, NSUnderlineColorAttributeName)
LV_ATTRIBUTE_CHAIN(strokeColor, std::shared_ptr<UIColor>, NSStrokeColorAttributeName)
LV_ATTRIBUTE_CHAIN(strokeWidth, float, NSStrokeWidthAttributeName)
LV_ATTRIBUTE_CHAIN(shadow, std::shared_ptr<NSShadow>, NSShadowAttributeName)
LV_ATTRIBUTE_CHAIN(obliqueness, float, NSObliquenessAttributeName)
LV_ATTRIBUTE_CHAIN(kern, float, NSKernAttributeName)

#undef LV_ATTRIBUTE_CHAIN

AttributedMaker::Chain<std::string> AttributedMaker::link() {
    return chain<std::string>([](AttributedMaker& maker, const std::string& text) {
        // A text that makes no URL sets nothing.
        if (auto url = NSURL::URLWithString(text)) maker.setAttribute(NSLinkAttributeName, std::shared_ptr<NSURL>(url));
    });
}

AttributedMaker::Chain<float> AttributedMaker::lineSpacing() {
    return chain<float>([](AttributedMaker& maker, const float& spacing) {
        maker._pLineSpacing = spacing;
        maker.setParagraph();
    });
}

AttributedMaker::Chain<NSInteger> AttributedMaker::textAlignment() {
    return chain<NSInteger>([](AttributedMaker& maker, const NSInteger& alignment) {
        maker._pAlignment = alignment;
        maker.setParagraph();
    });
}

AttributedMaker::Chain<NSInteger> AttributedMaker::lineBreakMode() {
    return chain<NSInteger>([](AttributedMaker& maker, const NSInteger& mode) {
        maker._pLineBreakMode = mode;
        maker.setParagraph();
    });
}

std::function<AttributedMaker::Ptr(std::shared_ptr<UIImage>, CGRect, NSInteger)> AttributedMaker::insertImage() {
    auto weakSelf = NSWeak(this);
    return [weakSelf](std::shared_ptr<UIImage> image, CGRect bounds, NSInteger index) -> Ptr {
        auto self = weakSelf.lock();
        if (!self || self->_attributedStringArr.empty() || !image) return self;
        auto attachment = NSTextAttachment::textAttachmentWithImage(std::move(image));
        attachment->setBounds(bounds);
        auto& piece = self->_attributedStringArr.back();
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned one and land at the end. In a piece of length 4, -1 becomes 0 and 9 becomes 4.
        NSUInteger at = index < 0 ? 0 : std::min<NSUInteger>(NSUInteger(index), piece.length());
        piece.insertAttributedString(NSAttributedString::attributedStringWithAttachment(attachment), at);
        return self;
    };
}

AttributedMaker::Chain<std::string> AttributedMaker::append() {
    return chain<std::string>([](AttributedMaker& maker, const std::string& text) {
        // Both lists grow together, keeping their last entries the same piece.
        maker._stringArr.push_back(text);
        maker._attributedStringArr.emplace_back(NSAttributedString(text));
    });
}

AttributedMaker::Ptr AttributedMaker::merge() {
    std::string text;
    for (const auto& piece : _stringArr) text += piece;
    // Joined before the lists are overwritten, because it reads them. With no pieces, merging
    // leaves one empty piece.
    NSMutableAttributedString joinedText = joined();
    _stringArr = {text};
    _attributedStringArr = {joinedText};
    return std::static_pointer_cast<AttributedMaker>(shared_from_this());
}

NSMutableAttributedString AttributedMaker::joined() const {
    NSMutableAttributedString result;
    for (const auto& piece : _attributedStringArr) result.appendAttributedString(piece);
    return result;
}

namespace ysy_Attributed {

NSMutableAttributedString ysy_Attributed(const std::string& text, const std::function<void(AttributedMaker&)>& block) {
    auto maker = NSNew<AttributedMaker>();
    // Appended before the block runs, so its first operation has a piece to style.
    maker->append()(text);
    if (block) block(*maker);
    return maker->joined();
}

}  // namespace ysy_Attributed
