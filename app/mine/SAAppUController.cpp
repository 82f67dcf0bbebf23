/*
 * Builds the update card from top to bottom when the view loads: a running y carries the bottom
 * edge of one block to the next, and its final value becomes the card's height. The texts and the
 * forced flag are read from the model during that build, so setModel has to come before the view
 * loads; the download link is read later, at the tap. Both buttons end in _callBack, with 0 for
 * later and 1 for now.
 */
#include "mine/SAAppUController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"

namespace {

// The label comes back with a zero frame. The caller measures it with sizeThatFits, which needs
// the text and font set here, and then places it.
UILabel::Ptr updateLabel(const std::string& text, CGFloat size) {
    auto view = UILabel::labelWithFrame(CGRectZero);
    view->setText(text);
    view->setFont(UIFont::systemFontOfSize(size));
    view->setTextColor(UIColor::blackColor());
    return view;
}

UIColor::Ptr separatorGrey() { return UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 238 / 255.0, 1); }

}  // namespace

void SAAppUController::viewDidLoad() { setUI(); }

// Meant to run once per view: a second call would add another card over the first and repoint the
// members to the new one.
void SAAppUController::setUI() {
    auto root = view();
    // The transparency sits in the backdrop's colour, not in the view's alpha, which would fade
    // the card as well.
    root->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    const CGFloat width = lvAdaptedWidth(300);
    // The frame stays zero until the end of the method, because the height depends on the measured
    // texts.
    _card = UIView::viewWithFrame(CGRectZero);
    _card->setBackgroundColor(UIColor::whiteColor());
    _card->layer()->setCornerRadius(14);
    // Without clipping, the square upper corners of the header image would stick out past the
    // card's rounded ones.
    _card->setClipsToBounds(true);
    root->addSubview(_card);

    auto image = UIImageView::imageViewWithImage(UIImage::imageNamed("app_update_bg"));
    image->setFrame(CGRectMake(0, 0, width, 155));
    _card->addSubview(image);

    // With no model the layout runs on an empty one: the texts are blank and, as dd is not "YES",
    // the later button is shown. _model itself stays null, so updateButtonDidCliked still has to
    // check it.
    auto model = _model ? _model : NSNew<SAAppUpdateModel>();
    CGFloat y = 155 + 20;
    // Places a caption at x 15 with its value to the right, centred on the caption's height: with
    // a caption 17 high and a value 21 high, the value starts 2 points above top. It returns the
    // caption's bottom edge, so the value's height does not move the next row.
    auto pair = [&](const char* key, const std::string& value, UILabel::Ptr& valueLabel, CGFloat top) {
        auto name = updateLabel(NSLocalizedString(key, ""), 14);
        CGSize size = name->sizeThatFits({width, 100});
        name->setFrame(CGRectMake(15, top, size.width, size.height));
        _card->addSubview(name);
        valueLabel = updateLabel(value, 14);
        CGSize valueSize = valueLabel->sizeThatFits({width, 100});
        valueLabel->setFrame(CGRectMake(CGRectGetMaxX(name->frame()) + lvAdaptedWidth(12),
                                        top + (size.height - valueSize.height) / 2, valueSize.width, valueSize.height));
        _card->addSubview(valueLabel);
        return CGRectGetMaxY(name->frame());
    };
    y = pair("langue_NewV", model->aa, _versionLabel, y) + 5;
    y = pair("langue_NewVS", model->ee, _sizeLabel, y) + 5;
    auto contentTitle = updateLabel(NSLocalizedString("langue_NewVContent", ""), 14);
    CGFloat titleHeight = contentTitle->sizeThatFits({width - 30, 100}).height;
    contentTitle->setFrame(CGRectMake(15, y, width - 30, titleHeight));
    _card->addSubview(contentTitle);
    y += titleHeight + 5;

    auto notes = UILabel::labelWithFrame(CGRectZero);
    notes->setNumberOfLines(0);
    auto paragraph = NSAlloc<NSMutableParagraphStyle>();
    paragraph->setLineSpacing(5);
    // Two spaces replace missing notes, so the font and paragraph attributes below have characters
    // to apply to.
    std::string text = model->cc.empty() ? "  " : model->cc;
    notes->setAttributedText(NSAttributedString(
        text, {{NSFontAttributeName, UIFont::systemFontOfSize(14)},
               {NSParagraphStyleAttributeName, std::shared_ptr<NSParagraphStyle>(paragraph)}}));
    // The height limit is far beyond real notes, so this is the full wrapped height, line spacing
    // included.
    CGFloat notesHeight = notes->sizeThatFits({width - 30, 100000}).height;
    notes->setFrame(CGRectMake(0, 0, width - 30, notesHeight));
    _notesScrollView = NSAlloc<UIScrollView>();
    // The visible part stops at 200 points while the content size keeps the full height: notes 320
    // high scroll by 120, and notes 90 high get a view of 90 with nothing to scroll.
    _notesScrollView->initWithFrame(CGRectMake(15, y, width - 30, std::min<CGFloat>(notesHeight, 200)));
    _notesScrollView->setContentSize(CGSizeMake(width - 30, notesHeight));
    _notesScrollView->addSubview(notes);
    _card->addSubview(_notesScrollView);
    y = CGRectGetMaxY(_notesScrollView->frame()) + 22;

    auto line = UIView::viewWithFrame(CGRectMake(0, y, width, 0.7));
    line->setBackgroundColor(separatorGrey());
    _card->addSubview(line);
    y += 0.7;

    // The page owns the buttons and the buttons own their handlers, so a strong capture would form
    // a cycle and keep the page alive.
    auto weak = NSWeak(this);
    auto makeButton = [&](const char* key, const char* color, CGRect frame) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTitle(NSLocalizedString(key, ""), UIControlStateNormal);
        button->setTitleColor(LVColor::lv_colorWithHexString(color), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        button->setFrame(frame);
        _card->addSubview(button);
        return button;
    };
    // The match is exact: "yes", "1" or an empty text leaves the update optional.
    bool forced = model->dd == "YES";
    if (forced) {
        _updateButton = makeButton("langue_NewV_Now", "#0095FF", CGRectMake(0, y, width, 44));
    } else {
        _laterButton = makeButton("langue_NewV_After", "#565656", CGRectMake(0, y, width / 2, 44));
        _updateButton = makeButton("langue_NewV_Now", "#0095FF", CGRectMake(width / 2, y, width / 2, 44));
        // Centred on the seam between the buttons: for a width of 300 it runs from 149.65 to
        // 150.35. It is added after them so that it lies on top.
        auto middle = UIView::viewWithFrame(CGRectMake((width - 0.7) / 2, y, 0.7, 44));
        middle->setBackgroundColor(separatorGrey());
        _card->addSubview(middle);
        _laterButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->cancelButtonDidClicked();
        }, UIControlEventTouchUpInside, "cancelButtonDidClicked");
    }
    _updateButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->updateButtonDidCliked();
    }, UIControlEventTouchUpInside, "updateButtonDidCliked");
    y += 44;

    CGRect bounds = root->bounds();
    // y is now the whole card height. In bounds of 375 x 667, a card of 300 x 400 lands at 37.5,
    // 133.5.
    _card->setFrame(CGRectMake((bounds.size.width - width) / 2, (bounds.size.height - y) / 2, width, y));
    // With four flexible margins and a fixed size, the card stays centred when the root view is
    // resized later.
    _card->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                               UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
}

void SAAppUController::cancelButtonDidClicked() {
    // Leaving the parent may drop the last outside reference, and view() and _callBack are still
    // needed after it.
    auto self = shared_from_this();
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The text holds the day without a time, so repeated taps on one day store the same value.
    defaults->setObject(PlistValue(LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyy:MM:dd")), "ackey1");
    defaults->synchronize();
    removeFromParentViewController();
    view()->removeFromSuperview();
    // Reported last, when the day is stored and the page is already gone from the screen.
    if (_callBack) _callBack(0);
}

void SAAppUController::updateButtonDidCliked() {
    // Keeps the page alive through _callBack, whose receiver may release it.
    auto self = shared_from_this();
    // A missing model or a rejected link opens nothing, yet 1 is still reported.
    if (auto url = _model ? _model->downloadURL() : nullptr) UIApplication::sharedApplication()->openURL(url);
    if (_callBack) _callBack(1);
}
