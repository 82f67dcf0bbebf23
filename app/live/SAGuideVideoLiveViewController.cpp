#include "live/SAGuideVideoLiveViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"

void SAGuideVideoLiveViewController::setupUserView() {
    const auto a = [](CGFloat value) { return lvAdaptedWidth(value); };
    const CGFloat width = lvScreenWidth();
    const CGFloat top = lvStatusBarAndNavigationBarHeight() + userView()->frame().size.width * 9 / 16;
    _view1 = UIView::viewWithFrame(CGRectMake(0, top, width, a(90)));
    _view1->setTag(-1);
    userView()->addSubview(_view1);

    const auto icon = [&](const char* name, CGFloat right) {
        auto view = NSAlloc<UIImageView>();
        view->initWithImage(UIImage::imageNamed(name));
        view->setFrame(CGRectMake(right - a(60), 0, a(60), a(60)));
        _view1->addSubview(view);
        return view;
    };
    _addImageView2 = icon("guide_icon_PTZ", width - a(18));
    _addImageView1 = icon("guide_icon_voice", _addImageView2->frame().origin.x - a(34));

    const auto caption = [&](const char* key, const UIImageView::Ptr& under) {
        auto label = UILabel::labelWithFrame(CGRectZero);
        label->setFont(UIFont::boldSystemFontOfSize(14));
        label->setTextColor(LVColor::lv_colorWithHexString("#ffffff"));
        label->setText(NSLocalizedString(key, ""));
        // The two captions share the icons' pitch: a longer one wraps, centred, rather than run into its neighbour.
        label->setNumberOfLines(0);
        label->setTextAlignment(NSTextAlignmentCenter);
        const CGFloat room = a(60) + a(34) - a(8);
        CGSize size = label->sizeThatFits(CGSizeMake(room, 10000));
        size.width = std::min(size.width, room);
        label->setFrame(CGRectMake(CGRectGetMidX(under->frame()) - size.width / 2, CGRectGetMaxY(under->frame()) + a(8),
                                   size.width, size.height));
        _view1->addSubview(label);
        return label;
    };
    _titleLab1 = caption("Login_Voice_Intercom", _addImageView1);
    _titleLab2 = caption("Login_PTZ_Control", _addImageView2);
}
