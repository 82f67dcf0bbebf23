/*
 * Builds, lays out and fills one cell of the preset grid. The subviews are created once when the
 * cell is initialised, and configCellWithModel then refills them for each preset, taking the frame
 * and the delete button from flags on the model. A tap on delete asks first and then hands the
 * preset to the delegate; the cell removes nothing itself.
 */
#include "ptz/SAPresetListCell.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/alerts/SAAlertView.h"

namespace {

constexpr CGFloat kDeleteSide = 22;
constexpr CGFloat kTextGap = 4;
constexpr CGFloat kTextRow = 20;  // the number and the name under the picture

}  // namespace

void SAPresetListCell::initWithFrame(CGRect frame) {
    UICollectionViewCell::initWithFrame(frame);
    awakeFromNib();
}

void SAPresetListCell::awakeFromNib() {
    contentView()->setBackgroundColor(UIColor::whiteColor());
    auto picture = UIImageView::imageViewWithImage(UIImage::imageNamed("picPresetDefault"));
    picture->setContentMode(UIViewContentModeScaleAspectFill);
    picture->setClipsToBounds(true);
    contentView()->addSubview(picture);
    auto number = UILabel::labelWithFrame(CGRectZero);
    number->setFont(UIFont::systemFontOfSize(12, UIFontWeightMedium));
    number->setTextColor(LVColor::lv_colorWithHexString("#46B2FF"));
    contentView()->addSubview(number);
    auto name = UILabel::labelWithFrame(CGRectZero);
    name->setFont(UIFont::systemFontOfSize(12));
    name->setTextColor(LVColor::lv_colorWithHexString("#4A4B5B"));
    name->setLineBreakMode(NSLineBreakByTruncatingTail);
    contentView()->addSubview(name);
    auto remove = UIButton::buttonWithType(UIButtonTypeCustom);
    remove->setImage(UIImage::imageNamed("preset_delete"), UIControlStateNormal);
    auto weak = NSWeak<SAPresetListCell>(this);
    remove->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto cell = weak.lock()) cell->deletPresetAction();
    }, UIControlEventTouchUpInside, "deletPresetAction:");
    contentView()->addSubview(remove);
    // The members are weak, and the content view is what keeps the subviews alive. They can
    // therefore be set from the local strong pointers only after addSubview, and each use has to
    // lock them.
    _presetImg = picture;
    _numLabel = number;
    _presetNameLabel = name;
    _deletBtn = remove;

    // Starts hidden; the model's isDeleteStatus decides once the cell is configured.
    remove->setHidden(true);
    picture->layer()->setBorderColor(LVColor::lv_colorWithHexString("#46B2FF")->CGColor());
    picture->layer()->setBorderWidth(1);
}

void SAPresetListCell::layoutSubviews() {
    UICollectionViewCell::layoutSubviews();
    const CGSize size = contentView()->bounds().size;
    // A cell shorter than its picture's proportion keeps the row of texts and shortens the picture.
    const CGFloat pictureHeight = std::max<CGFloat>(0, std::min(size.width * 62 / 109, size.height - kTextGap - kTextRow));
    const CGFloat textTop = pictureHeight + kTextGap;
    const CGFloat textHeight = size.height - textTop;
    if (auto picture = presetImg()) picture->setFrame(CGRectMake(0, 0, size.width, pictureHeight));
    CGFloat numberWidth = 0;
    if (auto number = numLabel()) {
        // The number takes just the width it needs and the name gets the rest, so a longer number
        // moves the name to the right.
        numberWidth = number->sizeThatFits(CGSizeMake(size.width, textHeight)).width;
        number->setFrame(CGRectMake(0, textTop, numberWidth, textHeight));
    }
    if (auto name = presetNameLabel())
        name->setFrame(CGRectMake(numberWidth + kTextGap, textTop, size.width - numberWidth - kTextGap, textHeight));
    if (auto remove = deletBtn()) remove->setFrame(CGRectMake(size.width - kDeleteSide, 0, kDeleteSide, kDeleteSide));
}

void SAPresetListCell::configCellWithModel(const SAPresetModel::Ptr& model) {
    _model = model;
    if (!_model) return;
    if (auto remove = deletBtn()) remove->setHidden(!_model->isDeleteStatus);
    if (auto number = numLabel()) number->setText(NSString::stringWithFormat("%d", _model->presetno));
    if (auto name = presetNameLabel()) name->setText(NSString::stringWithFormat("%@", _model->name));
    if (auto picture = presetImg()) picture->layer()->setBorderWidth(_model->isShowBorder ? 1 : 0);
    // A new number can have another width, so the name's frame must be worked out again.
    setNeedsLayout();
}

void SAPresetListCell::deletPresetAction() {
    if (!_model) return;
    auto weak = NSWeak<SAPresetListCell>(this);
    // Holds the preset the question names. If the cell is reused for another preset while the
    // alert is open, the answer still concerns this one.
    auto model = _model;
    SAAlertView::showWithTitle(NSString::stringWithFormat(NSLocalizedString("ptz_set_deletPresetPoint", ""), _model->name), "",
                               {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")},
                               [weak, model](NSInteger index) {
        if (index != 1) return;
        auto cell = weak.lock();
        if (!cell) return;
        if (auto delegate = cell->_delegate.lock()) delegate->deletePresetPointWithModel(model, cell);
    });
}
