#pragma once
// The font of labels made settable through the label appearance of alert controllers.

#include <memory>

#include "UIKit/UIAlertController.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"

namespace AlertActionFont {

// Sets the label's font; a nil font changes nothing.
void setAppearanceFont(const UILabel::Ptr& label, const UIFont::Ptr& font);
UIFont::Ptr appearanceFont(const UILabel::Ptr& label);
// The same on the appearance of labels inside alert controllers (process-wide).
void setAppearanceFont(UIAlertController::LabelAppearance& appearance, const UIFont::Ptr& font);
UIFont::Ptr appearanceFont(const UIAlertController::LabelAppearance& appearance);

}  // namespace AlertActionFont
