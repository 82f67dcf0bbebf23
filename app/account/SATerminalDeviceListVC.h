/*
 * Declares the model a terminal reply is mapped into, the cell that draws it and the page that
 * owns the list. The page hands its model pointers to the cells, so a changed name shows after a
 * reload without a new request. Setting a model only prepares the cell's texts and name width; the
 * frames follow in layoutSubviews.
 */
#pragma once
// The terminals the account is signed in on, as the service lists them: a tap renames one, a swipe removes
// one. This phone's rows carry a mark. A removal leaves the list only once the service accepted it, and a
// refused rename or removal shows the code's text.

#include <memory>
#include <string>
#include <vector>

#include "MJExtension/MJExtension.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"
#include "shell/SABaseViewController.h"

// One entry of the service's list, shared by pointer between the page, its cells and running
// requests.
class SATerminalDeviceModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SATerminalDeviceModel>;

    std::string terminalId;
    // The name shown and edited in the list; it is filled from the key "terminalName", not from a
    // key of its own name.
    std::string phoneModel;
    std::string lastLoginTime;

    // Two properties differ from their keys in the reply and name them as the third argument;
    // lastLoginTime gives none.
    static void mj_describe(MJKeyValues<SATerminalDeviceModel>& map) {
        map.property("terminalId", &SATerminalDeviceModel::terminalId, "terminalID")
            .property("phoneModel", &SATerminalDeviceModel::phoneModel, "terminalName")
            .property("lastLoginTime", &SATerminalDeviceModel::lastLoginTime);
    }
};

class SATerminalDeviceCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SATerminalDeviceCell>;
    // Registration and dequeuing both use this constant, which keeps them in step.
    static constexpr const char* reuseIdentifier = "SATerminalDeviceCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& identifier) override;
    void setModel(const SATerminalDeviceModel::Ptr& model);
    const SATerminalDeviceModel::Ptr& model() const { return _model; }
    void layoutSubviews() override;

    const UILabel::Ptr& nameLab() const { return _nameLab; }
    const UILabel::Ptr& timeLab() const { return _timeLab; }
    const UILabel::Ptr& tipsLab() const { return _tipsLab; }
    CGFloat nameLabWidthCons() const { return _nameLabWidthCons; }

private:
    SATerminalDeviceModel::Ptr _model;
    UILabel::Ptr _nameLab, _timeLab, _tipsLab;
    // In points; written by initWithStyle and setModel, read by layoutSubviews.
    CGFloat _nameLabWidthCons = 0;
};

// Must be owned by a shared_ptr before its view loads, since viewDidLoad passes shared_from_this
// to the table.
class SATerminalDeviceListVC : public SABaseViewController, public UITableViewDelegate, public UITableViewDataSource {
public:
    using Ptr = std::shared_ptr<SATerminalDeviceListVC>;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void loadList();
    // Needs a valid index, while removeTerminalAtIndex ignores one out of range.
    void renameTerminalAtIndex(size_t index);
    void removeTerminalAtIndex(size_t index);

    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    // Matches the cell's layout: the time line ends at 40 + 18 = 58, which leaves 14 below it, as
    // above the name.
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 72; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    UISwipeActionsConfiguration::Ptr trailingSwipeActionsConfigurationForRowAtIndexPath(UITableView& tableView,
                                                                                      const NSIndexPath& indexPath) override;

    const std::vector<SATerminalDeviceModel::Ptr>& sources() const { return _sources; }
    const std::string& terminalName() const { return _terminalName; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const UILabel::Ptr& loginLabel() const { return _loginLabel; }
    const UILabel::Ptr& desLabel() const { return _desLabel; }

private:
    // In table order: row n shows element n.
    std::vector<SATerminalDeviceModel::Ptr> _sources;
    // The trimmed text of the rename dialog, one for the whole page; each new dialog overwrites
    // it.
    std::string _terminalName;
    UITableView::Ptr _tableView;
    UILabel::Ptr _loginLabel, _desLabel;
};
