#pragma once
// NSURL(LVURL): the user's folders as URLs, and opening a link in the browser.

#include <memory>
#include <string_view>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSURL.h"

namespace LVURL {

// The last URL the file manager gives for the folder kind in the user domain; nullptr when none.
std::shared_ptr<NSURL> lv_getURLForDirectory(NSSearchPathDirectory directory);
std::shared_ptr<NSURL> lv_getDocumentURLPath();
std::shared_ptr<NSURL> lv_getLibraryURLPath();
std::shared_ptr<NSURL> lv_getCachesURLPath();

// Asks the application to open the URL of the text; a text that is no URL opens nothing.
void lv_openBrowserWithURL(std::string_view text);

}  // namespace LVURL
