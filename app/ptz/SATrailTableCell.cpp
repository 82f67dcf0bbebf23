/*
 * Shows a trail's state in its row and reports taps as type 1 or 2; a tap does nothing once the
 * delegate is gone.
 */
#include "ptz/SATrailTableCell.h"

#include "Foundation/NSBundle.h"

void SATrailTableCell::setModel(SATrailModel::Ptr model) {
    _model = std::move(model);
    const bool running = _model && _model->bStart;
    openButton()->setSelected(running);
    titleLabel()->setText(_model ? numberedTitle("ptz_trail", _model->trailid) : std::string());
    subTitleLabel()->setText(NSLocalizedString(_model && _model->node_cnt != 0 ? "device_already_set" : "notSet", ""));
    setButton()->setTitle(NSLocalizedString("ptz_record_text", ""), UIControlStateNormal);
}

void SATrailTableCell::openButtonClick() { tell(1); }
void SATrailTableCell::setButtonClick() { tell(2); }

// setModel leaves _indexPath alone, so a reused row needs its path set too.
void SATrailTableCell::tell(NSInteger type) {
    if (auto delegate = _trailCellDelegate.lock()) delegate->trailCellClickCallBackType(type, _indexPath);
}
