/*
 * Shows one NVR channel from its model: initWithStyle creates the labels and the line once,
 * setMyShareModel writes the texts, and layoutSubviews places the name itself and leaves the count
 * and the line to SAShareRowParts.
 */
#include "share/SAShareNVRTableViewCell.h"

#include "share/SAShareRowParts.h"
#include "share/SAShareUnits.h"

void SAShareNVRTableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    const auto& content = contentView();
    _nameLabel = SAShareRowParts::label(15, "#191F25");
    _accountLabel = SAShareRowParts::label(13, "#999999", NSTextAlignmentRight);
    _lineView = SAShareRowParts::line();
    // The explicit conversions give the braced list a single element type, which the loop needs to
    // deduce it.
    for (const UIView::Ptr& view : {UIView::Ptr(_nameLabel), UIView::Ptr(_accountLabel), _lineView}) content->addSubview(view);
}

void SAShareNVRTableViewCell::setMyShareModel(SAMyShareModel::Ptr model) {
    _myShareModel = std::move(model);
    if (!_myShareModel) return;
    _nameLabel->setText(_myShareModel->channelName);
    _accountLabel->setText(SAShareRowParts::shareCountText(_myShareModel->shareCount));
    setNeedsLayout();
}

void SAShareNVRTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    _nameLabel->setFrame(CGRectMake(shareUnit(30), shareUnit(26), shareUnit(176), shareUnit(44)));
    SAShareRowParts::layoutCountAndLine(_accountLabel, _lineView, size);
}
