#pragma once
// What the owner's and the installer's remote-operation lists share: the table under a tip header, and the
// bottom bar with its one rounded button.

#include <string>

#include "Foundation/PlistValue.h"

#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"

namespace SARemoteOperationPageParts {

// The "deviceList" array of a list reply's data (either may come as JSON text); null when there is none.
PlistValue deviceListOf(const PlistValue& data);
// A plain white table without separators and estimates, rows `rowHeight` high.
UITableView::Ptr makeTable(CGRect frame, CGFloat rowHeight);
// The white table header: a 10-pt "#F7F7F8" strip over the tip text (PingFangSC-Regular 13, RGB 74/75/92).
UIView::Ptr tipsHeader(const std::string& text);
// The bar's button: "btn_press_normal" behind a white 16-pt title, corner radius 22.
UIButton::Ptr barButton(const std::string& title);
// Scaled 30 and the home-indicator or plain bar.
CGFloat bottomBarHeight();
// The bar pinned to the bottom, its button inset scaled 35 at its top, the table down to 10 pt above the bar.
void layout(CGRect bounds, UITableView& table, UIView& bar, UIButton& button);

}  // namespace SARemoteOperationPageParts
