#pragma once
// The message centre of the account: the alarm, personal and system pages under one roof, switched by the
// icons of the title view in the navigation bar (no menu bar, no swiping), each icon with the red dot of its
// kind's unread messages. While it is on the home tab's stack it keeps the home page's red dot up to date from
// the badge counts, fetched when it loads and on every change of devices or messages; the home page then
// leaves the dot to it. A tip bar offers the system settings while the phone's notifications are off.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "WMPageController/WMPageController.h"
#include "messagecenter/SAMessageBagesModel.h"
#include "messagecenter/SAMessagePermTipsView.h"
#include "messagecenter/SAMessageTitleView.h"

class SAMessageWarnViewController;

class SAMessageViewController : public WMPageController,
                                public WMPageControllerDataSource,
                                public WMPageControllerDelegate,
                                public MessageTitleViewDelegate {
public:
    using Ptr = std::shared_ptr<SAMessageViewController>;
    using PageFactory = std::function<UIViewController::Ptr()>;

    ~SAMessageViewController() override;
    void init() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The page titles (three empty ones): their count is the number of pages.
    const std::vector<std::string>& titleArr() const { return _titleArr; }
    const SAMessageTitleView::Ptr& titleView() const { return _titleView; }
    // Made on first use.
    const SAMessagePermTipsView::Ptr& tipsView();
    const UIButton::Ptr& rightButton() const { return _rightButton; }
    const UIButton::Ptr& backButton() const { return _backButton; }

    // The badge request; its counts go to the icons and the home red dot.
    void loadData();
    // Shows or hides the red dot of the first home page on this page's navigation stack, when there is one.
    void homeMessegaShow(bool show);
    void receiveDeleteDevicde() { loadData(); }
    // The counts of the last accepted badge reply (nil before one).
    const SAMessageBagesModel::Ptr& bagesModel() const { return _bagesModel; }
    // The alarm page, the centre's first page (nil before the view loads).
    std::shared_ptr<SAMessageWarnViewController> warnPage() const;

    // The gear: the push switches page, made by name.
    void rightItemAction();
    void backAction();
    void clickTitleViewWithIndex(int index) override;
    // A push for the system messages: their page is shown.
    void receivePushMessage();
    // The pages the centre pushes by name.
    static std::map<std::string, PageFactory>& pageClasses();

    NSInteger numbersOfChildControllersInPageController(WMPageController&) override;
    std::string titleAtIndex(WMPageController&, NSInteger index) override;
    UIViewController::Ptr viewControllerAtIndex(WMPageController&, NSInteger index) override;
    CGRect preferredFrameForMenuView(WMPageController&, WMMenuView&) override;
    CGRect preferredFrameForContentView(WMPageController&, UIScrollView&) override;
    // -1 is ignored; any other page is remembered as "personIndex" and page 1 told to reload before the switch.
    void menuViewDidSelectedIndex(WMMenuView& menu, NSInteger index, NSInteger currentIndex) override;

private:
    void setNavi();
    void setupView();

    std::vector<std::string> _titleArr;
    SAMessageTitleView::Ptr _titleView;
    SAMessagePermTipsView::Ptr _tipsView;
    UIButton::Ptr _rightButton, _backButton;
    SAMessageBagesModel::Ptr _bagesModel;
    std::vector<std::shared_ptr<NSObject>> _observers;
};
