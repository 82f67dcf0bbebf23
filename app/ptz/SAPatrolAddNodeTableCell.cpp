/*
 * Adds a choice mark to the shared preset row. The mark is read from the preset's isAddNode
 * whenever setModel runs, so a changed flag shows only after the row is filled again, as a table
 * reload does.
 */
#include "ptz/SAPatrolAddNodeTableCell.h"

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIImage.h"

void SAPatrolAddNodeTableCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SAPTZPresetRowCell::initWithStyle(style, reuseIdentifier);
    _markImageView = UIImageView::imageViewWithImage(UIImage::imageNamed("inputbox_normal"));
    contentView()->addSubview(_markImageView);
}

void SAPatrolAddNodeTableCell::setModel(SAPresetModel::Ptr model) {
    SAPTZPresetRowCell::setModel(std::move(model));
    // Reads _model, not the parameter, which was moved from in the line above.
    _markImageView->setImage(UIImage::imageNamed(_model && _model->isAddNode ? "inputbox_selected" : "inputbox_normal"));
}

void SAPatrolAddNodeTableCell::layoutSubviews() {
    SAPTZPresetRowCell::layoutSubviews();
    const CGFloat width = contentView()->bounds().size.width;
    // The mark's middle, 37 + 8 = 45, lines up with the picture's.
    _markImageView->setFrame(CGRectMake(width - lvAdaptedWidth(32), lvAdaptedWidth(37), lvAdaptedWidth(16), lvAdaptedWidth(16)));
}
