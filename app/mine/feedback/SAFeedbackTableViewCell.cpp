/*
 * Builds a feedback row's labels, mark and separator once, then places them by plain frame
 * arithmetic on each layout pass. setModel only changes the texts and setLineHidden only the
 * separator, so a reused row needs both calls to be fully up to date. Both touch views made in
 * initWithStyle, which therefore has to run first.
 */
#include "mine/feedback/SAFeedbackTableViewCell.h"

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"

namespace {

UILabel::Ptr rowLabel(const char* colour, NSTextAlignment alignment = NSTextAlignmentLeft) {
    auto label = NSNew<UILabel>();
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(LVColor::lv_colorWithHexString(colour));
    label->setTextAlignment(alignment);
    label->setNumberOfLines(1);
    return label;
}

}  // namespace

void SAFeedbackTableViewCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    const auto& content = contentView();
    content->setBackgroundColor(UIColor::whiteColor());
    _titleLabel = rowLabel("#191F25");
    _typeLabel = rowLabel("#46B2FF");
    _timeLabel = rowLabel("#999999", NSTextAlignmentRight);
    _markImageView = UIImageView::imageViewWithImage(lvImageNamed("feedback_mark"));
    _lineView = NSNew<UIView>();
    _lineView->setBackgroundColor(LVColor::lv_colorWithHexString("#EDEDEE"));
    for (const UIView::Ptr& view : {UIView::Ptr(_titleLabel), UIView::Ptr(_typeLabel), UIView::Ptr(_timeLabel),
                                    UIView::Ptr(_markImageView), _lineView})
        content->addSubview(view);
}

void SAFeedbackTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    const CGFloat cw = size.width, ch = size.height;
    // In design units the title ends at cw - 62 (32 + cw - 94) and the mark starts at cw - 54,
    // which leaves a gap of 8 between them.
    _titleLabel->setFrame(CGRectMake(lvDesignUnit(32), lvDesignUnit(30), cw - lvDesignUnit(94), lvDesignUnit(40)));
    const CGRect title = _titleLabel->frame();
    _typeLabel->setFrame(CGRectMake(title.origin.x, ch - lvDesignUnit(72), cw / 2, title.size.height));
    // Spans the row from its left edge and shares a line with the type label; the right alignment
    // keeps the texts at opposite ends. Its right edge, cw - 30, is also the mark's (cw - 54 +
    // 24).
    _timeLabel->setFrame(CGRectMake(0, _typeLabel->frame().origin.y, cw - lvDesignUnit(30), title.size.height));
    _markImageView->setFrame(CGRectMake(cw - lvDesignUnit(54), lvDesignUnit(94), lvDesignUnit(24), lvDesignUnit(24)));
    _lineView->setFrame(CGRectMake(lvDesignUnit(32), ch - lvDesignUnit(2), cw - lvDesignUnit(32), lvDesignUnit(2)));
}

void SAFeedbackTableViewCell::setModel(SAFeedbackListModel::Ptr model) {
    // A null model is allowed and blanks the three texts, so a reused row does not keep those of
    // its previous feedback.
    _model = std::move(model);
    _titleLabel->setText(_model ? _model->problem : "");
    _typeLabel->setText(_model ? NSLocalizedString(SAFeedbackListModel::listTypeKey(_model->type), "") : "");
    _timeLabel->setText(_model ? _model->addTime : "");
}

void SAFeedbackTableViewCell::setLineHidden(bool hidden) {
    _lineHidden = hidden;
    _lineView->setHidden(hidden);
}
