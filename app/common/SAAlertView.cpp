/*
 * Builds a modal box of title, message and buttons, lays it over the application delegate's window
 * and reports the pressed button by index. showWithTitle() creates the views through
 * initWithContentType(), which ends in addButtons(), then attaches the alert to the window and
 * starts the entry animation. A press comes back through buttonClicked(), which takes the alert
 * down, unless told to leave it, before it calls the caller's block. The button tags carry the
 * index from the building step to the press.
 */
#include "common/SAAlertView.h"

#include "Masonry/MASConstraintMaker.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"

namespace {

UIColor::Ptr hex(const char* text) { return LVColor::lv_colorWithHexString(text); }

}  // namespace

SAAlertView::Ptr SAAlertView::showWithTitle(const std::string& title, const std::string& content,
                                            const std::vector<std::string>& buttonTitles,
                                            ButtonClickedBlock buttonClickedBlock) {
    auto alert = NSAlloc<SAAlertView>();
    alert->initWithContentType(0, title, content, buttonTitles, std::move(buttonClickedBlock));
    alert->setTag(alertTag);
    auto delegate = lvAppDelegateInstance();
    // The alert joins the window before its edges are tied to it, because Auto Layout needs a
    // common ancestor for both views. Without a window the alert is still built and returned, but
    // it is not on screen.
    if (auto window = delegate ? delegate->window() : nullptr) {
        window->addSubview(alert);
        mas_makeConstraints(alert, [&](MASConstraintMaker& make) { make.edges().equalTo(window); });
    }
    alert->setAlpha(0);
    // The box starts at 1.2 times its size and settles to normal while the alert fades in. The
    // transform only changes the drawing, so the constraints stay as they are.
    auto box = alert->contentView();
    box->setTransform(CGAffineTransformScale(box->transform(), 1.2, 1.2));
    std::weak_ptr<SAAlertView> weakAlert = alert;
    UIView::animateWithDuration(0.2, [weakAlert] {
        if (auto shown = weakAlert.lock()) {
            shown->setAlpha(1);
            shown->contentView()->setTransform(CGAffineTransformIdentity);
        }
    });
    return alert;
}

void SAAlertView::initWithContentType(NSUInteger, const std::string& title, const std::string& content,
                                      const std::vector<std::string>& buttonTitles,
                                      ButtonClickedBlock buttonClickedBlock) {
    initWithFrame(CGRectZero);
    _buttonCount = static_cast<NSInteger>(buttonTitles.size());
    _buttonClickedBlock = std::move(buttonClickedBlock);
    setBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.3));

    _contentView = NSNew<UIView>();
    _contentView->setBackgroundColor(UIColor::whiteColor());
    _contentView->layer()->setCornerRadius(14);
    addSubview(_contentView);
    // The box gets a width but no height: the chain from title through message and divider to the
    // bottom edge sets it. A title 20 high and a message 40 high give 30 + 20 + 10 + 40 + 20 + 1 +
    // 45 = 166 points.
    mas_makeConstraints(_contentView, [&](MASConstraintMaker& make) {
        make.center().equalTo(std::static_pointer_cast<UIView>(shared_from_this()));
        make.width().equalTo(lvAdaptedWidth(300));
    });

    auto titleLabel = NSNew<UILabel>();
    titleLabel->setFont(UIFont::systemFontOfSize(17));
    titleLabel->setTextAlignment(NSTextAlignmentCenter);
    titleLabel->setTextColor(hex("#000000"));
    titleLabel->setNumberOfLines(0);
    titleLabel->setText(title);
    _contentView->addSubview(titleLabel);
    mas_makeConstraints(titleLabel, [&](MASConstraintMaker& make) {
        make.top().equalTo(_contentView).offset(30);
        make.left().equalTo(_contentView).offset(16);
        make.right().equalTo(_contentView).offset(-16);
    });

    auto divider = NSNew<UIView>();
    divider->setBackgroundColor(hex("#efefef"));
    _contentView->addSubview(divider);
    mas_makeConstraints(divider, [&](MASConstraintMaker& make) {
        make.left().right().equalTo(_contentView);
        make.height().equalTo(1);
        make.bottom().equalTo(_contentView).offset(-45);
    });

    // The message (content types 0 and above the input types).
    auto message = NSNew<UILabel>();
    message->setText(content);
    message->setTextAlignment(NSTextAlignmentCenter);
    message->setNumberOfLines(0);
    // With an empty title the message hangs directly from the box top, so the title label no
    // longer adds to the height, and it takes a larger bold black font in place of the grey one.
    bool untitled = title.empty();
    message->setFont(untitled ? UIFont::boldSystemFontOfSize(16) : UIFont::systemFontOfSize(14));
    message->setTextColor(untitled ? UIColor::blackColor() : UIColor::grayColor());
    _contentView->addSubview(message);
    mas_makeConstraints(message, [&](MASConstraintMaker& make) {
        make.left().right().equalTo(titleLabel);
        if (untitled)
            make.top().equalTo(_contentView).offset(20);
        else
            make.top().equalTo(mas_bottom(titleLabel)).offset(10);
        make.bottom().equalTo(mas_top(divider)).offset(-20);
    });

    addButtons(buttonTitles, divider);
}

void SAAlertView::addButtons(const std::vector<std::string>& titles, const UIView::Ptr& divider) {
    // Leaving here also keeps the width share below from dividing by zero.
    if (titles.empty()) return;
    // The alert owns the box, the box its buttons and a button its handler, so a strong pointer in
    // the handler would close a cycle and keep the alert alive.
    std::weak_ptr<SAAlertView> weakSelf = std::static_pointer_cast<SAAlertView>(shared_from_this());
    auto makeButton = [&](size_t index) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTag(firstButtonTag + static_cast<NSInteger>(index));
        button->setTitle(titles[index], UIControlStateNormal);
        button->addTarget(
            shared_from_this(),
            [weakSelf](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto alert = weakSelf.lock()) alert->buttonClicked(std::static_pointer_cast<UIButton>(sender));
            },
            UIControlEventTouchUpInside, "buttonClicked:");
        _contentView->addSubview(button);
        return button;
    };
    auto placeInRow = [&](const std::shared_ptr<UIButton>& button, const UIView::Ptr& leftNeighbour) {
        mas_makeConstraints(button, [&](MASConstraintMaker& make) {
            // From the divider to the box bottom: 45 points. A height of 44 beside these two could not
            // hold and would only be broken with a complaint on every alert.
            make.top().equalTo(mas_bottom(divider));
            make.bottom().equalTo(_contentView);
            if (leftNeighbour)
                make.left().equalTo(mas_right(leftNeighbour));
            else
                make.left().equalTo(_contentView);
            // Equal shares of the box: three titles in a box 300 wide give 100 each.
            make.width().equalTo(_contentView).multipliedBy(1.0 / static_cast<double>(titles.size()));
        });
    };

    // A single button fills the row, needs no separator and leaves _sureButton null.
    if (titles.size() == 1) {
        auto button = makeButton(0);
        button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
        button->setTitleColor(hex("#46B2FF"), UIControlStateNormal);
        placeInRow(button, nullptr);
        return;
    }
    UIView::Ptr previous;
    for (size_t i = 0; i < titles.size(); ++i) {
        auto button = makeButton(i);
        if (i + 1 == titles.size()) {
            button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
            button->setTitleColor(hex("#46B2FF"), UIControlStateNormal);
            // Half opacity marks the button as inactive when a caller disables it through
            // sureButton().
            button->setTitleColor(hex("#46B2FF")->colorWithAlphaComponent(0.5), UIControlStateDisabled);
            button->setEnabled(true);
            _sureButton = button;
        } else {
            button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
            button->setTitleColor(hex("#333333"), UIControlStateNormal);
            auto line = NSNew<UIView>();
            line->setBackgroundColor(hex("#efefef"));
            // The separator is a child of its button and sits at the right edge, so the last
            // button has none.
            button->addSubview(line);
            mas_makeConstraints(line, [&](MASConstraintMaker& make) {
                make.top().bottom().equalTo(button);
                make.width().equalTo(1);
                make.right().equalTo(button).offset(-0.5);
            });
        }
        placeInRow(button, previous);
        previous = button;
    }
}

void SAAlertView::buttonClicked(const std::shared_ptr<UIButton>& button) {
    if (!button) return;
    auto keep = shared_from_this();  // the block may drop the last reference
    NSInteger tag = button->tag();
    // With _notAutoHidden set, only the first button closes the alert: tag 1000 removes it, while
    // tag 1001 reports index 1 and leaves it up.
    if (tag == firstButtonTag || !_notAutoHidden) removeFromSuperview();
    if (_buttonClickedBlock) _buttonClickedBlock(tag - firstButtonTag);
}
