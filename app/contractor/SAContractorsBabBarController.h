#pragma once
// The contractor mode's tab bar: the contractor service page and the user centre, each root page made by its
// class name and wrapped in its own SANavigationController. Made with a plain initialiser and made the
// window's root by SASwitchAccountTypeManager::changeRootViewController(2). It checks the account's company
// certification at load and at every return to the foreground; a frozen one is told and the account goes
// back to user mode. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITabBarController.h"

class SAAlertView;
class SAContractorsRemoteOperationController;

class SAContractorsBabBarController : public UITabBarController, public UITabBarControllerDelegate {
public:
    using Ptr = std::shared_ptr<SAContractorsBabBarController>;
    using PageFactory = std::function<UIViewController::Ptr()>;

    ~SAContractorsBabBarController() override;

    // The page classes the tabs may name, by class name. A name missing here leaves its tab out.
    static std::map<std::string, PageFactory>& pageClasses();

    void viewDidLoad() override;
    // The two tabs, then the items' title offset and the bar's background, shadow and clear colour.
    void addChildVC();
    // One tab: the page made by class name in a new navigation controller, styled as the user bar's tabs.
    void addChildVC(const std::string& childname, const std::string& title, const std::string& imgname);
    // A 1 x 1 point picture of the colour.
    static std::shared_ptr<UIImage> createImageWithColor(const UIColor::Ptr& color);

    // The certification check: one at a time, none without an account, no HUD. A frozen record brings the
    // frozen alert, unless the bar is no longer the window's root by then.
    void getUserInfo();
    // The frozen alert; its only button goes back to user mode.
    void alert_show3();
    // Asks the service for user mode; on 1000 the user tab bar becomes the root.
    void changToUserVC();

    bool isLoading() const { return _isLoading; }
    // The frozen alert last shown (nil before the first).
    std::shared_ptr<SAAlertView> frozenAlert() const { return _frozenAlert.lock(); }

    // The remote-operation list of the service tab's stack, when it is there (tool 5 pushes it).
    std::shared_ptr<SAContractorsRemoteOperationController> remoteOperationPage() const;

    bool shouldSelectViewController(UITabBarController&, const UIViewController::Ptr&) override { return true; }
    void didSelectViewController(UITabBarController&, const UIViewController::Ptr&) override {}

private:
    // Whether this bar is still the application window's root.
    bool isWindowRoot() const;

    bool _isLoading = false;
    std::weak_ptr<SAAlertView> _frozenAlert;
};
