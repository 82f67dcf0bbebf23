/*
 * Shows a device's serial number with an arrow and turns a tap anywhere on the header into opening
 * or closing its section. The state lives in the model's isOpen, and the arrow button is its
 * mirror image: selected means closed. loadData copies the state from model to button; a tap flips
 * the button, writes the result back to the model and then calls openHandler, so the owner can
 * reload its rows.
 */
#include "contractor/SAContractorsRemoteOperationHeaderView.h"


#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "contractor/SAContractorsRemoteOperationCell.h"

void SAContractorsRemoteOperationHeaderView::initWithReuseIdentifier(const std::string& reuseIdentifier) {
    UITableViewHeaderFooterView::initWithReuseIdentifier(reuseIdentifier);
    // A white view over the band the table gives plain headers.
    _backView = NSNew<UIView>();
    _backView->setBackgroundColor(UIColor::whiteColor());
    contentView()->addSubview(_backView);

    selectedButton = UIButton::buttonWithType(UIButtonTypeCustom);
    selectedButton->setImage(lvImageNamed("home_section_down"), UIControlStateNormal);
    selectedButton->setImage(lvImageNamed("home_section_down"), UIControlStateHighlighted);
    selectedButton->setImage(lvImageNamed("home_section_up"), UIControlStateSelected);
    selectedButton->setImage(lvImageNamed("home_section_up"), UIControlStateSelected | UIControlStateHighlighted);
    // The whole header takes the tap.
    selectedButton->setUserInteractionEnabled(false);
    _backView->addSubview(selectedButton);

    icon = NSNew<UIImageView>();
    icon->setImage(lvImageNamed("device_NVR"));
    _backView->addSubview(icon);

    titleLabel = SAContractorsRemoteOperationCell::makeTitleLabel();
    _backView->addSubview(titleLabel);

    setUserInteractionEnabled(true);
    // The recognizer belongs to this view and keeps the block, so the capture is weak to avoid a
    // cycle.
    auto weak = NSWeak<SAContractorsRemoteOperationHeaderView>(this);
    LVGesture::addTapGestureRecognizer(self<UIView>(), [weak](const UITapGestureRecognizer::Ptr&, const std::string&) {
        if (auto header = weak.lock()) header->selectedButtonDidClicked();
    });
}

void SAContractorsRemoteOperationHeaderView::prepareForReuse() {
    UITableViewHeaderFooterView::prepareForReuse();
    // A header waiting for reuse must not keep its old device alive, nor flip it or call the old
    // handler on a stray tap.
    model.reset();
    openHandler = nullptr;
}

void SAContractorsRemoteOperationHeaderView::layoutSubviews() {
    UITableViewHeaderFooterView::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    _backView->setFrame(CGRectMake(0, 0, size.width, size.height));
    selectedButton->setFrame(CGRectMake(18, (size.height - 18) / 2, 18, 18));
    const CGFloat side = lvAdaptedWidth(40);
    // Positions build on each other from the left: the icon starts at 18 + 18 + 15 = 51, and with
    // a side of 40 the title starts at 51 + 40 + 15 = 106.
    icon->setFrame(CGRectMake(selectedButton->frame().origin.x + 18 + 15, (size.height - side) / 2, side, side));
    titleLabel->setFrame(CGRectMake(icon->frame().origin.x + side + 15, (size.height - 18) / 2, 200, 18));
}

void SAContractorsRemoteOperationHeaderView::loadData(const SAContractorsRemoteOperationModel::Ptr& device) {
    model = device;
    // With no device the old title and arrow stay as they were; just the model is cleared.
    if (!device) return;
    titleLabel->setText(device->deviceSn);
    // Inverted on purpose of the images: an open device leaves the button unselected and shows
    // "home_section_down", a closed one shows "home_section_up".
    selectedButton->setSelected(!device->isOpen);
    selectedButton->setHidden(device->channelList.empty());
    setNeedsLayout();
}

void SAContractorsRemoteOperationHeaderView::selectedButtonDidClicked() {
    selectedButton->setSelected(!selectedButton->isSelected());
    // For an open device the button goes from unselected to selected, so isOpen becomes false.
    // This must come before openHandler, whose reload counts rows by isOpen.
    if (model) model->isOpen = !selectedButton->isSelected();
    if (openHandler) openHandler(model);
}
