#pragma once
// Text views with a placeholder: the placeholder is the platform text view's own placeholder label,
// which shows while the text is empty and takes the view's font whenever it is set (install()).

#include <memory>
#include <string>

#include "Masonry/MASConstraintMaker.h"
#include "UIKit/UITextView.h"

namespace UITextViewHBExtension {

// Makes every text view's setFont also give the font to its placeholder label (nothing without one).
// The start-up hooks call it once.
void install();
// The font setter as installed: applies the font, then gives it to the placeholder label.
void was_setFont(UITextView& view, UIFont::Ptr font);

// A label with the text, the view's current font, the colour and unlimited lines, made the view's
// placeholder label.
void hb_textViewsSetPlaceholderWithText(UITextView& view, const std::string& text, UIColor::Ptr color);

// A text view with the font, text colour, placeholder, layer border and corner radius; added to the
// superview and constrained by the block when both are given.
UITextView::Ptr hb_textViewWithFont(UIFont::Ptr font, UIColor::Ptr textColor, UIColor::Ptr borderColor,
                                    CGFloat borderWidth, CGFloat cornerRadiu, UIColor::Ptr placeColor,
                                    const std::string& placeText, const UIView::Ptr& superView,
                                    const MASConstraintBlock& constraints);
// The same without a border.
UITextView::Ptr hb_textViewWithFont(UIFont::Ptr font, UIColor::Ptr textColor, UIColor::Ptr placeColor,
                                    const std::string& placeText, const UIView::Ptr& superView,
                                    const MASConstraintBlock& constraints);

}  // namespace UITextViewHBExtension
