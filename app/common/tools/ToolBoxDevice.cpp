// ToolBox: device and application facts, sounds and permissions.

#include "common/tools/ToolBox.h"

#include "AVFoundation/AVCaptureDevice.h"
#include "Contacts/CNContactStore.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIViewController.h"

namespace {

// The answer of a prompt arrives on some other queue; the block always runs on the main queue.
std::function<void(bool)> onMainQueue(ToolBox::AuthBlock block) {
    // The block is copied into the dispatched closure, so it may outlive the caller of the check
    // that passed it in.
    return [block = std::move(block)](bool granted) {
        if (block) dispatch_async(dispatch_get_main_queue(), [block, granted] { block(granted); });
    };
}

// A nil block still lets the prompt show; nothing is called then.
void checkCaptureAuth(const AVMediaType& mediaType, ToolBox::AuthBlock block) {
    // A status that is already settled is answered at once, on the caller's own thread and before
    // this returns; only the undecided case answers later, through onMainQueue. Callers must cope
    // with both orders.
    switch (AVCaptureDevice::authorizationStatusForMediaType(mediaType)) {
        case AVAuthorizationStatusAuthorized:
            if (block) block(true);
            return;
        case AVAuthorizationStatusNotDetermined:
            AVCaptureDevice::requestAccessForMediaType(mediaType, onMainQueue(std::move(block)));
            return;
        default:  // denied, restricted and any status the system adds later
            if (block) block(false);
            return;
    }
}

// Shows one alert on the top view controller, with a button that leads to the app's page in
// Settings. Without a controller to present on, nothing is shown and the caller isn't told.
void showSettingsAlert(ToolBox& box, const std::string& titleKey, const std::string& messageKey) {
    auto presenter = box.findCurrentViewController();
    if (!presenter) return;
    // The localized message is itself a format whose single argument is the app's name, so a
    // translation may hold one placeholder at most and must double a literal percent sign. The
    // title isn't formatted.
    std::string message = NSString::stringWithFormat(NSLocalizedString(messageKey, ""), box.getAppName());
    auto alert = UIAlertController::alertControllerWithTitle(NSLocalizedString(titleKey, ""), message,
                                                             UIAlertControllerStyleAlert);
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("langue_Open_Now", ""), UIAlertActionStyleDefault,
                                                    [](UIAlertAction&) {
                                                        lvOpenURL(UIApplicationOpenSettingsURLString);
                                                    }));
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("msg_filter_cancel_btn", ""),
                                                    UIAlertActionStyleCancel, nullptr));
    presenter->presentViewController(alert, true);
}

}  // namespace

// Gives the number in front of the comma of the hardware identifier, not the name the phone is
// sold under: "iPhone14,5" is cut to "iPhone14" and yields 14. An identifier without a comma, such
// as "arm64", or of another device family, such as "iPad13,4", yields 0.
NSInteger ToolBox::getCurrentiPhoneVersion() {
    std::string machine = NSProcessInfo::processInfo()->machineIdentifier();
    if (!NSString::containsString(machine, ",")) return 0;
    std::string first = NSString::componentsSeparatedByString(machine, ",").front();
    if (!NSString::hasPrefix(first, "iPhone")) return 0;
    // 6 is the length of "iPhone", which the prefix test above has just confirmed.
    return NSString::integerValue(NSString::substringFromIndex(first, 6));
}

std::string ToolBox::getAppName() {
    return NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDisplayName").stringValue();
}

std::string ToolBox::getAppVersion() { return lvAppVersion(); }

CGFloat ToolBox::getScreenScale() { return lvScreenScale(); }

// The 0 lets a layout add this height without a version test of its own.
CGFloat ToolBox::largeTitleHeight() { return isIOS11() ? 52 : 0; }

// The value comes from loosely typed data, so anything but a string is ignored. The telprompt
// scheme makes the system ask the user before it dials.
void ToolBox::contactServiceWithPhoneNumber(const PlistValue& phoneNumber) {
    if (!checkIsString(phoneNumber)) return;
    auto url = NSURL::URLWithString(NSString::stringWithFormat("telprompt://%@", phoneNumber.stringValue()));
    if (url) UIApplication::sharedApplication()->openURL(url);
}

// Each call registers a new sound, and the caller has to dispose of the id it gets. 0 stands for
// no sound.
SystemSoundID ToolBox::creatSoundId() {
    std::string path = NSBundle::mainBundle()->pathForResource("sound", "caf");
    if (path.empty()) return 0;
    // Starting from 0 means a creation that fails without writing an id also reads as no sound.
    SystemSoundID sound = 0;
    AudioServicesCreateSystemSoundID(NSURL::fileURLWithPath(path), &sound);
    return sound;
}

void ToolBox::removeSystemSound() {
    SystemSoundID sound = creatSoundId();
    if (sound == 0) return;
    AudioServicesRemoveSystemSoundCompletion(sound);
    // The sound was made only for this; it is not kept.
    AudioServicesDisposeSystemSoundID(sound);
}

void ToolBox::phoneVibrate() { AudioServicesPlaySystemSound(kSystemSoundID_Vibrate); }

void ToolBox::checkCameraAuth(AuthBlock block) { checkCaptureAuth(AVMediaTypeVideo, std::move(block)); }

void ToolBox::checkAudioAuth(AuthBlock block) { checkCaptureAuth(AVMediaTypeAudio, std::move(block)); }

// Follows the same three ways as checkCaptureAuth: settled answers come at once, and an undecided
// one comes later on the main queue.
void ToolBox::checkAddressBookAuth(AuthBlock block) {
    switch (CNContactStore::authorizationStatusForEntityType(CNEntityTypeContacts)) {
        case CNAuthorizationStatusAuthorized:
            if (block) block(true);
            return;
        case CNAuthorizationStatusNotDetermined: {
            auto answer = onMainQueue(std::move(block));
            // The store stays until it answers. A request that fails carries granted NO, so the block
            // hears NO rather than nothing.
            auto store = NSNew<CNContactStore>();
            store->requestAccessForEntityType(CNEntityTypeContacts, [answer, store](bool granted, const NSError*) {
                answer(granted);
            });
            return;
        }
        default:  // denied, restricted, and limited as the other screens take it
            if (block) block(false);
            return;
    }
}

// The key ending in _P_M is the alert's title; the one ending in _P is the message that receives
// the app's name.
void ToolBox::audioAuthAlertView() { showSettingsAlert(*this, "langue_Open_Picrophone_P_M", "langue_Open_Picrophone_P"); }

void ToolBox::addressBookAuthAlertView() { showSettingsAlert(*this, "langue_Open_Book_P_M", "langue_Open_Book_P"); }

// Counts contacts by visiting each one. The enumeration is synchronous, which is why count can be
// captured by reference, and the calling thread waits until it ends.
NSInteger ToolBox::loadContact() {
    auto request = NSAlloc<CNContactFetchRequest>();
    request->initWithKeysToFetch({CNContactGivenNameKey, CNContactFamilyNameKey, CNContactPhoneNumbersKey});
    NSInteger count = 0;
    // The null error argument drops the reason for a failure, so a refused fetch looks the same as
    // an empty address book: 0.
    NSNew<CNContactStore>()->enumerateContactsWithFetchRequest(*request, nullptr,
                                                             [&](const CNContact::Ptr&, bool*) { ++count; });
    return count;
}
