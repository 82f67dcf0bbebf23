#pragma once
// The device menu of the home tab: a white card of square buttons, three a row, over a dimmed screen.
// It draws the menu items it is given, marks the cloud-storage state, the unread-alarm dot and the
// privacy switch, and reports the tapped item with the record to the block. The privacy button flips
// the record's `enable` and leaves the pop-up open; any other button closes it first. Offline a tap
// only shows "network_error". A touch outside the buttons closes it without calling the block.

#include <functional>
#include <memory>
#include <vector>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIViewController.h"
#include "home/SADeviceBaseModel.h"
#include "home/SAHomeSetButton.h"

class SAHomeDeviceSetVC : public UIViewController {
public:
    using Ptr = std::shared_ptr<SAHomeDeviceSetVC>;
    using Block = std::function<void(const SADeviceBaseModel::Ptr& model, const NSDictionary& item)>;

    // Set before presentation. Items are maps with "title", "image", "selectImage" and "key", in display order.
    const std::vector<NSDictionary>& sets() const { return _sets; }
    void setSets(std::vector<NSDictionary> sets) { _sets = std::move(sets); }
    const SADeviceBaseModel::Ptr& model() const { return _model; }
    void setModel(SADeviceBaseModel::Ptr model) { _model = std::move(model); }
    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }

    // The button of the item keyed "PrivatePattern"; nil when the menu has none.
    const SAHomeSetButton::Ptr& privateBtn() const { return _privateBtn; }
    const UIView::Ptr& card() const { return _card; }
    // In item order, tag = index.
    const std::vector<SAHomeSetButton::Ptr>& buttons() const { return _buttons; }
    // The cloud-state tag on the cloud-storage item; nil when the menu has none.
    const UIButton::Ptr& cloudTag() const { return _cloudTag; }

    void viewDidLoad() override;
    void setupView();
    void btnClick(const UIButton::Ptr& button);
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

private:
    std::vector<NSDictionary> _sets;
    SADeviceBaseModel::Ptr _model;
    Block _block;
    UIView::Ptr _card;
    std::vector<SAHomeSetButton::Ptr> _buttons;
    SAHomeSetButton::Ptr _privateBtn;
    UIButton::Ptr _cloudTag;
};
