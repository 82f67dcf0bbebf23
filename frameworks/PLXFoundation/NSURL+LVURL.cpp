/*
 * Looks up the user's standard folders through the file manager and passes links to the
 * application. The named folder getters differ only in the directory constant they give to the
 * shared lookup.
 */
#include "PLXFoundation/NSURL+LVURL.h"

#include "UIKit/UIApplication.h"

namespace LVURL {

std::shared_ptr<NSURL> lv_getURLForDirectory(NSSearchPathDirectory directory) {
    auto urls = NSFileManager::defaultManager()->URLsForDirectory(directory, NSUserDomainMask);
    // The empty list is tested first, because back() on an empty container is undefined.
    return urls.empty() ? nullptr : urls.back();
}

std::shared_ptr<NSURL> lv_getDocumentURLPath() { return lv_getURLForDirectory(NSDocumentDirectory); }
std::shared_ptr<NSURL> lv_getLibraryURLPath() { return lv_getURLForDirectory(NSLibraryDirectory); }
std::shared_ptr<NSURL> lv_getCachesURLPath() { return lv_getURLForDirectory(NSCachesDirectory); }

void lv_openBrowserWithURL(std::string_view text) {
    auto url = NSURL::URLWithString(text);
    auto application = UIApplication::sharedApplication();
    if (!url || !application) return;
    application->openURL(url, {}, nullptr);
}

}  // namespace LVURL
