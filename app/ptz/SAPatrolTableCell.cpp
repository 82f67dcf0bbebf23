/*
 * Fills a patrol row from its model and reports taps to a weakly held delegate: 1 for the switch,
 * 2 for the set button, together with the index path last set on the cell.
 */
#include "ptz/SAPatrolTableCell.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"

void SAPatrolTableCell::setModel(SAPatrolModel::Ptr model) {
    _model = std::move(model);
    if (!_model) return;
    openButton()->setSelected(_model->bStart);
    // The shown number is one above the id, so patrolid 0 ends in "-1".
    titleLabel()->setText(NSString::stringWithFormat("%@-%d", NSLocalizedString("cruise_line", ""), _model->patrolid + 1));
    const size_t nodes = _model->preset.size();
    subTitleLabel()->setText(nodes > 0 ? NSString::stringWithFormat(NSLocalizedString("yuzhidain_count", ""), int(nodes))
                                       : NSLocalizedString("device_not_set", ""));
    setButton()->setTitle(NSLocalizedString("mset", ""), UIControlStateNormal);
}

void SAPatrolTableCell::openButtonClick() { raise(1); }
void SAPatrolTableCell::setButtonClick() { raise(2); }

void SAPatrolTableCell::raise(NSInteger type) {
    if (auto delegate = _patrolCellDelegate.lock()) delegate->patrolCellClickCallBackType(type, _indexPath);
}
