#pragma once
// Links inside a read-only text view: the text with its linked names marked, and the link under a tap.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/NSAttributedString.h"
#include "UIKit/UIColor.h"
#include "UIKit/UITextView.h"

namespace SATextLinks {

// Marks the first occurrence of each name with its link and the colour.
void markLinks(NSMutableAttributedString& text, const std::vector<std::pair<std::string, std::string>>& nameAndLink,
               const UIColor::Ptr& color);
// The link of the character under the point (the text view's coordinates), if it has one.
std::optional<std::string> linkAtPoint(const UITextView& textView, CGPoint point);
// Adds a tap recognizer to the text view that hands the link under the tap to the block.
void onLinkTap(const std::shared_ptr<UITextView>& textView, std::function<void(const std::string& link)> block);
// The text percent-encoded with the URL fragment's allowed characters.
std::string fragmentEncoded(const std::string& text);

}  // namespace SATextLinks
