/*
 * Builds a my-shares row once, then refills it as the table reuses it. The setters write the icon
 * and texts into views made by initWithStyle, and layoutSubviews places them later, once the
 * content view has its size.
 */
#include "share/SAMyShareTableViewCell.h"

#include <algorithm>

#include "UIKit/UIImage.h"
#include "share/SAShareRowParts.h"
#include "share/SAShareUnits.h"

void SAMyShareTableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    const auto& content = contentView();
    _headImageView = NSNew<UIImageView>();
    _headImageView->layer()->setCornerRadius(shareUnit(15));
    _headImageView->setClipsToBounds(true);
    _nameLabel = SAShareRowParts::label(15, "#191F25");
    _accountLabel = SAShareRowParts::label(13, "#999999", NSTextAlignmentRight);
    _lineView = SAShareRowParts::line();
    // The explicit conversions give the braced list a single element type, which the loop needs to
    // deduce it.
    for (const UIView::Ptr& view : {UIView::Ptr(_headImageView), UIView::Ptr(_nameLabel), UIView::Ptr(_accountLabel), _lineView})
        content->addSubview(view);
}

void SAMyShareTableViewCell::setIndexPath(const NSIndexPath& indexPath) {
    _indexPath = indexPath;
    _headImageView->setImage(UIImage::imageNamed("share_head_image_icon"));
}

void SAMyShareTableViewCell::setMyShareModel(SAMyShareModel::Ptr model) {
    _myShareModel = std::move(model);
    if (!_myShareModel) return;
    _nameLabel->setText(_myShareModel->deviceName.empty() ? _myShareModel->deviceSn : _myShareModel->deviceName);
    _accountLabel->setText(SAShareRowParts::shareCountText(_myShareModel->shareCount));
    // Asks for a later layout pass, since the new texts may need other frames.
    setNeedsLayout();
}

void SAMyShareTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    // The name's width is taken from the shorter screen side, so it stays the same in portrait and
    // landscape.
    const CGFloat shorter = std::min(lvScreenWidth(), lvScreenHeight());
    _headImageView->setFrame(CGRectMake(shareUnit(30), shareUnit(18), shareUnit(60), shareUnit(60)));
    // Measured from the icon's right edge, so the icon's frame has to be set first.
    const CGFloat nameX = CGRectGetMaxX(_headImageView->frame()) + shareUnit(20);
    const CGFloat nameWidth = shorter - (CGRectGetMaxX(_headImageView->frame()) + 20) - shareUnit(214) - 30;
    _nameLabel->setFrame(CGRectMake(nameX, shareUnit(26), std::max<CGFloat>(0, nameWidth), shareUnit(44)));
    SAShareRowParts::layoutCountAndLine(_accountLabel, _lineView, size);
}
