/*
 * Shows a column of choices with a cancel button over the whole application window and reports the
 * chosen index. showWithButtonTitles drives the order: initWithButtonTitles builds the views, the
 * sheet joins the window, the constraints and the block are set, and animateIn runs last because
 * it needs both the row block and the cancel button. Rows carry their index in their tag, which
 * buttonClicked turns back into an index and setMainButtonIndex uses to find them again. Taps on
 * either kind of button end in removeFromSuperview.
 */
#include "common/alerts/SAActionSheetView.h"

#include "Foundation/NSBundle.h"
#include "Masonry/MASConstraintMaker.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "PLXUIKit/UIView+LVLine.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"

SAActionSheetView::Ptr SAActionSheetView::showWithButtonTitles(const std::vector<std::string>& titles,
                                                               ButtonClickedBlock block) {
    auto delegate = UIApplication::sharedApplication()->delegate();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) return nullptr;
    auto sheet = NSAlloc<SAActionSheetView>();
    sheet->initWithButtonTitles(titles);
    sheet->setTag(sheetTag);
    window->addSubview(sheet);
    // Constraints between two views need a common ancestor, so the sheet must already be in the
    // window here.
    mas_makeConstraints(sheet, [&](MASConstraintMaker& make) { make.edges().equalTo(window); });
    sheet->setButtonClickedBlock(std::move(block));
    sheet->animateIn();
    return sheet;
}

void SAActionSheetView::initWithButtonTitles(const std::vector<std::string>& titles) {
    UIView::initWithFrame(CGRectZero);
    setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    _buttonCount = 3;
    const CGFloat rowHeight = lvAdaptedWidth(50);
    const CGFloat width = lvScreenWidth() - lvAdaptedWidth(36);

    UIView::Ptr self = std::static_pointer_cast<UIView>(shared_from_this());
    // The cancel button is built first because the row block below is pinned to its top edge. The
    // sheet is therefore laid out from the bottom of the screen upwards.
    auto cancel = cancelBtn();
    addSubview(cancel);
    mas_makeConstraints(cancel, [&](MASConstraintMaker& make) {
        make.centerX().equalTo(self);
        // A negative offset moves the edge up: the button ends 10 adapted points above the bottom
        // safe margin.
        make.bottom().equalTo(self).offset(-(lvTabbarSafeBottomMargin() + lvAdaptedWidth(10)));
        make.width().equalTo(width);
        make.height().equalTo(rowHeight);
    });

    _contentView = UIView::viewWithFrame(CGRectZero);
    _contentView->setBackgroundColor(UIColor::whiteColor());
    addSubview(_contentView);
    mas_makeConstraints(_contentView, [&](MASConstraintMaker& make) {
        make.centerX().equalTo(self);
        make.width().equalTo(width);
        // The rows are placed by frame and give the block no height of their own, so it is set
        // here. Three titles need at least three row heights.
        make.height().greaterThanOrEqualTo(rowHeight * CGFloat(titles.size()));
        make.bottom().equalTo(mas_top(cancel)).offset(-lvAdaptedWidth(10));
    });

    // The sheet owns the block, the block its rows and the rows their handlers. A strong reference
    // in a handler would close that circle and keep the sheet alive for good.
    auto weak = NSWeak(this);
    for (size_t i = 0; i < titles.size(); ++i) {
        auto row = UIButton::buttonWithType(UIButtonTypeCustom);
        row->setFrame(CGRectMake(0, rowHeight * CGFloat(i), width, rowHeight));
        // The last row has no divider, as nothing follows it inside the block.
        if (i + 1 < titles.size()) LVLine::addBottomLine(row);
        // The third row gets tag 1002, and buttonClicked subtracts 1000 to report index 2. The
        // base also keeps the first row off tag 0, which views have by default.
        row->setTag(rowTagBase + NSInteger(i));
        row->setTitle(titles[i], UIControlStateNormal);
        row->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        row->setTitleColor(LVColor::lv_colorWithHexString("#333333"), UIControlStateNormal);
        row->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto sheet = weak.lock()) sheet->buttonClicked(std::static_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "buttonClicked:");
        _contentView->addSubview(row);
    }
}

const UIButton::Ptr& SAActionSheetView::cancelBtn() {
    if (!_cancelBtn) {
        _cancelBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        _cancelBtn->setBackgroundColor(UIColor::whiteColor());
        _cancelBtn->setTitle(NSLocalizedString("cancel", ""), UIControlStateNormal);
        _cancelBtn->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        _cancelBtn->setTitleColor(LVColor::lv_colorWithHexString("#7E8185"), UIControlStateNormal);
        auto weak = NSWeak(this);
        _cancelBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto sheet = weak.lock()) sheet->cancelAction();
        }, UIControlEventTouchUpInside, "cancelAction");
    }
    return _cancelBtn;
}

void SAActionSheetView::buttonClicked(const UIButton::Ptr& button) {
    // Holds the sheet until the method ends, since the block or the removal may drop the last
    // other reference to it.
    auto self = std::static_pointer_cast<SAActionSheetView>(shared_from_this());
    if (_buttonClickedBlock && button) _buttonClickedBlock(button->tag() - rowTagBase);
    removeFromSuperview();
}

void SAActionSheetView::cancelAction() { removeFromSuperview(); }

void SAActionSheetView::setMainButtonIndex(NSInteger index) {
    if (index < 0 || index >= _buttonCount || !_contentView) return;
    for (NSInteger i = 0; i < _buttonCount; ++i) {
        // A tag without a row gives null, and the loop passes over it.
        auto row = std::dynamic_pointer_cast<UIButton>(_contentView->viewWithTag(rowTagBase + i));
        if (!row) continue;
        bool main = i == index;
        row->setTitleColor(LVColor::lv_colorWithHexString(main ? "#46B2FF" : "#333333"), UIControlStateNormal);
        row->titleLabel()->setFont(main ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17));
    }
}

void SAActionSheetView::layoutSubviews() {
    UIView::layoutSubviews();
    // The corners are set again after each layout pass, because both views start with an empty
    // frame and get their real size from the constraints.
    if (_contentView) RectCorners::setRectCorners(_contentView, UIRectCornerAllCorners, lvAdaptedWidth(8));
    if (_cancelBtn) RectCorners::setRectCorners(_cancelBtn, UIRectCornerAllCorners, lvAdaptedWidth(8));
}

void SAActionSheetView::animateIn() {
    // The starting state is set outside the animation, so the change to full opacity and normal
    // size is what gets animated.
    setAlpha(0);
    _contentView->setTransform(CGAffineTransformMakeScale(1.2, 1.2));
    _cancelBtn->setTransform(CGAffineTransformMakeScale(1.2, 1.2));
    auto self = std::static_pointer_cast<SAActionSheetView>(shared_from_this());
    UIView::animateWithDuration(0.2, [self] {
        self->setAlpha(1);
        self->_contentView->setTransform(CGAffineTransformIdentity);
        self->_cancelBtn->setTransform(CGAffineTransformIdentity);
    });
}
