#include "Foundation/NSBundle.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "UIKitHost/UIKitHost.h"
#include "shell/NimbravaLoadHooks.h"

namespace {

// Until the application's shell exists the first screen is a white page with the product's name.
class EmptyPageController : public UIViewController {
public:
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        auto page = view();
        page->setBackgroundColor(UIColor::whiteColor());
        CGRect bounds = page->bounds();
        auto name = NSAlloc<UILabel>();
        name->initWithFrame(CGRectMake(0, bounds.size.height / 2 - 20, bounds.size.width, 40));
        name->setText(NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDisplayName").stringValue());
        name->setFont(UIFont::boldSystemFontOfSize(24));
        name->setTextColor(UIColor::darkGrayColor());
        name->setTextAlignment(NSTextAlignmentCenter);
        name->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                                  UIViewAutoresizingFlexibleBottomMargin);
        page->addSubview(name);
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
    NimbravaRunLoadHooks();
    return UIKitHostMain(argc, argv, [] { return std::make_shared<ShellDelegate>(); });
}
