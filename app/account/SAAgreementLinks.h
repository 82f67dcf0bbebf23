#pragma once
// The addresses and versions of the user agreement and the privacy policy, as the account pages fetch
// and keep them in user defaults ("agreementLink", "privacyLink", "agreementVersion", "privacyVersion").

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "UIKit/UIViewController.h"

namespace SAAgreementLinks {

// Asks the service for the four values; on code 1000 stores them (a null as an empty text) and calls the
// completion with YES; any other reply or a failure changes nothing and calls it with NO.
void fetch(std::function<void(bool stored)> completion = {});
// The stored address of page 1 (agreement) or 2 (privacy); empty for any other page or when none is stored.
std::string storedLink(NSInteger page);
// Pushes the in-app browser with the stored address of the page on the controller's navigation; nothing
// when the address is empty. YES when a page was pushed.
bool pushStoredPage(const std::shared_ptr<UIViewController>& controller, NSInteger page);

}  // namespace SAAgreementLinks
