/*
 * Reads and writes a font on a single label or on the label appearance of alert controllers; a
 * null font leaves the current one, so neither setter can clear it.
 */
#include "common/categories/UILabel+AlertActionFont.h"

namespace AlertActionFont {

void setAppearanceFont(const UILabel::Ptr& label, const UIFont::Ptr& font) {
    if (label && font) label->setFont(font);
}

UIFont::Ptr appearanceFont(const UILabel::Ptr& label) { return label ? label->font() : nullptr; }

void setAppearanceFont(UIAlertController::LabelAppearance& appearance, const UIFont::Ptr& font) {
    if (font) appearance.font = font;
}

UIFont::Ptr appearanceFont(const UIAlertController::LabelAppearance& appearance) { return appearance.font; }

}  // namespace AlertActionFont
