/*
 * Gives pages their shared behaviour: a foreground observer registered on load, the way back, two
 * alerts and a sheet, and an empty state of picture and title. The alerts and the sheet build
 * their buttons through coloredAction, whose handlers carry copies of the caller's blocks and run
 * them when a button is chosen. The empty state goes through placeEmptyView on the main thread and
 * reuses one image view and one label, so a second call moves them instead of adding more. The
 * notification and text-edit callbacks hold the page weakly and do nothing once it is gone.
 */
#include "shell/SABaseViewController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSThread.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITextField.h"
#include "common/categories/UIColor+Extension.h"

// Removed by raw address, because a weak pointer to this page can no longer be locked once its
// destructor runs.
SABaseViewController::~SABaseViewController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void SABaseViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    auto weakSelf = NSWeak(this);
    // The block captures only the weak pointer, so the registration does not keep the page alive;
    // a strong one would stop the destructor, and with it the removal, from ever running.
    NSNotificationCenter::defaultCenter()->addObserver(
        weakSelf,
        [weakSelf](const NSNotification& note) {
            if (note.name() != UIApplicationWillEnterForegroundNotification) return;
            if (auto self = weakSelf.lock()) self->HSAppWillEnterForeground();
        },
        UIApplicationWillEnterForegroundNotification, nullptr);
}

UIView::Ptr SABaseViewController::emptyView() {
    if (!_emptyView) _emptyView = NSNew<UIView>();
    return _emptyView;
}

UIImageView::Ptr SABaseViewController::emptyImageView() {
    if (!_emptyImageView) _emptyImageView = NSNew<UIImageView>();
    return _emptyImageView;
}

UILabel::Ptr SABaseViewController::titleLab() {
    if (!_titleLab) {
        _titleLab = NSNew<UILabel>();
        CGRect screen = UIScreen::mainScreen()->bounds();
        // The smaller side is used so that the size is the same in portrait and landscape. A 390 x
        // 844 screen gives 13 x 390 / 375 = 13.52 points, a 320-point one about 11.1.
        _titleLab->setFont(UIFont::systemFontOfSize(13 * std::min(screen.size.width, screen.size.height) / 375));
        _titleLab->setTextColor(UIColorExtension::colorWithHexString("#333333"));
        _titleLab->setTextAlignment(NSTextAlignmentCenter);
        _titleLab->setNumberOfLines(0);
    }
    return _titleLab;
}

void SABaseViewController::back() {
    // The navigation controller is asked first, so a page inside a presented one is popped here,
    // not dismissed. A page that needs another way out overrides back().
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    else dismissViewControllerAnimated(true);
}

void SABaseViewController::hiddenNaviBarLine() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto bar = navigation->navigationBar();
    // The platform honours a custom shadow image only together with a custom background image, so
    // both are set. The bar belongs to the navigation controller, so the change also shows on the
    // other pages of its stack.
    bar->setBackgroundImage(NSNew<UIImage>(), UIBarMetricsDefault);
    bar->setShadowImage(NSNew<UIImage>());
}

namespace {

UIAlertAction::Ptr coloredAction(const std::string& title, UIAlertActionStyle style, const std::string& color,
                                 UIAlertAction::Handler handler) {
    auto action = UIAlertAction::actionWithTitle(title, style, std::move(handler));
    // The platform's alert action has no public colour property, so the colour goes in through
    // this key.
    action->setValueForKey(UIColorExtension::colorWithHexString(color), "titleTextColor");
    return action;
}

// The alert dismisses itself when an action is chosen; the block runs after.
void addSureAndCancel(const UIAlertController::Ptr& alert, const std::string& sureTitle,
                      const std::string& cancelTitle, SABaseViewController::Block sure,
                      SABaseViewController::Block cancel) {
    // The default style is used instead of the cancel style, so the platform does not treat the
    // button specially and the order of adding decides the places. The block is tested because
    // calling an empty std::function throws.
    alert->addAction(coloredAction(cancelTitle, UIAlertActionStyleDefault, "#333333", [cancel](UIAlertAction&) {
        if (cancel) cancel();
    }));
    alert->addAction(coloredAction(sureTitle, UIAlertActionStyleDestructive, "#46B2FF", [sure](UIAlertAction&) {
        if (sure) sure();
    }));
}

}  // namespace

void SABaseViewController::showAlertWithTitle(const std::string& title, const std::string& message,
                                              const std::string& sureTitle, const std::string& cancelTitle,
                                              Block sureComplection, Block cancelComplection) {
    // With either button title empty nothing is presented and neither block ever runs, so a caller
    // must not wait for an answer.
    if (LVString::lv_checkEmptyWithString(sureTitle) || LVString::lv_checkEmptyWithString(cancelTitle)) return;
    auto alert = UIAlertController::alertControllerWithTitle(title, message, UIAlertControllerStyleAlert);
    addSureAndCancel(alert, sureTitle, cancelTitle, std::move(sureComplection), std::move(cancelComplection));
    presentViewController(alert, true);
}

void SABaseViewController::showInputAlertWithTitle(const std::string& title, const std::string& message,
                                                   const std::string& placeholder, const std::string& sureTitle,
                                                   const std::string& cancelTitle, TextBlock inputComplection,
                                                   Block sureComplection, Block cancelComplection) {
    if (LVString::lv_checkEmptyWithString(sureTitle) || LVString::lv_checkEmptyWithString(cancelTitle)) return;
    auto alert = UIAlertController::alertControllerWithTitle(title, message, UIAlertControllerStyleAlert);
    // Kept in the page and looked up on each edit, so a block set later takes over even while the
    // alert is open. It is stored after the title check, so a refused call leaves the former block
    // in place.
    _inputTextChangedBlock = std::move(inputComplection);
    auto weakSelf = NSWeak(this);
    alert->addTextFieldWithConfigurationHandler([&](UITextField& field) {
        field.setPlaceholder(placeholder);
        // This handler runs on later edits, when the locals of this call are gone, so it copies
        // weakSelf instead of relying on the outer capture by reference.
        field.addTarget(
            nullptr,
            [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                auto self = weakSelf.lock();
                auto textField = std::dynamic_pointer_cast<UITextField>(sender);
                if (self && textField && self->_inputTextChangedBlock) self->_inputTextChangedBlock(textField->text());
            },
            UIControlEventEditingChanged);
    });
    addSureAndCancel(alert, sureTitle, cancelTitle, std::move(sureComplection), std::move(cancelComplection));
    presentViewController(alert, true);
}

void SABaseViewController::showSheetWithTitle(const std::string& title, const std::string& message,
                                              const std::vector<std::string>& actions,
                                              std::optional<NSInteger> redIndex, SheetBlock complection,
                                              Block cancelComplection) {
    // Without actions the call ends here, and the cancel block is not called either.
    if (actions.empty()) return;
    auto sheet = UIAlertController::alertControllerWithTitle(title, message, UIAlertControllerStyleActionSheet);
    for (size_t i = 0; i < actions.size(); ++i) {
        // redIndex counts from 0 in actions: with three titles and redIndex 1 the second is
        // destructive. No index, or one outside the list, leaves them all in the default style.
        auto style = redIndex && *redIndex == NSInteger(i) ? UIAlertActionStyleDestructive : UIAlertActionStyleDefault;
        std::string name = actions[i];
        // The handler runs after the loop has ended, so it takes copies of the index and the
        // title. The index is the position in actions; cancel has none and answers through its own
        // block.
        sheet->addAction(coloredAction(name, style, "#333333", [complection, i, name](UIAlertAction&) {
            if (complection) complection(NSInteger(i), name);
        }));
    }
    sheet->addAction(coloredAction(NSLocalizedString("tvm_cancel", ""), UIAlertActionStyleCancel, "#999999",
                                   [cancelComplection](UIAlertAction&) {
                                       if (cancelComplection) cancelComplection();
                                   }));
    presentViewController(sheet, true);
}

void SABaseViewController::showEmptyViewOnView(const UIView::Ptr& view, const std::string& imageName,
                                               const std::string& title, CGFloat imgY) {
    if (NSThread::isMainThread()) {
        placeEmptyView(view, imageName, title, imgY);
        return;
    }
    // The strong pointer and the copied arguments keep the page, the view and the texts alive
    // until the block runs. The empty state then appears after this call has returned, so a
    // removeEmptyView that runs before the block does not prevent it.
    auto self = this->self<SABaseViewController>();
    dispatch_async(dispatch_get_main_queue(),
                   [self, view, imageName, title, imgY] { self->placeEmptyView(view, imageName, title, imgY); });
}

void SABaseViewController::placeEmptyView(const UIView::Ptr& view, const std::string& imageName,
                                          const std::string& title, CGFloat imgY) {
    if (!view) return;
    // The frames are worked out once from the size at this moment; after the view is resized they
    // stay as they are until the next call.
    CGSize size = view->bounds().size;
    bool pictured = false;
    if (!imageName.empty()) {
        auto picture = UIImage::imageNamed(imageName);
        auto imageView = emptyImageView();
        imageView->setImage(picture);
        // A picture that is not found counts as 0 x 0: the image view is still placed, and the
        // title goes 10 points below that empty frame.
        CGSize own = picture ? picture->size() : CGSizeZero;
        // In a view 600 high, a picture 120 high gets y = (600 - 120) / 2 - 35 = 205 and ends at
        // 325, so the title starts at 335. An imgY of 0 or less means this centred place.
        CGFloat y = imgY > 0 ? imgY : (size.height - own.height) / 2 - 35;
        imageView->setFrame(CGRectMake((size.width - own.width) / 2, y, own.width, own.height));
        view->addSubview(imageView);
        pictured = true;
    }
    // An empty title is skipped, not cleared: a label placed by an earlier call stays where it
    // was.
    if (!title.empty()) {
        auto label = titleLab();
        label->setText(title);
        // 35 points on a 375-point screen, scaled and rounded up: 390 points give 36.4, so 37, and
        // the label in a view of that width is 390 - 74 = 316 wide.
        CGFloat margin = std::ceil(UIScreen::mainScreen()->bounds().size.width / 375 * 35);
        CGFloat y = pictured ? CGRectGetMaxY(emptyImageView()->frame()) + 10 : (size.height - 25) / 2;
        label->setFrame(CGRectMake(margin, y, size.width - 2 * margin, 25));
        view->addSubview(label);
    }
}

void SABaseViewController::removeEmptyView() {
    // The fields are read instead of the getters, so a page that never showed an empty state makes
    // no views here. The image view itself is kept for the next call.
    if (_emptyImageView) _emptyImageView->removeFromSuperview();
    if (_titleLab) _titleLab->removeFromSuperview();
}
