#pragma once
// A line of text in a bar (a navigation bar's title, a tab's title): drawn centred with its attributes
// (17-point semibold black unless given). Tests find it by its text.

#include <string>

#include "UIKit/NSAttributedString.h"
#include "UIKit/UIView.h"

class UIBarLabel : public UIView {
public:
    using Ptr = std::shared_ptr<UIBarLabel>;

    void initWithFrame(CGRect frame) override;
    const std::string& text() const { return _text; }
    void setText(const std::string& text);
    const NSAttributes& attributes() const { return _attributes; }
    void setAttributes(const NSAttributes& attributes);

    std::string textForFinding() const override { return _text; }
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;

private:
    NSAttributes effectiveAttributes() const;
    std::string _text;
    NSAttributes _attributes;
};
