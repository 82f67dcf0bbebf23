#pragma once
// Chainable settings of the progress HUD: each accessor returns a block that applies one setting to
// the HUD and returns the HUD, so settings read as a chain:
//   LVExtension::details(LVExtension::title(hud)("Saving"))("Please wait");
// The blocks hold the HUD until they are dropped. The cancel block is kept on the HUD (an associated
// value under "cancelation"). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "MBProgressHUD/MBProgressHUD.h"

namespace LVExtension {

using Cancelation = std::function<void(const MBProgressHUD::Ptr& hud)>;
template <class Argument> using Setter = std::function<MBProgressHUD::Ptr(Argument)>;

// Content styles (hudContentStyle).
inline constexpr NSInteger LVProgressHUDContentStyleLight = 0;       // dark content on a light panel
inline constexpr NSInteger LVProgressHUDContentStyleDark = 1;        // white content on a black panel
inline constexpr NSInteger LVProgressHUDContentStyleTranslucent = 2; // translucent white on translucent black
// Positions (hudPostion); any value but top and centre means the bottom.
inline constexpr NSInteger LVProgressHUDPositionTop = 0;
inline constexpr NSInteger LVProgressHUDPositionCenter = 1;
inline constexpr NSInteger LVProgressHUDPositionBottom = 2;
// Progress styles (hudProgressStyle).
inline constexpr NSInteger LVProgressHUDProgressStyleDeterminate = 0;         // round pie
inline constexpr NSInteger LVProgressHUDProgressStyleHorizontalBar = 1;
inline constexpr NSInteger LVProgressHUDProgressStyleAnnularDeterminate = 2;  // ring
inline constexpr NSInteger LVProgressHUDProgressStyleRound = 3;               // round pie again

// The block the HUD's cancel button calls (LVProgressHUD::didClickCancelButton); empty when none.
Cancelation cancelation(const MBProgressHUD::Ptr& hud);
void setCancelation(const MBProgressHUD::Ptr& hud, Cancelation cancelation);

// The background view's colour.
Setter<UIColor::Ptr> hudBackgroundColor(const MBProgressHUD::Ptr& hud);
// Changes nothing; returns the HUD.
Setter<UIView::Ptr> toView(const MBProgressHUD::Ptr& hud);
// The main label's text.
Setter<std::string> title(const MBProgressHUD::Ptr& hud);
// The details label's text.
Setter<std::string> details(const MBProgressHUD::Ptr& hud);
// The custom view becomes an image view of the named image, drawn in the tint (template).
Setter<std::string> customIcon(const MBProgressHUD::Ptr& hud);
// The text colour of both labels.
Setter<UIColor::Ptr> titleColor(const MBProgressHUD::Ptr& hud);
// The indicator's (and button's) colour: the content colour, with both labels given back the main
// label's colour from before.
Setter<UIColor::Ptr> progressColor(const MBProgressHUD::Ptr& hud);
// The content colour (texts, indicator, button).
Setter<UIColor::Ptr> allContentColors(const MBProgressHUD::Ptr& hud);
// The panel's colour.
Setter<UIColor::Ptr> bezelBackgroundColor(const MBProgressHUD::Ptr& hud);
// Colours of content, tint and panel by content style, then the blurred panel; other values change
// nothing.
Setter<NSInteger> hudContentStyle(const MBProgressHUD::Ptr& hud);
// Offset (0, -MBProgressMaxOffset) for the top, (0, 0) for the centre, (0, +MBProgressMaxOffset) else.
Setter<NSInteger> hudPostion(const MBProgressHUD::Ptr& hud);
// Mode by progress style: 0 and 3 round, 1 bar, 2 ring; other values change nothing.
Setter<NSInteger> hudProgressStyle(const MBProgressHUD::Ptr& hud);

}  // namespace LVExtension
