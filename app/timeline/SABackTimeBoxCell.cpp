/*
 * Builds the row's picture box once, gives it each new record, and on a tap hands the record last
 * set to the delegate, if that is still alive. setFileModel uses the box unchecked, so
 * initWithStyle must come first.
 */
#include "timeline/SABackTimeBoxCell.h"

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UITapGestureRecognizer.h"

void SABackTimeBoxCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    _videoBox = NSAlloc<SATimeSliderItemView>();
    _videoBox->initWithFrame(CGRectMake(lvAdaptedWidth(6), lvAdaptedWidth(8), lvAdaptedWidth(145), lvAdaptedWidth(84)));
    auto tap = NSNew<UITapGestureRecognizer>();
    // The cell owns the box and the box its recognizer, so a strong capture here would keep the
    // cell alive for good.
    std::weak_ptr<SABackTimeBoxCell> weak = self<SABackTimeBoxCell>();
    tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto cell = weak.lock()) cell->oneTap();
    });
    _videoBox->addGestureRecognizer(tap);
    contentView()->addSubview(_videoBox);
}

void SABackTimeBoxCell::setFileModel(SAVideoRecordFileModel::Ptr model) {
    _fileModel = std::move(model);
    _videoBox->setFileModel(_fileModel);
}

void SABackTimeBoxCell::oneTap() {
    if (auto delegate = timeBoxDelegate.lock()) delegate->timeBoxClickCallBackModel(_fileModel);
}
