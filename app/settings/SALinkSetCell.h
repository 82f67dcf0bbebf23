#pragma once
// The cell of a connection-settings row: the name, the value field (tagged with the row's tag, editable by the
// row, hidden characters only for the password, the placeholder only for the nickname and the password), the
// show/hide button of a secret row and the bottom line; every edit reaches the delegate with the field and its tag.

#include <memory>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITextField.h"
#include "settings/SALinkSetModel.h"

// Told on every edit of a cell's field; it may change the field's text (a limit).
class TFCallBackDelegate {
public:
    virtual ~TFCallBackDelegate() = default;
    virtual void tfChangedWithString(const UITextField::Ptr& textField, NSInteger tag) = 0;
};

class SALinkSetCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SALinkSetCell>;
    static constexpr const char* reuseIdentifier = "SALinkSetCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setContentWithModel(const SALinkSetModel::Ptr& model);
    void layoutSubviews() override;
    // The field's text changed (the user typed).
    void editingAction();
    // The eye: hidden characters again only for the password while the eye is not selected.
    void secretAction();

    std::weak_ptr<TFCallBackDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<TFCallBackDelegate> delegate) { _delegate = std::move(delegate); }
    const std::shared_ptr<UILabel>& nameLabel() const { return _nameLabel; }
    const UITextField::Ptr& textField() const { return _textField; }
    const UIButton::Ptr& showButton() const { return _showButton; }
    const UIView::Ptr& lineView() const { return _lineView; }

private:
    std::weak_ptr<TFCallBackDelegate> _delegate;
    std::shared_ptr<UILabel> _nameLabel;
    UITextField::Ptr _textField;
    UIButton::Ptr _showButton;
    UIView::Ptr _lineView;
};
