/*
 * Checks the short helper functions for system facts (version, phone model, application objects,
 * folders, fonts, images), mostly by comparing each with the longer call it stands for. All tests
 * but the index path one run on ScreenTest, which puts the shared screen, device and application
 * objects back afterwards, so a test may change them freely. Tests that need files hold a scoped
 * object that points the process at a temporary home or bundle folder; it has to live as long as
 * the calls that read from it.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIPasteboard.h"
#include "UIKit/UIWindow.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "MacrosTestSupport.h"

namespace {

using MacrosTest::ScreenTest;

// A main bundle of its own for the life of the object: Info.json with a version and a 2x image.
class ScopedResources {
public:
    // Both files are written before the variable is set, so whoever reads the new path finds a
    // complete folder. The picture is 3 x 2 points at scale 2, thus 6 x 4 pixels; saved under an
    // @2x name it loads as 3 x 2 points again, which is the size the image test expects.
    ScopedResources() : _path(NimbravaTest::makeTemporaryDirectory("nimbrava-macros-bundle-")) {
        // getenv gives null for an unset variable, which a std::string must not be built from. The
        // text is copied because the setenv below may invalidate the pointer.
        if (const char* previous = getenv("NIMBRAVA_RESOURCES")) _previous = previous;
        NimbravaTest::writeFile(_path + "/Info.json", R"({"CFBundleShortVersionString": "3.2.1"})");
        auto context = LVCGContextCreateARGBBitmapContext(CGSizeMake(3, 2), false, 2);
        CGContextSetRGBFillColor(context, 0, 1, 0, 1);
        CGContextFillRect(context, CGRectMake(0, 0, 3, 2));
        auto png = UIImagePNGRepresentation(UIImage::imageWithCGImage(CGBitmapContextCreateImage(context), 2));
        NimbravaTest::writeFile(_path + "/icon@2x.png", std::string(reinterpret_cast<const char*>(png->bytes()), png->length()));
        setenv("NIMBRAVA_RESOURCES", _path.c_str(), 1);
    }
    ~ScopedResources() {
        // An empty _previous stands for a variable that was not set, so it is removed rather than
        // left behind as empty text.
        if (_previous.empty())
            unsetenv("NIMBRAVA_RESOURCES");
        else
            setenv("NIMBRAVA_RESOURCES", _previous.c_str(), 1);
    }
    // Lets a test rewrite files in the folder while the object still looks after the environment
    // variable.
    const std::string& path() const { return _path; }

private:
    std::string _path;
    std::string _previous;
};

class SystemShortcuts : public ScreenTest {};

// isIOS6 holds for 6.x alone, while the later checks mean "this version or newer": 9.3.5 passes 7,
// 8 and 9 but fails 10 and 11. The numeric forms keep the first two parts, so 9.3.5 reads as 9.3.
TEST_F(SystemShortcuts, VersionTestsReadTheLeadingNumber) {
    struct Case {
        const char* version;
        float single;
        double dbl;
        bool ios6, ios7, ios8, ios9, ios10, ios11;
    } cases[] = {
        {"6.1", 6.1f, 6.1, true, false, false, false, false, false},
        {"9.3.5", 9.3f, 9.3, false, true, true, true, false, false},
        {"10.3.1", 10.3f, 10.3, false, true, true, true, true, false},
        {"11.0", 11.0f, 11.0, false, true, true, true, true, true},
        {"16.4.1", 16.4f, 16.4, false, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // A refused version fails inside this helper, but its assertion leaves only the helper, so
        // the loop would go on with the earlier version.
        setSystemVersion(c.version);
        EXPECT_EQ(lvSSystemVersion(), c.version);
        // Compared exactly, which is why the table has a float and a double column: 6.1f widened
        // to double is not 6.1.
        EXPECT_EQ(lvFSystemVersion(), c.single);
        EXPECT_EQ(lvDSystemVersion(), c.dbl);
        EXPECT_EQ(isIOS6(), c.ios6);
        EXPECT_EQ(isIOS7(), c.ios7);
        EXPECT_EQ(isIOS8(), c.ios8);
        EXPECT_EQ(isIOS9(), c.ios9);
        EXPECT_EQ(isIOS10(), c.ios10);
        EXPECT_EQ(isIOS11(), c.ios11);
    }
}

// The models are told apart by pixels, not points. 375 x 812 at scale 3 is 1125 x 2436 and 414 x
// 896 at scale 3 is 1242 x 2688; at scale 2 the latter is 828 x 1792 and matches neither.
TEST_F(SystemShortcuts, ScreenModelsByTheirExactPixelSize) {
    struct Case {
        CGSize portrait;
        CGFloat scale;
        bool x, xMax;
    } cases[] = {
        {{375, 812}, 3, true, false},
        {{414, 896}, 3, false, true},
        {{414, 896}, 2, false, false},  // the same point size at another scale
        {{375, 812}, 2, false, false},
        {{375, 667}, 2, false, false},
    };
    for (const auto& c : cases) {
        // Landscape turns the bounds, so a check that compared them with a portrait size without
        // allowing for the turn would fail here.
        setScreen(c.portrait, UIInterfaceOrientationLandscapeLeft, c.scale);
        EXPECT_EQ(isIPhoneX(), c.x) << c.portrait.width << " @" << c.scale;
        EXPECT_EQ(isiPhoneXMax(), c.xMax) << c.portrait.width << " @" << c.scale;
    }
    EXPECT_FALSE(isIPad());
}

TEST_F(SystemShortcuts, ApplicationObjects) {
    EXPECT_EQ(lvApplication(), UIApplication::sharedApplication());
    EXPECT_EQ(lvNotificationCenter(), NSNotificationCenter::defaultCenter());
    EXPECT_EQ(lvNSUserDefaults(), NSUserDefaults::standardUserDefaults());

    // Holds only while no delegate is set, so it has to come before setDelegate.
    EXPECT_EQ(lvAppDelegateInstance(), nullptr);
    auto delegate = std::make_shared<UIApplicationDelegate>();
    UIApplication::sharedApplication()->setDelegate(delegate);
    EXPECT_EQ(lvAppDelegateInstance(), delegate);
}

// Walks through three states in order: no key window, a key window that changes hands, and none
// again with a hook installed. Each step builds on the windows left by the one before.
TEST_F(SystemShortcuts, KeyWindowIsTheWindowThatIsKey) {
    EXPECT_EQ(lvKeyWindow(), nullptr);
    auto mainWindow = UIWindow::windowWithScreenBounds();
    mainWindow->makeKeyAndVisible();
    EXPECT_EQ(lvKeyWindow(), mainWindow);

    auto alertWindow = UIWindow::windowWithScreenBounds();
    alertWindow->setWindowLevel(UIWindowLevelAlert);
    // Making the second window key takes that role from the first, which is still visible.
    alertWindow->makeKeyAndVisible();
    EXPECT_EQ(lvKeyWindow(), alertWindow) << "not the application's main window";

    // With no key window the application's hook answers.
    alertWindow->setHidden(true);
    mainWindow->setHidden(true);
    UIApplication::sharedApplication()->resetForTesting();
    // The hook is handed the key window that was found, null here, and puts mainWindow in its
    // place. As both windows are hidden, the expected result can only come from the hook. It holds
    // mainWindow until TearDown clears it.
    UIApplication::setKeyWindowHook([mainWindow](std::shared_ptr<UIWindow> key) { return key ? key : mainWindow; });
    EXPECT_EQ(lvKeyWindow(), mainWindow);
}

TEST_F(SystemShortcuts, CurrentLanguageFollowsTheUsersOrder) {
    NSLocale::setPreferredLanguages({"zh-Hans-CN", "en-US"});
    EXPECT_EQ(lvCurrentLanguage(), "zh-Hans-CN");
    NSLocale::setPreferredLanguages({"en-GB", "zh-Hans-CN"});
    EXPECT_EQ(lvCurrentLanguage(), "en-GB");
    // The preferred languages belong to the whole process and are not among the things ScreenTest
    // puts back, so the test clears them itself.
    NSLocale::setPreferredLanguages({});
}

TEST_F(SystemShortcuts, PathsUnderTheHomeFolder) {
    NimbravaTest::ScopedTemporaryHome home;
    EXPECT_EQ(lvPathHome(), home.path());
    EXPECT_EQ(lvPathTemp(), NSTemporaryDirectory());
    EXPECT_EQ(lvPathDocument(), home.path() + "/Documents");
    EXPECT_EQ(lvPathCache(), home.path() + "/Library/Caches");

    // Takes Caches away together with Library, so lvFilePath has two folder levels to make,
    // whereas the calls above only compare path strings.
    NSFileManager::defaultManager()->removeItemAtPath(home.path() + "/Library");
    auto url = lvFilePath();
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->path(), home.path() + "/Library/Caches");
    bool isDirectory = false;
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(url->path(), &isDirectory) && isDirectory)
        << "made when missing";
}

TEST_F(SystemShortcuts, CacheURLIsNilWhenTheFolderCannotBeMade) {
    NimbravaTest::ScopedTemporaryHome home;
    NSFileManager::defaultManager()->removeItemAtPath(home.path() + "/Library");
    // The folder has to be gone before a file can take its name. With a plain file at Library no
    // Caches folder can be made below it, and lvFilePath answers null.
    NimbravaTest::writeFile(home.path() + "/Library", "a file where the folder belongs");
    EXPECT_EQ(lvFilePath(), nullptr);
}

TEST_F(SystemShortcuts, OpenURLAsksTheApplication) {
    auto application = UIApplication::sharedApplication();
    struct Case {
        const char* version;
        const char* url;
        size_t opened;
    } cases[] = {
        {"16.0", "https://www.example.com/help?id=1", 1},
        {"9.3", "tel:10086", 1},  // the older call
        {"16.0", "", 0},          // no URL: nothing opens, nothing fails
        {"16.0", "not a url", 0},
        {"16.0", "unknown-scheme://x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Forgets the URLs of the earlier cases. The first two open one each, so without this the
        // third would count 2 instead of 0.
        application->resetForTesting();
        setSystemVersion(c.version);
        lvOpenURL(c.url);
        // Lets work queued on the main run loop finish before the opened URLs are counted.
        loop->runUntilIdle();
        // Fatal on purpose: the index 0 below needs at least one entry.
        ASSERT_EQ(application->openedURLs().size(), c.opened);
        if (c.opened) {
            EXPECT_EQ(application->openedURLs()[0]->absoluteString(), c.url);
        }
    }
}

TEST_F(SystemShortcuts, CopyPutsTheTextOnThePasteboard) {
    lvCopyContent("SN-4F2A-0031");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "SN-4F2A-0031");
    // Empty text is a real copy: it replaces the serial number instead of leaving it on the
    // pasteboard.
    lvCopyContent("");
    EXPECT_EQ(UIPasteboard::generalPasteboard()->string(), "");
}

TEST_F(SystemShortcuts, Fonts) {
    auto system = lvSystemFont(17);
    ASSERT_NE(system, nullptr);
    // Both sides are pointers, so this asks for the very same font object, not just one that looks
    // alike.
    EXPECT_EQ(system, UIFont::systemFontOfSize(17));
    EXPECT_EQ(lvBoldSystemFont(15), UIFont::boldSystemFontOfSize(15));
    EXPECT_TRUE(lvItalicSystemFont(12)->isItalic());

    // On a 414-point screen a size scaled from a width of 375 would be 17 * 414 / 375, about 18.8;
    // the font has to stay at 17.
    setScreen({414, 896});
    EXPECT_EQ(lvSystemFont(17)->pointSize(), 17) << "not scaled";
    ASSERT_NE(lvFont("PingFangSC-Regular", 13), nullptr);
    EXPECT_EQ(lvFont("PingFangSC-Regular", 13)->fontName(), "PingFangSC-Regular");
    // A name that yields no font gives null, not a substitute, so callers have to check the
    // result.
    EXPECT_EQ(lvFont("DIN Alternate", 13), nullptr);
    EXPECT_EQ(lvFont("", 13), nullptr);
    auto heiti = lvCHINESE_SYSTEM(14);
    ASSERT_NE(heiti, nullptr);
    EXPECT_EQ(heiti->familyName(), "Heiti SC");
    EXPECT_EQ(heiti->pointSize(), 14);
}

TEST_F(SystemShortcuts, ImagesAndVersionOfTheMainBundle) {
    // Has to come before the first lookup, so that version and images are read from this folder.
    ScopedResources resources;
    EXPECT_EQ(lvAppVersion(), "3.2.1");

    auto icon = lvImageNamed("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), CGSizeMake(3, 2));
    // Pointer equality again: a second lookup returns the image already loaded.
    EXPECT_EQ(lvImageNamed("icon"), icon) << "kept by the view layer";
    EXPECT_EQ(lvImageNamed("missing"), nullptr);
    EXPECT_EQ(lvImageNamed(""), nullptr);
    EXPECT_EQ(lvImageNamed("../icon"), nullptr);

    auto templated = lvImageNamedAndRenderingMode("icon", UIImageRenderingModeAlwaysTemplate);
    ASSERT_NE(templated, nullptr);
    EXPECT_EQ(templated->renderingMode(), UIImageRenderingModeAlwaysTemplate);
    EXPECT_EQ(lvImageNamedAndRenderingMode("missing", UIImageRenderingModeAlwaysOriginal), nullptr);
}

TEST_F(SystemShortcuts, AppVersionIsEmptyWithoutOne) {
    ScopedResources resources;
    NimbravaTest::writeFile(resources.path() + "/Info.json", "[not an object");
    // The destructor of resources still restores the value from before the test, as that was saved
    // when the object was made.
    setenv("NIMBRAVA_RESOURCES", (resources.path() + "/").c_str(), 1);  // another path: the bundle is made anew
    NimbravaTest::ScopedLogCapture log;
    EXPECT_EQ(lvAppVersion(), "");
}

// The arguments run section, row, the reverse of indexPathForRow. Two different numbers are used
// so that a swap would show.
TEST(LVIndexPath, SectionComesFirst) {
    NSIndexPath path = lvIndexPath(2, 5);
    EXPECT_EQ(path.section, 2);
    EXPECT_EQ(path.row, 5);
    EXPECT_EQ(path, NSIndexPath::indexPathForRow(5, 2));
}

}  // namespace
