#include "alarm/regions/SASecondRegionEditorVC.h"

#include <algorithm>
#include <string>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCCreatImage.h"
#include "common/tools/SAVideoTool.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "settings/second/SASecondReply.h"

namespace {

void regionEditorText(const char* key) { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, "")); }

UIImage::Ptr regionEditorGradient(const char* from, const char* to, CGSize size) {
    return QZCCreatImage::creatImageFromColors({UIColorExtension::colorWithHexString(from), UIColorExtension::colorWithHexString(to)}, 1,
                                               CGRectMake(0, 0, size.width, size.height));
}

void removeRegionEditorViews(const UIView::Ptr& parent, NSInteger first, NSInteger last, std::vector<UIView::Ptr>& made) {
    for (const auto& view : std::vector<UIView::Ptr>(parent->subviews()))
        if (view->tag() >= first && view->tag() <= last) view->removeFromSuperview();
    // Views past the tags (a device that sent more than four regions) are the page's too.
    for (const auto& view : made) view->removeFromSuperview();
    made.clear();
}

}  // namespace

SASecondRegionEditorVC::~SASecondRegionEditorVC() { removeTimer(); }

CGFloat SASecondRegionEditorVC::s(CGFloat v) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) * v / 750;
}

CGFloat SASecondRegionEditorVC::canvasWidth() const { return _backView ? _backView->frame().size.width : 0; }

UIView::Ptr SASecondRegionEditorVC::regionView(NSInteger index) const {
    if (!_backView) return nullptr;
    for (const auto& view : _backView->subviews())
        if (view->tag() == kRegionTag + index) return view;
    return nullptr;
}

// ---- The page ----

void SASecondRegionEditorVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString(titleKey(), ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    _resultMuDic.clear();
    _origins.clear();
    _selectNumber = 0;
    rightBarItem();
    creatSubView();
    getAlarmAreaData();
    captureImageMethod();
}

void SASecondRegionEditorVC::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    STProgressHUD::dismiss();
    removeTimer();
}

void SASecondRegionEditorVC::rightBarItem() {
    _saveButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _saveButton->setFrame(CGRectMake(0, 0, 40, 25));
    _saveButton->setTitle(NSLocalizedString("save", ""), UIControlStateNormal);
    _saveButton->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    _saveButton->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    _saveButton->setAccessibilityIdentifier("secondRegionSave");
    auto weak = NSWeak<SASecondRegionEditorVC>(this);
    _saveButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->saveButton(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "saveButton:");
    auto item = NSNew<UIBarButtonItem>();
    item->initWithCustomView(_saveButton);
    navigationItem()->setRightBarButtonItem(item);
    updateSaveAvailability();
}

CGFloat SASecondRegionEditorVC::bottomReserve() const {
    auto window = UIApplication::sharedApplication()->keyWindow();
    const bool indicator = NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({11, 0, 0}) && window &&
                           window->safeAreaInsets().bottom > 0;
    return indicator ? 122 : 64;
}

void SASecondRegionEditorVC::creatSubView() {
    const CGFloat W = view()->bounds().size.width, H = view()->bounds().size.height;
    _backView = NSNew<UIImageView>();
    _backView->setFrame(CGRectMake(0, 0, W, 0.75 * W));
    _backView->setUserInteractionEnabled(true);
    view()->addSubview(_backView);

    auto weak = NSWeak<SASecondRegionEditorVC>(this);
    const CGRect deleteFrame = CGRectMake(s(40), H - bottomReserve() - s(130) - s(80), W - s(80), s(80));
    _deleteButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _deleteButton->setFrame(deleteFrame);
    _deleteButton->setTitle(NSLocalizedString(deleteTitleKey(), ""), UIControlStateNormal);
    _deleteButton->setBackgroundImage(regionEditorGradient(deleteNormalFrom(), deleteNormalTo(), deleteFrame.size), UIControlStateNormal);
    _deleteButton->setBackgroundImage(regionEditorGradient("#FF585D", "#FE7181", deleteFrame.size), UIControlStateHighlighted);
    _deleteButton->layer()->setCornerRadius(s(4));
    _deleteButton->setClipsToBounds(true);
    _deleteButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    _deleteButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->deleteButton(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "deleteButton:");
    view()->addSubview(_deleteButton);

    auto shown = UIImage::imageNamed("eyes_show_n");
    const CGFloat eyeHeight = shown ? shown->size().height : 0;
    _hideButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _hideButton->setFrame(CGRectMake(s(40) + (W - s(80)) / 5, CGRectGetMaxY(deleteFrame) + s(20), (W - s(80)) * 3 / 5,
                                     eyeHeight + s(20)));
    _hideButton->setAdjustsImageWhenHighlighted(false);
    _hideButton->setTitle(NSLocalizedString("second_Intrusion_hideArea", ""), UIControlStateNormal);
    const std::string showAll = NSLocalizedString("second_Intrusion_showArea", "");
    _hideButton->setTitle(showAll, UIControlStateSelected);
    _hideButton->setTitle(showAll, UIControlState(UIControlStateSelected | UIControlStateHighlighted));
    _hideButton->setImage(UIImage::imageNamed("eyes_show_p"), UIControlStateNormal);
    _hideButton->setImage(shown, UIControlStateSelected);
    _hideButton->setImage(shown, UIControlState(UIControlStateSelected | UIControlStateHighlighted));
    _hideButton->setImageEdgeInsets(UIEdgeInsetsMake(0, -s(10), 0, s(10)));
    _hideButton->titleLabel()->setFont(UIFont::systemFontOfSize(12));
    _hideButton->setTitleColor(UIColorExtension::colorWithHexString("#A4A4B1"), UIControlStateNormal);
    _hideButton->layer()->setCornerRadius(s(4));
    _hideButton->setClipsToBounds(true);
    _hideButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->hideButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "hideButtonClick:");
    view()->addSubview(_hideButton);

    const CGFloat canvasBottom = CGRectGetMaxY(_backView->frame());
    _selectButtonY = canvasBottom + (deleteFrame.origin.y - canvasBottom) * 0.5 - s(50);
    _selectButtonSpacer = (W - 2 * s(80) - 4 * s(100)) / 3;
}

void SASecondRegionEditorVC::captureImageMethod() {
    UIImage::Ptr image;
    if (_deviceModel) {
        const auto path =
            SAVideoTool::getScenePathDeviceSn(_deviceModel->deviceSn, std::to_string(_deviceModel->remoteChannel()), false);
        if (path && !path->empty()) image = UIImage::imageWithContentsOfFile(*path);
    }
    // A cover that does not read shows the stock picture, as a missing one does.
    if (!image) image = UIImage::imageNamed("drawn_back_image");
    if (_backView) _backView->setImage(image);
}

// ---- Commands ----

std::optional<NSDictionary> SASecondRegionEditorVC::handleCallBackData(const PlistValue& reply) {
    return SASecondReply::strictResult(reply);
}

void SASecondRegionEditorVC::sendCommand(const NSDictionary& command, std::function<void(const PlistValue&)> answered,
                                         std::function<void()> failed) {
    // The command is complete here; the global queue only carries it. The pending request keeps the page alive
    // until its answer has been handled (on the main queue).
    auto model = _deviceModel;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [model, command, answered = std::move(answered), failed = std::move(failed)] {
                       SASecondVideoTRequest::secondSendDataWithModel(
                           model, command,
                           [answered](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) { answered(reply); },
                           [failed](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { failed(); });
                   });
}

// ---- Loading ----

void SASecondRegionEditorVC::getAlarmAreaData() {
    auto self = std::static_pointer_cast<SASecondRegionEditorVC>(shared_from_this());
    sendCommand(getCommand(), [self](const PlistValue& reply) { self->loadArrived(reply); }, [self] { self->loadFailed(); });
}

void SASecondRegionEditorVC::loadArrived(const PlistValue& reply) {
    const auto result = handleCallBackData(reply);
    if (!result) return popPage();
    _resultMuDic = *result;
    _origins.clear();
    const LoadOutcome outcome = loadRegions();
    if (outcome == LoadOutcome::Leave) return popPage();
    _canSave = outcome == LoadOutcome::Loaded;
    updateSaveAvailability();
    if (!_canSave) {
        // Nothing can be placed in a space of no size, nor saved into it.
        _origins.clear();
        if (_deleteButton) _deleteButton->setHidden(true);
        if (_hideButton) _hideButton->setHidden(true);
        return regionEditorText("get_failed");
    }
    _origins.resize(size_t(regionCount()));
    creatSelectButton();
    creatAreaZoomView();
}

void SASecondRegionEditorVC::loadFailed() { popPage(); }

void SASecondRegionEditorVC::markLoaded() {
    _canSave = true;
    updateSaveAvailability();
}

void SASecondRegionEditorVC::updateSaveAvailability() {
    if (_saveButton) _saveButton->setEnabled(_canSave);
}

// ---- Buttons and views ----

void SASecondRegionEditorVC::creatSelectButton() {
    removeRegionEditorViews(view(), kButtonTag, kButtonTag + 5, _madeButtons);
    const NSInteger n = regionCount();
    auto weak = NSWeak<SASecondRegionEditorVC>(this);
    const auto place = [&](NSInteger i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(s(80) + i * s(100) + i * _selectButtonSpacer, _selectButtonY, s(100), s(100)));
        button->setTag(kButtonTag + i);
        view()->addSubview(button);
        _madeButtons.push_back(button);
        return button;
    };
    for (NSInteger i = 0; i < n; ++i) {
        auto button = place(i);
        button->setTitle(std::to_string(i + 1), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        button->setTitleColor(UIColor::colorWithRed(57 / 255.0, 57 / 255.0, 67 / 255.0, 1), UIControlStateNormal);
        button->setBackgroundImage(UIImage::imageNamed("icon-area-n"), UIControlStateNormal);
        button->setBackgroundImage(UIImage::imageNamed("icon-area-s"), UIControlStateSelected);
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->selectAreaButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "selectAreaButtonClick:");
        button->setSelected(i == _selectNumber);
    }
    if (!offersAddButton()) return;
    auto add = place(n);
    add->setBackgroundImage(UIImage::imageNamed("icon-areaS-n"), UIControlStateNormal);
    add->setBackgroundImage(UIImage::imageNamed("icon-area-p"), UIControlStateHighlighted);
    add->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->addAreaButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "addAreaButtonClick:");
}

void SASecondRegionEditorVC::creatAreaZoomView() {
    if (!_backView) return;
    removeRegionEditorViews(_backView, kRegionTag, kPlaceholderTag, _madeRegionViews);
    const NSInteger placeholderAt = placeholderTag();
    if (placeholderAt < kRegionTag || placeholderAt > kPlaceholderTag)
        removeRegionEditorViews(_backView, placeholderAt, placeholderAt, _madeRegionViews);
    const NSInteger n = regionCount();
    for (NSInteger i = 0; i < n; ++i) {
        auto region = makeRegionView(i);
        if (!region) continue;
        region->setTag(kRegionTag + i);
        _backView->addSubview(region);
        _madeRegionViews.push_back(region);
        setRegionViewActive(region, i == _selectNumber);
    }
    if (n == 0) {
        if (auto placeholder = makePlaceholderView()) {
            placeholder->setTag(placeholderAt);
            _backView->addSubview(placeholder);
            _madeRegionViews.push_back(placeholder);
            setRegionViewActive(placeholder, false);
        }
    }
    if (auto active = regionView(_selectNumber)) _backView->bringSubviewToFront(active);
    if (_deleteButton) _deleteButton->setHidden(n == 0);
    if (_hideButton) _hideButton->setHidden(n == 0);
    if (n == 0) {
        if (_hideButton) _hideButton->setSelected(false);
        hideMethodOperation();
    }
}

void SASecondRegionEditorVC::rebuildRegions() {
    creatSelectButton();
    creatAreaZoomView();
    hideMethodOperation();
}

// ---- Select, add, delete, hide ----

void SASecondRegionEditorVC::selectAreaButtonClick(const UIButton::Ptr& button) {
    if (!button) return;
    refreshRegionsFromViews();
    _selectNumber = int(button->tag() - kButtonTag);
    button->setSelected(true);
    auto active = regionView(_selectNumber);
    if (active) setRegionViewActive(active, true);
    const NSInteger n = std::max<NSInteger>(regionCount(), kMaxRegions);
    for (NSInteger i = 0; i < n; ++i) {
        if (auto other = std::dynamic_pointer_cast<UIButton>(view()->viewWithTag(kButtonTag + i)); other && other != button)
            other->setSelected(false);
        if (auto region = regionView(i); region && region != active) setRegionViewActive(region, false);
    }
    if (active) _backView->bringSubviewToFront(active);
    hideMethodOperation();
}

void SASecondRegionEditorVC::addAreaButtonClick(const UIButton::Ptr&) {
    if (!canAddRegion()) return;
    refreshRegionsFromViews();
    appendNewRegion();
    _origins.resize(size_t(regionCount()));
    _selectNumber = int(regionCount() - 1);
    rebuildRegions();
}

std::optional<std::string> SASecondRegionEditorVC::deleteAlertTitle() const {
    const NSInteger n = regionCount();
    if (n == 0) return std::nullopt;
    if (n == 1) return NSLocalizedString("devset_dev_alarm_delect_tip", "");
    return NSString::stringWithFormat(NSLocalizedString("devset_dev_alarm_deleteArea", ""), _selectNumber + 1);
}

void SASecondRegionEditorVC::deleteButton(const UIButton::Ptr&) {
    const auto title = deleteAlertTitle();
    if (!title) return regionEditorText("devset_dev_alarm_areaNoDelect");
    auto weak = NSWeak<SASecondRegionEditorVC>(this);
    SAAlertView::showWithTitle(*title, std::string(), {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")},
                               [weak](NSInteger index) {
                                   if (auto page = weak.lock(); page && index != 0) page->confirmDelete();
                               });
}

void SASecondRegionEditorVC::confirmDelete() {
    // No read-back from the views first: moves since the last select, add or save are dropped.
    if (_selectNumber >= 0 && _selectNumber < regionCount()) {
        removeRegion(_selectNumber);
        if (size_t(_selectNumber) < _origins.size()) _origins.erase(_origins.begin() + _selectNumber);
    }
    _origins.resize(size_t(regionCount()));
    _selectNumber = int(regionCount() - 1);
    creatSelectButton();
    creatAreaZoomView();
}

void SASecondRegionEditorVC::hideButtonClick(const UIButton::Ptr&) {
    if (!_hideButton) return;
    _hideButton->setSelected(!_hideButton->isSelected());
    hideMethodOperation();
}

void SASecondRegionEditorVC::hideMethodOperation() {
    const bool only = _hideButton && _hideButton->isSelected();
    const NSInteger n = std::max<NSInteger>(regionCount(), kMaxRegions);
    for (NSInteger i = 0; i < n; ++i)
        if (auto region = regionView(i)) region->setHidden(only && i != _selectNumber);
}

// ---- Saving ----

void SASecondRegionEditorVC::saveButton(const UIButton::Ptr& sender) {
    // Without a load of usable maxima the page holds neither the device's settings nor a space to convert into.
    if (!_canSave) return regionEditorText("get_failed");
    if (!canSaveRegions()) return;
    _isOut = !sender;
    setTimer();
    STProgressHUD::show();
    refreshRegionsFromViews();
    _sentOrigins.assign(size_t(regionCount()), std::nullopt);
    writeRegions(_resultMuDic);
    auto self = std::static_pointer_cast<SASecondRegionEditorVC>(shared_from_this());
    sendCommand(setCommand(NSDictionary(_resultMuDic)), [self](const PlistValue& reply) { self->saveArrived(reply); },
                [self] { self->saveFailed(); });
}

void SASecondRegionEditorVC::saveArrived(const PlistValue& reply) {
    const auto result = handleCallBackData(reply);
    STProgressHUD::dismiss();
    removeTimer();
    if (!result) return regionEditorText("devset_dev_Fail");
    settingsAccepted(_resultMuDic);
    // What the device took is what an untouched region goes back as next time (a member that reads its regions
    // again in regionsSaved notes them anew).
    if (_sentOrigins.size() == size_t(regionCount())) _origins = _sentOrigins;
    else _origins.assign(size_t(regionCount()), std::nullopt);
    regionsSaved();
    // Leaving dismisses the HUD: the success text comes after, so the user still reads it.
    if (_isOut) popPage();
    regionEditorText("devset_dev_success");
}

void SASecondRegionEditorVC::settingsAccepted(const NSDictionary& sent) {
    if (_setSuccessBlock) _setSuccessBlock(NSDictionary(sent));
}

void SASecondRegionEditorVC::saveFailed() {
    STProgressHUD::dismiss();
    removeTimer();
    regionEditorText("devset_dev_Fail");
}

void SASecondRegionEditorVC::setTimer() {
    removeTimer();
    _second = kCountdownSeconds;
    auto weak = NSWeak<SASecondRegionEditorVC>(this);
    _timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->secondCountTimer();
    });
    _timer->setFireDate(NSDate::distantPast());
}

void SASecondRegionEditorVC::secondCountTimer() {
    if (_second == 0) {
        removeTimer();
        STProgressHUD::dismiss();
        regionEditorText("devset_dev_Fail");
    }
    --_second;
}

void SASecondRegionEditorVC::removeTimer() {
    if (!_timer) return;
    _timer->setFireDate(NSDate::distantFuture());
    _timer->invalidate();
    _timer.reset();
}

// ---- Origins ----

void SASecondRegionEditorVC::noteLoadedOrigin(PlistValue entry, std::vector<double> canvas) {
    _origins.push_back(Origin{std::move(entry), std::move(canvas)});
}

const SASecondRegionEditorVC::Origin* SASecondRegionEditorVC::untouchedOrigin(NSInteger index,
                                                                              const std::vector<double>& canvas) const {
    if (index < 0 || size_t(index) >= _origins.size() || !_origins[size_t(index)]) return nullptr;
    const Origin& origin = *_origins[size_t(index)];
    return origin.canvas == canvas ? &origin : nullptr;
}

void SASecondRegionEditorVC::recordSentEntry(NSInteger index, PlistValue entry, std::vector<double> canvas) {
    if (index < 0) return;
    if (size_t(index) >= _sentOrigins.size()) _sentOrigins.resize(size_t(index) + 1);
    _sentOrigins[size_t(index)] = Origin{std::move(entry), std::move(canvas)};
}

// ---- Leaving ----

void SASecondRegionEditorVC::popPage() {
    // A reply that comes after the user left (or opened another page over this one) must not pop another page.
    auto navigation = navigationController();
    if (!navigation || navigation->topViewController().get() != this) return;
    SABaseViewController::back();
}

void SASecondRegionEditorVC::back() {
    if (regionsUnchanged()) return popPage();
    showChangeAlert();
}

void SASecondRegionEditorVC::showChangeAlert() {
    auto weak = NSWeak<SASecondRegionEditorVC>(this);
    SAAlertView::showWithTitle(NSLocalizedString(changeAlertTitleKey(), ""), std::string(),
                               {NSLocalizedString("devset_dev_exit", ""), NSLocalizedString("devset_dev_saveAndExit", "")},
                               [weak](NSInteger index) {
                                   auto page = weak.lock();
                                   if (!page) return;
                                   if (index == 0) return page->popPage();
                                   page->saveButton(nullptr);
                               });
}
