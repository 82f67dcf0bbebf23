/*
 * Builds the row's views once, then refills them from whichever model the cell is given.
 * configWithModel stores the model and derives topviewH from its row number; layoutSubviews later
 * turns topviewH into frames, so the two must stay in step. Typed text travels the other way, from
 * the input's change callback into the stored model.
 */
#include "contractor/SACompanyCerCell.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UIFont.h"

namespace {

constexpr CGFloat kCerCellSide = 20;
constexpr CGFloat kCerCellNameHeight = 20;
constexpr CGFloat kCerCellInputHeight = 36;

}  // namespace

void SACompanyCerCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
    contentView()->setBackgroundColor(UIColor::whiteColor());
    _topView = NSNew<UIView>();
    _topView->setClipsToBounds(true);
    _sectionName = NSNew<UILabel>();
    _sectionName->setFont(UIFont::systemFontOfSize(16, UIFontWeightMedium));
    _sectionName->setTextColor(LVColor::lv_colorWithHexString("191f25"));
    _topView->addSubview(_sectionName);
    _itemName = NSNew<UILabel>();
    _itemName->setFont(UIFont::systemFontOfSize(14));
    _inputTF = NSNew<XXTextField>();
    _inputTF->initWithFrame(CGRectZero);
    // Emoji go as they are typed and the text is cut to the row's limit.
    _inputTF->setInputType(XXTextField::InputTypeForbidEmoji);
    _inputTF->setFont(UIFont::systemFontOfSize(15));
    _inputTF->setTextColor(LVColor::lv_colorWithHexString("191f25"));
    contentView()->addSubview(_topView);
    contentView()->addSubview(_itemName);
    contentView()->addSubview(_inputTF);
    topView = _topView;
    sectionName = _sectionName;
    itemName = _itemName;
    inputTF = _inputTF;
    // The input keeps this callback and the cell owns the input, so a strong pointer here would
    // keep both alive for good. The model is looked up on each change, so a reused cell writes to
    // the row it shows now.
    auto weak = NSWeak<SACompanyCerCell>(this);
    _inputTF->setTextFieldChange([weak](XXTextField&, const std::string& text) {
        auto cell = weak.lock();
        if (cell && cell->model) cell->model->itemText = text;
    });
}

void SACompanyCerCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGFloat width = contentView()->bounds().size.width;
    const CGFloat inner = std::max<CGFloat>(0, width - 2 * kCerCellSide);
    _topView->setFrame(CGRectMake(0, 0, width, topviewH));
    _sectionName->setFrame(CGRectMake(kCerCellSide, 0, inner, topviewH));
    // On row 0 the name spans 29.5 to 49.5 and the input 51.5 to 87.5; with no strip they span 10
    // to 30 and 32 to 68. The form's row heights of 90 and 70 must keep room for this.
    _itemName->setFrame(CGRectMake(kCerCellSide, topviewH + 10, inner, kCerCellNameHeight));
    _inputTF->setFrame(CGRectMake(kCerCellSide, topviewH + 10 + kCerCellNameHeight + 2, inner, kCerCellInputHeight));
}

void SACompanyCerCell::configWithModel(const SACompanyItemModel::Ptr& row) {
    model = row;
    // Without a model the old texts stay on screen and edits go nowhere.
    if (!model) return;
    const bool first = model->pathRow == 0;
    // pathRow must already be set on the model, since it alone decides whether the strip shows.
    topviewH = first ? kStripHeight : 0;
    _topView->setHidden(!first);
    _sectionName->setText(model->sectionName);

    const std::string& name = model->itemName;
    NSAttributes grey{{NSForegroundColorAttributeName, LVColor::lv_colorWithHexString("#999999")},
                                        {NSFontAttributeName, UIFont::systemFontOfSize(14)}};
    NSMutableAttributedString title(name, grey);
    // The first character is the required mark; the staff contact is optional.
    if (title.length() > 0 && name != NSLocalizedString("mine_companyCer_staff", ""))
        title.addAttribute(NSForegroundColorAttributeName, LVColor::lv_colorWithHexString("fe5c5c"), NSMakeRange(0, 1));
    _itemName->setAttributedText(title);

    _inputTF->setAttributedPlaceholder(NSAttributedString(
        model->itemPlaceHolder, {{NSForegroundColorAttributeName, LVColor::lv_colorWithHexString("#999999")},
                                 {NSFontAttributeName, UIFont::systemFontOfSize(15)}}));
    // The phone row is found by its localized name, so this key must stay the one the form builds
    // the row with.
    _inputTF->setEnabled(!model->fromCerTeminal && name != NSLocalizedString("mine_companyCer_phne", ""));
    _inputTF->setMaxLength(model->limits);
    _inputTF->setText(model->itemText);
    _inputTF->setAccessibilityIdentifier("companyInput" + std::to_string(model->pathRow));
    // A reused cell may have changed between strip and no strip; without a new layout pass it
    // would keep the other row's frames.
    setNeedsLayout();
}
