#include "messagecenter/SAMessageTitleView.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIImage.h"

namespace {
constexpr CGFloat kTitleIconSide = 26;
}

void SAMessageTitleView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setUI();
}

CGSize SAMessageTitleView::intrinsicContentSize() const { return UILayoutFittingExpandedSize; }

UIButton::Ptr SAMessageTitleView::icon(const char* image, const char* selectedImage, const char* identifier) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    button->setImage(UIImage::imageNamed(selectedImage), UIControlStateSelected);
    LVButton::setLv_touchAreaInsets(button, UIEdgeInsetsMake(8, 8, 8, 8));
    button->setAccessibilityIdentifier(identifier);
    auto weak = NSWeak<SAMessageTitleView>(this);
    button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto view = weak.lock()) view->btnAction(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "btnAction:");
    addSubview(button);
    return button;
}

UIImageView::Ptr SAMessageTitleView::redDot(const UIButton::Ptr& on) {
    auto dot = NSAlloc<UIImageView>();
    dot->initWithFrame(CGRectZero);
    dot->setBackgroundColor(LVColor::lv_colorWithHexString("#FE5C5C"));
    dot->layer()->setCornerRadius(lvAdaptedWidth(2));
    dot->setClipsToBounds(true);
    dot->setHidden(true);
    on->addSubview(dot);
    return dot;
}

void SAMessageTitleView::setUI() {
    _leftBtn = icon("msg_warn_type_icon", "msg_warn_type_icon_sel", "messageWarnIcon");
    _centerBtn = icon("msg_pers_type_icon", "msg_pers_type_icon_sel", "messagePersonalIcon");
    _rightBtn = icon("msg_system_type_icon", "msg_system_type_icon_sel", "messageSystemIcon");
    _btnArr = {_leftBtn, _centerBtn, _rightBtn};
    _redDotImg1 = redDot(_leftBtn);
    _redDotImg2 = redDot(_centerBtn);
    _redDotImg3 = redDot(_rightBtn);
    _leftBtn->setSelected(true);
    layoutSubviews();
}

void SAMessageTitleView::layoutSubviews() {
    UIView::layoutSubviews();
    if (!_centerBtn) return;
    const CGSize size = bounds().size;
    const CGFloat x = (size.width - kTitleIconSide) / 2, y = (size.height - kTitleIconSide) / 2, gap = lvAdaptedWidth(25);
    _centerBtn->setFrame(CGRectMake(x, y, kTitleIconSide, kTitleIconSide));
    _leftBtn->setFrame(CGRectMake(x - gap - kTitleIconSide, y, kTitleIconSide, kTitleIconSide));
    _rightBtn->setFrame(CGRectMake(x + kTitleIconSide + gap, y, kTitleIconSide, kTitleIconSide));
    const CGFloat dot = lvAdaptedWidth(4);
    for (const auto& image : {_redDotImg1, _redDotImg2, _redDotImg3})
        image->setFrame(CGRectMake(kTitleIconSide - dot, 0, dot, dot));
}

void SAMessageTitleView::setBagesModel(SAMessageBagesModel::Ptr model) {
    _bagesModel = std::move(model);
    if (!_bagesModel) return;
    _redDotImg1->setHidden(_bagesModel->alarmCount <= 0);
    _redDotImg2->setHidden(_bagesModel->personalCount <= 0);
    _redDotImg3->setHidden(_bagesModel->systemCount <= 0);
}

void SAMessageTitleView::setCurrentIndex(int index) {
    _currentIndex = index;
    for (size_t i = 0; i < _btnArr.size(); ++i) _btnArr[i]->setSelected(int(i) == index);
}

void SAMessageTitleView::btnAction(const UIButton::Ptr& sender) {
    if (!sender) return;
    for (const auto& button : _btnArr) button->setSelected(false);
    sender->setSelected(true);
    for (size_t i = 0; i < _btnArr.size(); ++i)
        if (_btnArr[i] == sender) _currentIndex = int(i);
    if (auto delegate = deleagte()) delegate->clickTitleViewWithIndex(_currentIndex);
}
