#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "UIKitHost/UIKitHost.h"

namespace {

// Until the application's shell exists the first screen is an empty white page.
class EmptyPageController : public UIViewController {
public:
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        view()->setBackgroundColor(UIColor::whiteColor());
    }
};

class ShellDelegate : public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window() const override { return _window; }

    bool didFinishLaunchingWithOptions(UIApplication&, const NSDictionary&) override {
        _window = UIWindow::windowWithScreenBounds();
        auto root = NSAlloc<EmptyPageController>();
        root->init();
        _window->setRootViewController(root);
        _window->makeKeyAndVisible();
        return true;
    }

private:
    std::shared_ptr<UIWindow> _window;
};

}  // namespace

int main(int argc, char** argv) {
    return UIKitHostMain(argc, argv, [] { return std::make_shared<ShellDelegate>(); });
}
