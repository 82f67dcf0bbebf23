/*
 * Fills a timed task's row from its model and sends both button taps through one weakly held
 * delegate, leaving the model unchanged.
 */
#include "ptz/SATimeTaskTableCell.h"

#include "Foundation/NSBundle.h"

void SATimeTaskTableCell::setModel(SATimeTaskModel::Ptr model) {
    _model = std::move(model);
    openButton()->setSelected(_model && _model->bEnable);
    titleLabel()->setText(_model ? numberedTitle("ptz_task_text", _model->taskid) : std::string());
    // The kind is judged by list_id alone: 0 shows the not-set text even when taskName is filled.
    subTitleLabel()->setText(_model && _model->list_id != 0 ? _model->taskName : NSLocalizedString("ptz_no_set", ""));
    setButton()->setTitle(NSLocalizedString("ptz_set", ""), UIControlStateNormal);
}

void SATimeTaskTableCell::openButtonClick() { tell(1); }
void SATimeTaskTableCell::setButtonClick() { tell(2); }

void SATimeTaskTableCell::tell(NSInteger type) {
    if (auto delegate = _timeTaskCellDelegate.lock()) delegate->timeTaskCellClickCallBackType(type, _indexPath);
}
