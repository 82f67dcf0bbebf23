#pragma once
// What the scene and search pages share: how they read a device-service reply (accepted with 1000, or
// refused with the text of its code: the message tools' words, else the reply's own message; a reply
// without a code is malformed and reads as the network message), their scaled fonts, their plain grey
// tables and their text buttons.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "network/SABaseModel.h"

namespace SASceneReply {

// The envelope, or nil when the reply is not one or carries no code.
std::shared_ptr<SABaseModel> envelope(const PlistValue& reply);
// The text the user sees for a refused or malformed reply.
std::string refusalText(const PlistValue& reply);
// The envelope when the service accepted; otherwise nil, with the refusal shown as an error HUD.
std::shared_ptr<SABaseModel> accepted(const PlistValue& reply);
// The design's scaled font size: on the 375-point canvas, by the shorter screen side.
double fontScale();
// The status bar and the navigation bar: where a page's own content starts.
CGFloat barsHeight();
// A plain table without separators or header padding on the pages' grey.
void stylePlainTable(UITableView& table);
// A button titled with the text in the colour and the scaled system font of the size; the action runs on
// every tap (hold the page weakly in it).
UIButton::Ptr textButton(CGRect frame, const std::string& title, const char* colour, double fontSize,
                         std::function<void()> action, const std::string& selector);

}  // namespace SASceneReply
