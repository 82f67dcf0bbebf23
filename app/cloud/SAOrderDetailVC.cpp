/*
 * Lays out one order as a header, two cards and, while payment is awaited, a pay bar, all drawn
 * from _type and _orderModel. Ticks of the timer count _residueTimes down; its end and a
 * successful payment both lead to getOrderDetail. A good reply replaces the model, derives the
 * type anew, empties the view and runs creatUI again, which restarts or ends the timer. Callbacks
 * hold the page weakly and _onStack stops those that arrive after it has left its stack.
 */
#include "cloud/SACloudUnits.h"
#include "cloud/SAOrderDetailVC.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "cloud/SACloudPaymentStep.h"
#include "cloud/SAOrderModel.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCCreatImage.h"
#include "network/SABaseModel.h"
#include "network/requests/SACloudStorageRequest.h"

namespace {

using OrderDetailTask = std::shared_ptr<NSURLSessionDataTask>;

// The envelope code a refresh must carry; with another code getOrderDetail leaves the page as it
// is and shows no message.
constexpr int64_t kOrderDetailSuccess = 1000;
// An order waiting for payment is cancelled 72 hours after its creation.
constexpr int64_t kOrderDetailPayWindow = 259200;

UIColor::Ptr detailHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

std::string detailText(const char* key) { return NSLocalizedString(key, ""); }

// Callers whose position depends on the text pass CGRectZero and place the label after setting its
// text.
UILabel::Ptr detailLabel(CGRect frame, CGFloat size, const UIColor::Ptr& colour,
                         NSTextAlignment alignment = NSTextAlignmentLeft) {
    auto label = NSNew<UILabel>();
    label->setFrame(frame);
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    return label;
}

// A label of one line as wide as its text, at the given origin and height.
void detailFitWidth(const UILabel::Ptr& label, CGFloat x, CGFloat y, CGFloat height) {
    // The text must be set before this, since only the measured width is kept; the caller's height
    // replaces the measured one so that a row's labels line up.
    label->sizeToFit();
    label->setFrame(CGRectMake(x, y, label->frame().size.width, height));
}

// Seconds left before the order's cancellation, by the phone's clock; a time that does not parse counts as
// created at the start of 1970.
int detailResidueOf(const SAOrderModel& model) {
    // No time zone is set, so the creation time is read in the phone's own zone.
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    const auto created = formatter->dateFromString(model.createTime);
    const double since1970 = created ? created->timeIntervalSince1970() : 0;
    // An order created 1000 seconds ago has 259200 - 1000 = 258200 seconds left; one past its
    // window gives a negative number.
    const double left = std::trunc(since1970 - NSDate::date().timeIntervalSince1970() + double(kOrderDetailPayWindow));
    // Clamped while still a double, because converting a double outside the range of int is
    // undefined.
    return int(std::clamp<double>(left, INT_MIN, INT_MAX));
}

// The comparison is exact, so an empty or unknown status also gives 2, which means no pay bar and
// no countdown.
NSInteger detailTypeOfStatus(const std::string& status) {
    if (status == "WAIT_PAY") return 0;
    if (status == "PAID") return 1;
    return 2;
}

// The version is tested first, since safe area insets exist only from iOS 11; without a key window
// the answer is false.
bool detailHasBottomInset() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    return NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0}) && window &&
           window->safeAreaInsets().bottom > 0;
}

}  // namespace

SAOrderDetailVC::~SAOrderDetailVC() {
    // The run loop keeps a scheduled timer alive by itself, so dropping the pointer alone would
    // leave it firing.
    if (_timer) _timer->invalidate();
}

void SAOrderDetailVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(detailText("tvm_order_detail"));
    view()->setBackgroundColor(detailHex("#F6F7FA"));
    // Type and order must be set before the view loads, because the first build reads them here.
    creatUI();
}

void SAOrderDetailVC::didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) {
    SABaseViewController::didMoveToParentViewController(parent);
    // A null parent means the page was removed; the delayed refresh and the replies test this flag
    // before touching the page.
    _onStack = parent != nullptr;
    if (!_onStack) stopTimer();
}

void SAOrderDetailVC::back() {
    stopTimer();
    SABaseViewController::back();
}

void SAOrderDetailVC::creatUI() {
    // A view without a size yet would give every card zero width, so the screen's width stands in.
    CGFloat width = view()->bounds().size.width;
    if (width <= 0) width = UIScreen::mainScreen()->bounds().size.width;
    buildHeader(width);
    buildFirstCard(width);
    buildSecondCard(width);
    // On a rebuild the former bar has already been taken off the view, so the pointer to it is
    // dropped before a new one may be made.
    _payBar = nullptr;
    if (_type == 0) buildPayBar(width);
    // Comes after the header is built, since each tick writes into its _timeChangeLabel.
    if (_type == 0) startCountDown();
    else stopTimer();
}

void SAOrderDetailVC::buildHeader(CGFloat width) {
    auto header = NSNew<UIImageView>();
    // The header is 232 units high and the first card starts at 152, so the card, added later,
    // covers the header's lower part.
    header->setFrame(CGRectMake(0, 0, width, cloudDesignUnit(232)));
    header->setImage(UIImage::imageNamed("order_detail_back"));
    header->setAccessibilityIdentifier("order_detail_back");
    view()->addSubview(header);

    // A type other than 0 and 1 takes the cancelled icon, and the cancelled text below.
    const char* icon = _type == 0 ? "order_wait_pay" : _type == 1 ? "order_finish_icon" : "order_cancel_icon";
    const char* status = _type == 0 ? "tvm_wait_pay" : _type == 1 ? "tvm_order_over" : "tvm_order_cancel";
    auto iconView = NSNew<UIImageView>();
    iconView->setFrame(CGRectMake(cloudDesignUnit(30), cloudDesignUnit(52), cloudDesignUnit(44), cloudDesignUnit(44)));
    iconView->setImage(UIImage::imageNamed(icon));
    iconView->setAccessibilityIdentifier(icon);
    header->addSubview(iconView);

    const CGRect iconFrame = iconView->frame();
    _statusLabel = detailLabel(CGRectZero, 16, UIColor::whiteColor());
    _statusLabel->setText(detailText(status));
    detailFitWidth(_statusLabel, CGRectGetMaxX(iconFrame) + cloudDesignUnit(20), iconFrame.origin.y, cloudDesignUnit(44));
    header->addSubview(_statusLabel);

    // Made for each type, even when hidden, so the label is there whatever state the page shows.
    _timeChangeLabel = detailLabel(CGRectZero, 12, UIColor::whiteColor());
    if (_type == 0) {
        const CGRect statusFrame = _statusLabel->frame();
        _timeChangeLabel->setFrame(
            CGRectMake(CGRectGetMaxX(statusFrame) + cloudDesignUnit(30), statusFrame.origin.y, width, cloudDesignUnit(44)));
        // Stands only until the first tick replaces it with the remaining time.
        _timeChangeLabel->setText(detailText("tvm_remain_order_time"));
    } else if (_type == 1) {
        _timeChangeLabel->setHidden(true);
    } else {
        // Spans from the left edge to 30 units before the right one, so the right-aligned note
        // ends at the page margin.
        _timeChangeLabel->setFrame(CGRectMake(0, iconFrame.origin.y, width - cloudDesignUnit(30), cloudDesignUnit(44)));
        _timeChangeLabel->setTextAlignment(NSTextAlignmentRight);
        _timeChangeLabel->setText(detailText("tvm_timeout_cancel"));
    }
    header->addSubview(_timeChangeLabel);
}

void SAOrderDetailVC::buildFirstCard(CGFloat width) {
    // Without an order the card is still built, with blank values and an amount of ¥0.00.
    const SAOrderModel empty;
    const SAOrderModel& order = _orderModel ? *_orderModel : empty;
    _firstBackView = NSNew<UIView>();
    _firstBackView->setFrame(CGRectMake(0, cloudDesignUnit(152), width, cloudDesignUnit(376)));
    _firstBackView->setBackgroundColor(UIColor::whiteColor());
    _firstBackView->layer()->setCornerRadius(cloudDesignUnit(28));
    _firstBackView->setClipsToBounds(true);
    view()->addSubview(_firstBackView);

    // Values and titles are paired by index, so both arrays must keep the same order and length as
    // the loop.
    const std::string values[] = {
        detailText(order.storageType == "DYNAMIC" ? "tvm_alarm_cloudsave_order" : "tvm_cloudsave_allday_order"),
        order.storageName, getCurrentString(order.deviceSn)};
    const char* titles[] = {"tvm_order_type", "tvm_cate_type", "tvm_device_sn"};
    for (int i = 0; i < 3; ++i) {
        // The rows start at 38, 116 and 194 units.
        const CGFloat y = cloudDesignUnit(38 + 78 * i);
        auto title = detailLabel(CGRectMake(cloudDesignUnit(30), y, width, cloudDesignUnit(44)), 13, detailHex("#4A4B5B"));
        title->setText(detailText(titles[i]));
        _firstBackView->addSubview(title);
        auto value = detailLabel(CGRectMake(0, y, width - cloudDesignUnit(30), cloudDesignUnit(44)), 13, detailHex("#191F25"),
                                 NSTextAlignmentRight);
        value->setText(values[i]);
        // Tags run from 100 to 102; the separator below finds the last row by its tag 102, so a
        // change in the number of rows must be carried there.
        value->setTag(100 + i);
        _firstBackView->addSubview(value);
    }

    const CGFloat lineY = CGRectGetMaxY(_firstBackView->viewWithTag(102)->frame()) + cloudDesignUnit(40);
    auto line = NSNew<UIView>();
    line->setFrame(CGRectMake(0, lineY, width, 0.5));
    line->setBackgroundColor(detailHex("#EDEDEE"));
    _firstBackView->addSubview(line);

    auto amount = detailLabel(CGRectZero, 16, detailHex("#46B2FF"));
    // Converted to double before dividing to keep the hundredths: 1999 shows as ¥19.99.
    amount->setText(NSString::stringWithFormat("¥%0.2f", double(order.amount) / 100));
    amount->sizeToFit();
    // The measured width puts the amount's right edge at the margin and tells the caption where to
    // end.
    const CGFloat amountWidth = amount->frame().size.width;
    amount->setFrame(CGRectMake(width - cloudDesignUnit(30) - amountWidth, CGRectGetMaxY(line->frame()) + cloudDesignUnit(26),
                                amountWidth, cloudDesignUnit(44)));
    amount->setAccessibilityIdentifier("orderAmount");
    _firstBackView->addSubview(amount);

    const CGRect amountFrame = amount->frame();
    // The 200-point box ends exactly where the amount begins, so the right-aligned caption touches
    // it however long the amount is.
    auto summation = detailLabel(CGRectMake(amountFrame.origin.x - 200, amountFrame.origin.y, 200, cloudDesignUnit(44)),
                                 13, detailHex("#4A4B5B"), NSTextAlignmentRight);
    summation->setText(detailText("cloud_summation"));
    _firstBackView->addSubview(summation);
}

void SAOrderDetailVC::buildSecondCard(CGFloat width) {
    const SAOrderModel empty;
    const SAOrderModel& order = _orderModel ? *_orderModel : empty;
    _secondBackView = NSNew<UIView>();
    // Hangs below the first card, which must be built before it. The height grows by 56 units, one
    // row step, when the third row is present.
    _secondBackView->setFrame(
        CGRectMake(0, CGRectGetMaxY(_firstBackView->frame()) + cloudDesignUnit(20), width, cloudDesignUnit(_type == 0 ? 176 : 232)));
    _secondBackView->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(_secondBackView);

    struct Row {
        const char* title;
        std::string value;
    };
    std::vector<Row> rows = {{"tvm_order_sn", order.orderNumber}, {"tvm_pay_order_time", order.createTime}};
    // updateTime holds the payment or the cancellation time, so the title follows the type; a
    // waiting order has neither and gets no third row.
    if (_type != 0) rows.push_back({_type == 1 ? "tvm_buy_time" : "tvm_cancel_time", order.updateTime});
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows start at 40, 96 and 152 units and are 40 high, which leaves 40 below the last one
        // in both card heights: 176 - 136 and 232 - 192.
        const CGFloat y = cloudDesignUnit(40 + 56 * CGFloat(i));
        auto title = detailLabel(CGRectZero, 13, detailHex("#999999"));
        title->setText(detailText(rows[i].title));
        detailFitWidth(title, cloudDesignUnit(30), y, cloudDesignUnit(40));
        _secondBackView->addSubview(title);
        const CGRect titleFrame = title->frame();
        // Starts where the fitted title ends, so the two read as one line whatever the title's
        // length in the current language.
        auto value = detailLabel(CGRectMake(CGRectGetMaxX(titleFrame), y, width - titleFrame.size.width, cloudDesignUnit(40)),
                                 13, detailHex("#999999"));
        value->setText(getCurrentString(rows[i].value));
        value->setTag(200 + NSInteger(i));
        _secondBackView->addSubview(value);
    }
}

void SAOrderDetailVC::buildPayBar(CGFloat width) {
    // The 34 extra units lie over the bottom inset; the button keeps its distance from the top of
    // the bar in both cases.
    const CGFloat height = lvAdaptedWidth(detailHasBottomInset() ? 84 : 50);
    const CGFloat viewHeight = view()->bounds().size.height > 0 ? view()->bounds().size.height
                                                                 : UIScreen::mainScreen()->bounds().size.height;
    _payBar = NSNew<UIView>();
    _payBar->setFrame(CGRectMake(0, viewHeight - height, width, height));
    // Keeps the bar at the bottom and at full width if the view is resized after this build.
    _payBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    _payBar->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(_payBar);

    const CGSize size = CGSizeMake(lvAdaptedWidth(86), lvAdaptedWidth(32));
    auto pay = UIButton::buttonWithType(UIButtonTypeCustom);
    // A top of 9 and a height of 32 centre the button in the 50-unit bar: 9 + 32 + 9.
    pay->setFrame(CGRectMake(width - lvAdaptedWidth(15) - size.width, lvAdaptedWidth(9), size.width, size.height));
    pay->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    pay->setTitle(detailText("tvm_go_pay"), UIControlStateNormal);
    pay->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    pay->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    pay->layer()->setCornerRadius(lvAdaptedWidth(32) / 2);
    pay->setClipsToBounds(true);
    pay->setBackgroundImage(QZCCreatImage::creatImageFromColors({detailHex("#46B2FF"), detailHex("#0095FF")}, 1,
                                                              CGRectMake(0, 0, size.width, size.height)),
                            UIControlStateNormal);
    pay->setAccessibilityIdentifier("payButtonClick");
    // The page owns the button through its view, so a strong capture would form a cycle and the
    // page would never be freed.
    auto weak = NSWeak<SAOrderDetailVC>(this);
    pay->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->payButtonClick();
    }, UIControlEventTouchUpInside, "payButtonClick");
    _payBar->addSubview(pay);
}

void SAOrderDetailVC::startCountDown() {
    // Computed from the creation time on each start, so late or missed ticks are not carried past
    // a refresh.
    _residueTimes = _orderModel ? detailResidueOf(*_orderModel) : 0;
    // A timer kept across a refresh is reused, so two never count at once.
    if (!_timer) {
        auto weak = NSWeak<SAOrderDetailVC>(this);
        _timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [weak](NSTimer&) {
            if (auto page = weak.lock()) page->countDownMethod();
        });
    }
    // The first tick at once; this also restarts a timer a refresh paused.
    _timer->setFireDate(NSDate::distantPast());
}

void SAOrderDetailVC::stopTimer() {
    if (_timer) {
        _timer->setFireDate(NSDate::distantFuture());
        _timer->invalidate();
    }
    // An invalidated timer cannot run again; the null pointer makes startCountDown schedule a new
    // one and lets this method be called repeatedly.
    _timer = nullptr;
}

void SAOrderDetailVC::countDownMethod() {
    if (!_onStack) return stopTimer();
    // Subtracts before showing, and the first tick comes at once: 10 seconds left shows 00:00:09
    // immediately, and 1 second left ends the countdown on that first tick.
    _residueTimes -= 1;
    // An order past its time shows 00:00:00 until the refresh, not a negative clock.
    _timeChangeLabel->setText(
        NSString::stringWithFormat(detailText("tvm_auto_cancel"), getResidueTime(std::max(_residueTimes, 0))));
    if (_residueTimes > 0) return;
    _type = 2;
    stopTimer();
    // Set before the request, so that the reply can tell this refresh from one that follows a
    // payment.
    _expiryRefresh = true;
    getOrderDetail();
}

// 3661 gives 01:01:01, and 259199, the first value shown for a new order, gives 71:59:59.
std::string SAOrderDetailVC::getResidueTime(int seconds) {
    return NSString::stringWithFormat("%@:%@:%@", getTenInt(seconds / 3600), getTenInt(seconds % 3600 / 60),
                                      getTenInt(seconds % 60));
}

std::string SAOrderDetailVC::getTenInt(NSInteger value) {
    const std::string text = NSString::stringWithFormat("%d", int(value));
    // Pads by text length: 5 becomes 05, while 12 and 100 stay as they are. A minus sign would
    // count as a character, so callers pass zero or more.
    return text.size() == 1 ? NSString::stringWithFormat("0%@", text) : text;
}

std::string SAOrderDetailVC::getCurrentString(const std::string& string) { return string.empty() ? std::string() : string; }

void SAOrderDetailVC::payButtonClick() {
    if (!_orderModel) return;
    auto weak = NSWeak<SAOrderDetailVC>(this);
    SACloudPaymentStep::payOrder(_orderModel->orderNumber, {}, [weak](bool paid, const std::string&) {
        auto page = weak.lock();
        // A page that has left its stack has nothing to refresh: the step has posted, a text is all it shows.
        if (!paid) return STProgressHUD::saas_otherShowErrorWithStatus(detailText("cloud_buy_fail_title"));
        if (!page || !page->_onStack) return;
        // The indicator stays up through the delay and the request; the early exit below or a
        // reply handler takes it down.
        STProgressHUD::show();
        // Waits half a second on the main queue; the page may be popped meanwhile, so it is looked
        // up and tested again.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC / 2)), dispatch_get_main_queue(), [weak] {
            auto later = weak.lock();
            if (!later || !later->_onStack) return STProgressHUD::dismiss();
            later->getOrderDetail();
        });
    });
}

void SAOrderDetailVC::getOrderDetail() {
    if (!_orderModel) return;
    auto weak = NSWeak<SAOrderDetailVC>(this);
    SACloudStorageRequest::getCloudStorageOrderDetailWithParame(
        {{"orderNumber", PlistValue(_orderModel->orderNumber)}},
        [weak](const OrderDetailTask&, const PlistValue& reply) {
            // Comes before the page is looked up, so the indicator also goes away when the page no
            // longer exists.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            // Read and cleared together, ahead of the exits below, so that a rejected reply cannot
            // mark a later refresh as an expiry.
            const bool expiry = std::exchange(page->_expiryRefresh, false);
            if (!page->_onStack) return;
            auto envelope = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!envelope || envelope->code() != kOrderDetailSuccess || envelope->data().isNull()) return;
            auto model = SAOrderModel::fromKeyValues(envelope->data());
            if (!model) return STProgressHUD::saas_otherShowErrorWithStatus(detailText("network_error_again"));
            // Only paused, so no tick falls due during the rebuild; creatUI then either restarts
            // this timer or ends it.
            if (page->_timer) page->_timer->setFireDate(NSDate::distantFuture());
            page->_orderModel = model;
            page->_type = detailTypeOfStatus(model->orderStatus);
            // The service has not cancelled an order whose time ran out: counting again would end at the first
            // tick and ask again without end, so it is shown as the cancellation it is.
            if (expiry && page->_type == 0 && detailResidueOf(*model) <= 1) page->_type = 2;
            // Walks a copy, because each removal changes the view's own list. Without the
            // emptying, creatUI would stack a second page over the first.
            for (const auto& subview : std::vector<UIView::Ptr>(page->view()->subviews())) subview->removeFromSuperview();
            page->creatUI();
            // Runs last, when the page already shows the new record, with the index the list gave.
            if (page->_backClickBlock) page->_backClickBlock(page->_selectIndex, model);
        },
        [weak](const OrderDetailTask&, const NSError&) {
            STProgressHUD::dismiss();
            // A failed request leaves the page as drawn and only clears the mark, so the next
            // refresh is judged afresh.
            if (auto page = weak.lock()) page->_expiryRefresh = false;
        });
}
