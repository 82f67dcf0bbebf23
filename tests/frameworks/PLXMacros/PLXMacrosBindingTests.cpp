/*
 * Opens the helper library at run time and looks its functions up by name, as an application that
 * binds by name would. The fixture opens the library before each test and closes it afterwards,
 * and bind turns a name into a typed pointer. One test checks that the listed names resolve, the
 * other calls some of them through those pointers.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVFunctionCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIFont.h"
#include "MacrosTestSupport.h"

namespace {

// The functions the application binds by name.
const char* const kBoundNames[] = {
    "isIOS11",
    "lvAdaptedHeight",
    "lvAdaptedWidth",
    "lvAppDelegateInstance",
    "lvImageNamed",
    "lvIndexPath",
    "lvKeyWindow",
    "lvNaviBarHeight",
    "lvObjectIsEmpty",
    "lvOpenURL",
    "lvPathDocument",
    "lvSSystemVersion",
    "lvScreenHeight",
    "lvScreenWidth",
    "lvScrentBounds",
    "lvStatusBarAndNavigationBarHeight",
    "lvStatusBarHeight",
    "lvStringIsEmpty",
    "lvSystemFont",
    "lvTabbarHeight",
    "lvTabbarSafeBottomMargin",
};

class Binding : public MacrosTest::ScreenTest {
protected:
    void SetUp() override {
        MacrosTest::ScreenTest::SetUp();
        // RTLD_NOW resolves undefined functions at once, so a missing dependency fails here rather
        // than at a first call. RTLD_LOCAL keeps the symbols out of later libraries' lookups.
        handle = dlopen(PLXMACROS_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp failed, and handle is then still null.
        if (handle) dlclose(handle);
        MacrosTest::ScreenTest::TearDown();
    }
    // F is a plain function type, as decltype(lvAdaptedWidth) gives. dlsym knows only the address,
    // so a wrong F compiles and goes wrong at the call; an unknown name gives null.
    template <class F> F* bind(const char* name) { return reinterpret_cast<F*>(dlsym(handle, name)); }
    void* handle = nullptr;
};

TEST_F(Binding, EveryBoundNameIsExportedWithCLinkage) {
    for (const char* name : kBoundNames) {
        // Clears an older error, so that the text read after dlsym belongs to this name.
        dlerror();
        void* symbol = dlsym(handle, name);
        const char* error = dlerror();
        // error is null after a successful lookup, and a null char pointer must not be streamed.
        EXPECT_NE(symbol, nullptr) << name << ": " << (error ? error : "");
    }
    // The library this binary links is the one opened: the bound names are the same functions.
    EXPECT_EQ(bind<decltype(lvAdaptedWidth)>("lvAdaptedWidth"), &lvAdaptedWidth);
    EXPECT_EQ(bind<decltype(lvStringIsEmpty)>("lvStringIsEmpty"), &lvStringIsEmpty);
    EXPECT_EQ(bind<decltype(lvIndexPath)>("lvIndexPath"), &lvIndexPath);
}

TEST_F(Binding, BoundFunctionsCallThroughTheirDeclaredTypes) {
    setScreen({414, 896}, UIInterfaceOrientationLandscapeRight);
    auto adaptedWidth = bind<decltype(lvAdaptedWidth)>("lvAdaptedWidth");
    auto screenWidth = bind<decltype(lvScreenWidth)>("lvScreenWidth");
    auto stringIsEmpty = bind<decltype(lvStringIsEmpty)>("lvStringIsEmpty");
    auto indexPath = bind<decltype(lvIndexPath)>("lvIndexPath");
    auto systemFont = bind<decltype(lvSystemFont)>("lvSystemFont");
    auto systemVersion = bind<decltype(lvSSystemVersion)>("lvSSystemVersion");
    // Stops before any null pointer is called.
    ASSERT_TRUE(adaptedWidth && screenWidth && stringIsEmpty && indexPath && systemFont && systemVersion);
    // Even in landscape the width used is the portrait one: 414 / 375 * 10 is 11.04.
    EXPECT_DOUBLE_EQ(adaptedWidth(10), 414.0 / 375 * 10);
    EXPECT_EQ(screenWidth(), 414);
    EXPECT_TRUE(stringIsEmpty(PlistValue()));
    EXPECT_FALSE(stringIsEmpty("a"));
    EXPECT_EQ(indexPath(2, 5), NSIndexPath::indexPathForRow(5, 2));
    EXPECT_EQ(systemFont(13)->pointSize(), 13);
    EXPECT_EQ(systemVersion(), "16.0");
}

}  // namespace
