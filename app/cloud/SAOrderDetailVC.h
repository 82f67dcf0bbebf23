#pragma once
// One cloud-storage order, pushed by the order list after it set type, orderModel, selectIndex and
// backClickBlock. A waiting order counts down to its cancellation 72 hours after creation on a one-second
// timer of the main run loop and can be paid from the bottom bar; when the countdown runs out, and after a
// payment, the page asks for the order again, rebuilds itself for the state the service tells and hands the
// new record back. An expiry that the service still answers "WAIT_PAY" is shown as cancelled and not asked
// again. The timer and the delayed refresh end whenever the page leaves its stack, by any road.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSTimer.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "shell/SABaseViewController.h"

class SAOrderModel;

class SAOrderDetailVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAOrderDetailVC>;
    using BackClickBlock = std::function<void(int index, const std::shared_ptr<SAOrderModel>& model)>;

    ~SAOrderDetailVC() override;

    // 0 waiting for payment ("WAIT_PAY"), 1 paid ("PAID"), 2 or any other value cancelled.
    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    const std::shared_ptr<SAOrderModel>& orderModel() const { return _orderModel; }
    void setOrderModel(std::shared_ptr<SAOrderModel> model) { _orderModel = std::move(model); }
    // The order's index in the list; handed back through backClickBlock.
    int selectIndex() const { return _selectIndex; }
    void setSelectIndex(int index) { _selectIndex = index; }
    // Called after every refresh the service answered with an order.
    const BackClickBlock& backClickBlock() const { return _backClickBlock; }
    void setBackClickBlock(BackClickBlock block) { _backClickBlock = std::move(block); }

    const UIView::Ptr& firstBackView() const { return _firstBackView; }
    const UIView::Ptr& secondBackView() const { return _secondBackView; }
    // The header's right-hand text: the countdown or the cancellation note.
    const UILabel::Ptr& timeChangeLabel() const { return _timeChangeLabel; }
    // Null while no countdown runs.
    const std::shared_ptr<NSTimer>& timer() const { return _timer; }
    int residueTimes() const { return _residueTimes; }
    // The status text beside the header's icon, and the pay bar (null unless type 0).
    const UILabel::Ptr& statusLabel() const { return _statusLabel; }
    const UIView::Ptr& payBar() const { return _payBar; }

    void viewDidLoad() override;
    // Off the stack by any road (back, the pop gesture, a stack set anew at sign-out): the countdown and a
    // waiting refresh end.
    void didMoveToParentViewController(const std::shared_ptr<UIViewController>& parent) override;

    // Builds the page from type and orderModel on the emptied view, and starts or stops the countdown.
    void creatUI();
    void payButtonClick();
    void countDownMethod();
    // "%@:%@:%@" of hours (not limited to 24), minutes and seconds, each at least two digits.
    static std::string getResidueTime(int seconds);
    static std::string getTenInt(NSInteger value);
    static std::string getCurrentString(const std::string& string);
    void getOrderDetail();
    // Stops the timer, then the base's back.
    void back() override;

private:
    void startCountDown();
    void stopTimer();
    void buildHeader(CGFloat width);
    void buildFirstCard(CGFloat width);
    void buildSecondCard(CGFloat width);
    void buildPayBar(CGFloat width);

    NSInteger _type = 0;
    std::shared_ptr<SAOrderModel> _orderModel;
    int _selectIndex = 0;
    BackClickBlock _backClickBlock;
    UIView::Ptr _firstBackView;
    UIView::Ptr _secondBackView;
    UILabel::Ptr _timeChangeLabel;
    UILabel::Ptr _statusLabel;
    UIView::Ptr _payBar;
    std::shared_ptr<NSTimer> _timer;
    int _residueTimes = 0;
    // The refresh that the countdown's end asked for: when the service still says "WAIT_PAY" the order is
    // shown as cancelled and not asked again.
    bool _expiryRefresh = false;
    // Cleared when the page leaves its stack: nothing the page started runs after that.
    bool _onStack = true;
};
