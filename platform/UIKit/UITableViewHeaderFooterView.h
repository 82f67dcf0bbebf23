#pragma once
// A section's header or footer: the view the table makes for a section title (and the base of
// reusable custom ones). Its textLabel shows the title as the platform's iOS 10-12 tables: grouped
// headers in grey capitals of 13 points at 15 from the left, 7 above the bottom; grouped footers in grey
// 13 points from 7 below the top, wrapping; plain headers in bold 17 points on a light grey band.
// Main thread only.

#include <memory>
#include <string>

#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

class UITableViewHeaderFooterView : public UIView {
public:
    using Ptr = std::shared_ptr<UITableViewHeaderFooterView>;
    enum class Kind { PlainHeader, PlainFooter, GroupedHeader, GroupedFooter };

    void initWithFrame(CGRect frame) override;
    virtual void initWithReuseIdentifier(const std::string& reuseIdentifier);

    const std::string& reuseIdentifier() const { return _reuseIdentifier; }
    const UIView::Ptr& contentView() const { return _contentView; }
    UIView::Ptr backgroundView() const { return _backgroundView; }
    void setBackgroundView(UIView::Ptr view);
    // Made on first use, in the content view.
    std::shared_ptr<UILabel> textLabel();
    // The title: the label's text (grouped headers keep it in capitals, as the platform's table did).
    const std::string& text() const { return _text; }
    void setText(const std::string& text);
    Kind kind() const { return _kind; }
    void setKind(Kind kind);
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    std::string textForFinding() const override { return _text; }

private:
    std::string _reuseIdentifier;
    std::string _text;
    Kind _kind = Kind::PlainHeader;
    UIView::Ptr _contentView, _backgroundView;
    std::shared_ptr<UILabel> _textLabel;
    void styleLabel();
};
