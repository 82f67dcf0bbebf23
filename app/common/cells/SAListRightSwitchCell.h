/*
 * Joins a cell to its owner through a one-method delegate interface, so the cell needs to know
 * nothing of the owner's type. The delegate hears the new state but not which row or cell it came
 * from.
 */
#pragma once
// A list row of a title and a system switch whose turns go to a delegate.

#include <memory>

#include "UIKit/UITableViewCell.h"
#include "common/cells/SAListBaseItem.h"

#include "UIKit/Forward.h"

class SwitchControlDelegate {
public:
    virtual ~SwitchControlDelegate() = default;
    virtual void switchControlAction(bool isOn) = 0;
};

class SAListRightSwitchCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAListRightSwitchCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    // The label, switch and line are null until initWithStyle has run.
    const std::shared_ptr<UILabel>& itemLabel() const { return _itemLabel; }
    const std::shared_ptr<UISwitch>& controlSwitch() const { return _controlSwitch; }
    const UIView::Ptr& line() const { return _line; }
    std::weak_ptr<SwitchControlDelegate> delegate() const { return _delegate; }
    // The cell does not keep the delegate alive; the caller must hold it for as long as turns are
    // to be reported.
    void setDelegate(std::weak_ptr<SwitchControlDelegate> delegate) { _delegate = std::move(delegate); }

    // The label shows the row's title.
    void addDataWithModel(const SAListBaseItem::Ptr& item);
    void switchAction(const std::shared_ptr<UISwitch>& sender);

private:
    void configViews();

    std::shared_ptr<UILabel> _itemLabel;
    std::shared_ptr<UISwitch> _controlSwitch;
    UIView::Ptr _line;
    std::weak_ptr<SwitchControlDelegate> _delegate;
};
