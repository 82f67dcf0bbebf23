/*
 * Shows an advertisement picture and ends it exactly once, by time-out, tap or invalidate.
 * initWithFrame builds the subviews that the other methods use, and setImgUrl starts the load
 * whose completion starts the one-second count. Each ending sets _ended and stops the timer, after
 * which later ticks, taps and load results do nothing. An ending is used up even if its handler is
 * not set, so handlers belong in place before setImgUrl.
 */
#include "shell/NBVOwnADView.h"

#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "MSWeakTimer/MSWeakTimer.h"
#include "SDWebImage/UIImageView+WebCache.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace {

constexpr CGFloat kSkipHeight = 26;
constexpr CGFloat kSkipWidth = 64;
constexpr CGFloat kSkipRight = 16;
constexpr CGFloat kSkipTop = 52;
const char* const kSeparator = "@^@";

}  // namespace

void NBVOwnADView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    const CGRect bounds = CGRectMake(0, 0, frame.size.width, frame.size.height);

    _imageView = NSAlloc<UIImageView>();
    _imageView->initWithFrame(bounds);
    _imageView->setContentMode(UIViewContentModeScaleAspectFill);
    _imageView->setClipsToBounds(true);
    // Image views ignore touches by default; without this the tap recognizer would not fire.
    _imageView->setUserInteractionEnabled(true);
    // The closures are held by subviews that this view owns, so a strong pointer would form a
    // cycle and the view would never be freed.
    auto weak = NSWeak(this);
    auto tap = NSNew<UITapGestureRecognizer>();
    tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto view = weak.lock()) view->tapAction();
    }, "tapAction");
    _imageView->addGestureRecognizer(tap);
    addSubview(_imageView);

    _adLabel = NSAlloc<UILabel>();
    _adLabel->initWithFrame(CGRectMake(16, 38, 24, 14));
    _adLabel->setText(NSLocalizedString("AD", ""));
    _adLabel->setFont(UIFont::systemFontOfSize(10));
    _adLabel->setTextColor(UIColor::whiteColor());
    _adLabel->setTextAlignment(NSTextAlignmentCenter);
    _adLabel->setBackgroundColor(UIColor::colorWithWhite(0, 0.25));
    _adLabel->layer()->setCornerRadius(2);
    _adLabel->setClipsToBounds(true);
    _adLabel->setAlpha(0.5);
    addSubview(_adLabel);

    _detailLabel = NSAlloc<UILabel>();
    _detailLabel->initWithFrame(CGRectMake(0, frame.size.height - 80, frame.size.width, 20));
    _detailLabel->setText(NSLocalizedString("tap_to_detail", ""));
    _detailLabel->setTextAlignment(NSTextAlignmentCenter);
    _detailLabel->setHidden(true);
    addSubview(_detailLabel);

    _skipButton = UIButton::buttonWithType(UIButtonTypeCustom);
    // Placed from the right edge: in a view 375 wide the button starts at 375 - 16 - 64 = 295.
    _skipButton->setFrame(
        CGRectMake(frame.size.width - kSkipRight - kSkipWidth, kSkipTop, kSkipWidth, kSkipHeight));
    _skipButton->titleLabel()->setFont(UIFont::systemFontOfSize(12));
    _skipButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _skipButton->setBackgroundColor(UIColor::colorWithWhite(0, 0.35));
    _skipButton->layer()->setCornerRadius(kSkipHeight / 2);
    _skipButton->setClipsToBounds(true);
    _skipButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto view = weak.lock()) view->skipAction();
        },
        UIControlEventTouchUpInside, "skipAction");
    // Needs the button to exist; it shows the starting count of 5 while the picture is still
    // loading.
    retitle();
    addSubview(_skipButton);
}

NBVOwnADView::~NBVOwnADView() {
    if (_timer) _timer->invalidate();
}

// The deep link ends at the first separator and the web address starts after the last, so
// "a@^@b@^@c" gives "a" and "c" and drops the middle part.
void NBVOwnADView::setAdUrl(const std::string& text) {
    const auto at = text.find(kSeparator);
    if (at == std::string::npos) {
        _deepLink = _webURL = text;
        return;
    }
    _deepLink = text.substr(0, at);
    _webURL = text.substr(text.rfind(kSeparator) + std::char_traits<char>::length(kSeparator));
}

void NBVOwnADView::setImgUrl(const std::string& url) {
    auto weak = NSWeak(this);
    UIImageViewWebCache::sd_setImageWithURL(
        _imageView, NSURL::URLWithString(url), nullptr,
        [weak](const UIImage::Ptr& image, const std::optional<NSError>&, SDImageCacheType, const std::shared_ptr<NSURL>&) {
            auto view = weak.lock();
            // A load that finishes after the view has ended must not start a count.
            if (!view || view->_ended) return;
            if (!image) {
                view->timeOut();
                return;
            }
            // A further completed load keeps the count already running instead of adding a second
            // timer.
            if (view->_timer) return;
            view->_timer = MSWeakTimer::scheduledTimerWithTimeInterval(
                1.0, view, [](NSObject& target, MSWeakTimer&) { static_cast<NBVOwnADView&>(target).tick(); },
                PlistValue(), true, dispatch_get_main_queue());
            // Held for the call: the first tick may end the count and drop the timer.
            auto timer = view->_timer;
            timer->fire();
        });
}

// The immediate first tick takes the count from 5 to 4 as the picture arrives; the next three make
// it 3, 2 and 1, so the time-out comes about three seconds after the picture. The count does not
// go below 1.
void NBVOwnADView::tick() {
    if (_ended) return;
    if (_count > 1) --_count;
    retitle();
    if (_count == 1) timeOut();
}

void NBVOwnADView::retitle() {
    _skipButton->setTitle(NSString::stringWithFormat(NSLocalizedString("jumpad", ""), _count), UIControlStateNormal);
}

// Dropping the pointer as well is what makes isCounting() answer false.
void NBVOwnADView::stopTimer() {
    if (_timer) _timer->invalidate();
    _timer.reset();
}

// The common end for the count, the skip button and a failed load. _ended is set before the
// handler runs, so a handler that calls back into the view cannot run it again.
void NBVOwnADView::timeOut() {
    if (_ended) return;
    _ended = true;
    stopTimer();
    // A local copy is called, so the handler stays alive even if it replaces itself or releases
    // the view.
    if (auto handler = _timeOutHandler) handler();
}

void NBVOwnADView::skipAction() { timeOut(); }

// Shares _ended with timeOut(), so a tap rules out the time-out handler, and a tap after the end
// opens nothing.
void NBVOwnADView::tapAction() {
    if (_ended) return;
    _ended = true;
    stopTimer();
    if (auto handler = _clickHandler) handler(_deepLink, _webURL);
}

void NBVOwnADView::invalidate() {
    // Set before the load is cancelled, so a completion caused by the cancelling returns early
    // instead of reporting a time-out.
    _ended = true;
    stopTimer();
    UIImageViewWebCache::sd_cancelCurrentImageLoad(_imageView);
}
