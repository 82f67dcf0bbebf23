/*
 * Checks that the folder helpers return directory file URLs below the current home, and that the
 * browser helper hands on only strings that form a URL. The first test works in a temporary home,
 * the second reads the shared application's list of opened URLs.
 */
#include <gtest/gtest.h>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"
#include "PLXFoundation/NSURL+LVURL.h"
#include "UIKit/UIApplication.h"
#include "support/TestSupport.h"

using namespace LVURL;

namespace {

TEST(LVURL, UserFoldersAsFolderURLs) {
    NimbravaTest::ScopedTemporaryHome home;
    struct Case {
        std::shared_ptr<NSURL> url;
        std::string folder;
    } cases[] = {
        {lv_getDocumentURLPath(), "/Documents"},
        {lv_getLibraryURLPath(), "/Library"},
        {lv_getCachesURLPath(), "/Library/Caches"},
        {lv_getURLForDirectory(NSApplicationSupportDirectory), "/Library/Application Support"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.url) << c.folder;
        EXPECT_TRUE(c.url->isFileURL());
        EXPECT_TRUE(c.url->hasDirectoryPath());
        EXPECT_EQ(c.url->path(), home.path() + c.folder);
    }
    EXPECT_EQ(lv_getURLForDirectory(static_cast<NSSearchPathDirectory>(99)), nullptr);
}

TEST(LVURL, OpenBrowserOpensValidURLsOnly) {
    auto application = UIApplication::sharedApplication();
    // The application object is shared, so the test counts from the size it finds and not from
    // zero.
    const size_t before = application->openedURLs().size();
    lv_openBrowserWithURL("https://example.com/help?a=1");
    ASSERT_EQ(application->openedURLs().size(), before + 1);
    EXPECT_EQ(application->openedURLs().back()->absoluteString(), "https://example.com/help?a=1");
    lv_openBrowserWithURL("not a url with blanks");
    lv_openBrowserWithURL("");
    // Neither bad string adds an entry, so the count is still one up from the start.
    EXPECT_EQ(application->openedURLs().size(), before + 1);
}

}  // namespace
