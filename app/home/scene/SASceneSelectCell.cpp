/*
 * Draws a title and value row: initWithStyle creates the labels and the arrow, the two setters
 * fill them, and layoutSubviews splits the width between them. The setters write straight to the
 * labels, so initWithStyle must have run before either is called.
 */
#include "home/scene/SASceneSelectCell.h"

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "home/scene/SASceneReply.h"

void SASceneSelectCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setBackgroundColor(UIColor::whiteColor());
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    const double scale = SASceneReply::fontScale();
    _titleLab = NSNew<UILabel>();
    _titleLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _titleLab->setFont(UIFont::systemFontOfSize(15 * scale));
    contentView()->addSubview(_titleLab);
    _nameLab = NSNew<UILabel>();
    _nameLab->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    _nameLab->setFont(UIFont::systemFontOfSize(14 * scale));
    _nameLab->setTextAlignment(NSTextAlignmentRight);
    contentView()->addSubview(_nameLab);
    _arrow = NSNew<UIImageView>();
    _arrow->setImage(UIImage::imageNamed("cell_arrow"));
    contentView()->addSubview(_arrow);
}

// The string is kept beside the label so that title() returns what was set without asking the
// view.
void SASceneSelectCell::setTitle(const std::string& title) {
    _title = title;
    _titleLab->setText(title);
}

void SASceneSelectCell::setName(const std::string& name) {
    _name = name;
    _nameLab->setText(name);
}

void SASceneSelectCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    CGSize size = contentView()->bounds().size;
    // Title and value each get one half, so neither can run into the other. At a width of 375 the
    // title spans 15 to 187.5, the value 187.5 to 334, and the arrow starts at 344.
    const CGFloat half = size.width / 2;
    _titleLab->setFrame(CGRectMake(15, 0, half - 15, size.height));
    _arrow->setFrame(CGRectMake(size.width - 31, (size.height - 16) / 2, 16, 16));
    _nameLab->setFrame(CGRectMake(half, 0, std::max<CGFloat>(0, half - 41), size.height));
}
