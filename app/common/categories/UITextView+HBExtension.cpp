/*
 * Gives text views a placeholder label and keeps its font in step with the view's. A label takes
 * the view's current font when it is made, and the hook from install() passes on later font
 * changes, so the order of the two does not matter once the hook is set.
 */
#include "common/categories/UITextView+HBExtension.h"

#include "UIKit/UILabel.h"

namespace UITextViewHBExtension {

namespace {
void givePlaceholderFont(UITextView& view, const UIFont::Ptr& font) {
    if (const auto& label = view.placeholderLabel()) label->setFont(font);
}
}  // namespace

void install() { UITextView::setDidSetFontHook(givePlaceholderFont); }

void was_setFont(UITextView& view, UIFont::Ptr font) {
    view.setFont(font);
    // With the hook installed setFont has done it already; giving the same font twice changes nothing.
    givePlaceholderFont(view, font);
}

void hb_textViewsSetPlaceholderWithText(UITextView& view, const std::string& text, UIColor::Ptr color) {
    auto label = NSNew<UILabel>();
    label->setText(text);
    label->setFont(view.font());
    label->setTextColor(std::move(color));
    label->setNumberOfLines(0);
    view.setPlaceholderLabel(label);
}

UITextView::Ptr hb_textViewWithFont(UIFont::Ptr font, UIColor::Ptr textColor, UIColor::Ptr borderColor,
                                    CGFloat borderWidth, CGFloat cornerRadiu, UIColor::Ptr placeColor,
                                    const std::string& placeText, const UIView::Ptr& superView,
                                    const MASConstraintBlock& constraints) {
    auto view = NSNew<UITextView>();
    // Set before the placeholder is made, because the new label copies the view's font; this way
    // the fonts match even without the hook.
    view->setFont(font);
    view->setTextColor(std::move(textColor));
    hb_textViewsSetPlaceholderWithText(*view, placeText, std::move(placeColor));
    // A null colour leaves the layer's own border colour in place, while width and radius are set
    // in either case.
    if (borderColor) view->layer()->setBorderColor(borderColor->CGColor());
    view->layer()->setBorderWidth(borderWidth);
    view->layer()->setCornerRadius(cornerRadiu);
    // With only one of the two given, the view is returned without a superview and the caller has
    // to place it.
    if (superView && constraints) {
        superView->addSubview(view);
        mas_makeConstraints(view, constraints);
    }
    return view;
}

UITextView::Ptr hb_textViewWithFont(UIFont::Ptr font, UIColor::Ptr textColor, UIColor::Ptr placeColor,
                                    const std::string& placeText, const UIView::Ptr& superView,
                                    const MASConstraintBlock& constraints) {
    // The null colour skips the colour step, and the zeros give no border and square corners.
    return hb_textViewWithFont(std::move(font), std::move(textColor), nullptr, 0, 0, std::move(placeColor),
                               placeText, superView, constraints);
}

}  // namespace UITextViewHBExtension
