#pragma once
// The cell of a connection-settings row: the name, the value field (tagged with the row's tag, editable by the
// row, hidden characters only for the password, the placeholder only for the nickname and the password), the
// show/hide button of a secret row and the bottom line; edits reach the delegate with the text and the tag.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITextField.h"
#include "settings/SALinkSetModel.h"

class SALinkSetCellDelegate {
public:
    virtual ~SALinkSetCellDelegate() = default;
    virtual void linkSetCellChanged(const std::string& text, NSInteger tag) = 0;
};

class SALinkSetCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SALinkSetCell>;
    static constexpr const char* reuseIdentifier = "SALinkSetCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setContentWithModel(const SALinkSetModel::Ptr& model);
    void layoutSubviews() override;
    // The field's text changed (the user typed).
    void textChanged();
    void showHidePressed();

    std::weak_ptr<SALinkSetCellDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<SALinkSetCellDelegate> delegate) { _delegate = std::move(delegate); }
    const std::shared_ptr<UILabel>& nameLabel() const { return _nameLabel; }
    const UITextField::Ptr& textField() const { return _textField; }
    const UIButton::Ptr& showButton() const { return _showButton; }
    const UIView::Ptr& lineView() const { return _lineView; }

private:
    std::weak_ptr<SALinkSetCellDelegate> _delegate;
    std::shared_ptr<UILabel> _nameLabel;
    UITextField::Ptr _textField;
    UIButton::Ptr _showButton;
    UIView::Ptr _lineView;
};
