#pragma once
// What the account tests share: a window that is the application delegate's, a fresh home and user
// defaults, the HUD's text, and typing into a field as the keyboard does.

#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITextField.h"
#include "account/SALoginHelper.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace AccountTest {

inline std::string hudText() {
    return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : "";
}

inline std::string localized(const std::string& key) { return NSLocalizedString(key, ""); }

// Replaces the field's text as a paste or a key does: through the delegate, then the change event.
inline void type(const UITextField::Ptr& field, const std::string& text) {
    field->becomeFirstResponder();
    field->insertText(text);
}

class PageTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    PageTest() { delegateWindow = true; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        SVProgressHUD::resetForTesting();
        SALoginHelper::shareHelper()->clearData();
    }
    void TearDown() override {
        SVProgressHUD::resetForTesting();
        loop->advance(5);
        SALoginHelper::shareHelper()->clearData();
        window->setRootViewController(nullptr);
        NSUserDefaults::resetStandardUserDefaults();
        KeyWindowTest::TearDown();
    }
    // The page at the root of a navigation controller that is the window's root, shown and laid out.
    template <class Page> std::shared_ptr<Page> show(std::shared_ptr<Page> page) {
        auto navigation = NSAlloc<UINavigationController>();
        navigation->initWithRootViewController(page);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        return page;
    }
    NimbravaTest::ScopedTemporaryHome home;
};

}  // namespace AccountTest
