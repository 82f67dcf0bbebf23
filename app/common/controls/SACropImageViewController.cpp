/*
 * Shows the supplied picture in a crop view with a title over it and a two-button bar below, and
 * hands the cut result to a block. The accessors build the views lazily; viewDidLoad adds them,
 * configures the crop view and ties everything together with constraints. Both buttons end in
 * dismissal, after the matching block has been called if one is set.
 */
#include "common/controls/SACropImageViewController.h"

#include "Foundation/NSBundle.h"
#include "Masonry/MASConstraintMaker.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"

namespace {

UIButton::Ptr barButton(const std::string& title, const char* colour) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setBackgroundColor(UIColor::whiteColor());
    button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(LVColor::lv_colorWithHexString(colour), UIControlStateNormal);
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(-8, -8, -8, -8));
    return button;
}

}  // namespace

const TKImageView::Ptr& SACropImageViewController::cropImageView() {
    if (!_cropImageView) {
        _cropImageView = NSNew<TKImageView>();
        _cropImageView->setBackgroundColor(UIColor::blackColor());
    }
    return _cropImageView;
}

// Overrides the base page's accessor, so a caller going through the base type also gets this white
// label.
UILabel::Ptr SACropImageViewController::titleLab() {
    if (!_titleLab) {
        _titleLab = NSNew<UILabel>();
        _titleLab->setFont(UIFont::systemFontOfSize(17));
        _titleLab->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
        _titleLab->setText(NSLocalizedString("langue_Clip", ""));
    }
    return _titleLab;
}

const UIButton::Ptr& SACropImageViewController::deleteBtn() {
    if (!_deleteBtn) {
        _deleteBtn = barButton(NSLocalizedString("tvm_cancel", ""), "#333333");
        auto weakSelf = NSWeak(this);
        // The page holds the button and the button holds this handler, so a strong capture would
        // close a cycle. shared_from_this also means the page must already be owned by a shared
        // pointer when the button is first asked for.
        _deleteBtn->addTarget(
            shared_from_this(),
            [weakSelf](const std::shared_ptr<UIControl>&, UIEvent*) {
                if (auto self = weakSelf.lock()) self->deleteBtnAction();
            },
            UIControlEventTouchUpInside, "deleteBtnAction");
    }
    return _deleteBtn;
}

const UIButton::Ptr& SACropImageViewController::shareBtn() {
    if (!_shareBtn) {
        _shareBtn = barButton(NSLocalizedString("tvm_sure", ""), "#46B2FF");
        auto weakSelf = NSWeak(this);
        _shareBtn->addTarget(
            shared_from_this(),
            [weakSelf](const std::shared_ptr<UIControl>&, UIEvent*) {
                if (auto self = weakSelf.lock()) self->shareBtnAction();
            },
            UIControlEventTouchUpInside, "shareBtnAction");
    }
    return _shareBtn;
}

void SACropImageViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto page = view();
    // Added first so that the title, which lies over it, and the bar are drawn above it.
    page->addSubview(cropImageView());
    setUpCropView();

    auto title = titleLab();
    page->addSubview(title);
    mas_makeConstraints(title, [&](MASConstraintMaker& make) {
        make.centerX().equalTo(page);
        make.top().equalTo(page).offset(lvAdaptedWidth(12));
    });

    auto bar = NSNew<UIView>();
    bar->setBackgroundColor(UIColor::whiteColor());
    page->addSubview(bar);
    mas_makeConstraints(bar, [&](MASConstraintMaker& make) {
        make.left().right().equalTo(page);
        make.height().equalTo(lvAdaptedWidth(44));
        // The negative offset lifts the bar clear of the bottom safe area.
        make.bottom().equalTo(page).offset(-lvTabbarSafeBottomMargin());
    });

    for (const auto& button : {deleteBtn(), shareBtn()}) {
        bar->addSubview(button);
        mas_makeConstraints(button, [&](MASConstraintMaker& make) {
            make.top().equalTo(bar);
            make.width().equalTo(lvScreenWidth() / 2);
            make.height().equalTo(lvAdaptedWidth(44));
            // Calling deleteBtn() in the list has already filled _deleteBtn, so the comparison can
            // tell the two apart. On a screen 390 wide each button is 195 wide, one held to each
            // side.
            if (button == _deleteBtn)
                make.left().equalTo(bar);
            else
                make.right().equalTo(bar);
        });
    }

    // Left until the bar is in the page, because the bottom edge is tied to the bar's top and such
    // a constraint needs both views under a common ancestor.
    mas_makeConstraints(cropImageView(), [&](MASConstraintMaker& make) {
        make.top().left().right().equalTo(page);
        make.bottom().equalTo(mas_top(bar));
    });
}

void SACropImageViewController::setUpCropView() {
    auto crop = cropImageView();
    // The picture is read here, during loading; setPrepareImage alone does not touch the crop
    // view.
    crop->setToCropImage(_prepareImage);
    crop->setShowMidLines(false);
    crop->setNeedScaleCrop(true);
    crop->setShowCrossLines(false);
    crop->setCornerBorderInImage(false);
    crop->setCropAreaCornerWidth(44);
    crop->setCropAreaCornerHeight(44);
    crop->setMinSpace(30);
    crop->setCropAreaCornerLineColor(UIColor::whiteColor());
    crop->setCropAreaBorderLineColor(UIColor::whiteColor());
    crop->setCropAreaCornerLineWidth(6);
    crop->setCropAreaBorderLineWidth(4);
    crop->setCropAreaMidLineWidth(20);
    crop->setCropAreaMidLineHeight(6);
    crop->setCropAreaMidLineColor(UIColor::whiteColor());
    crop->setCropAreaCrossLineColor(UIColor::whiteColor());
    crop->setCropAreaCrossLineWidth(4);
    crop->setInitialScaleFactor(0.8);
    // A ratio of 1 keeps the crop area square.
    crop->setCropAspectRatio(1);
}

void SACropImageViewController::deleteBtnAction() {
    if (_cancelBlock) _cancelBlock();
    dismissViewControllerAnimated(true);
}

void SACropImageViewController::shareBtnAction() {
    // The cut is taken at the moment of the tap and delivered before dismissal starts; with no
    // block set the page just closes.
    if (_cropImageBlock) _cropImageBlock(cropImageView()->currentCroppedImage());
    dismissViewControllerAnimated(true);
}

// Not calling the base stops UIKit's default passing of the touch up the responder chain.
void SACropImageViewController::touchesBegan(const UITouchSet&, UIEvent*) {}
