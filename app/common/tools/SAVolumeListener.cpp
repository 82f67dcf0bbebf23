/*
 * Passes output volume changes to a delegate. addObserver picks one of two system sources by
 * system version, and the callbacks of both feed report, which hands the value over on the main
 * thread. The destructor withdraws whichever registration was made, using the token or observer
 * stored by addObserver.
 */
#include "common/tools/SAVolumeListener.h"

#include <cstdlib>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSThread.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"

SAVolumeListener::~SAVolumeListener() {
    if (audioSession && _token) audioSession->removeObserver(_token);
    if (_notification) NSNotificationCenter::defaultCenter()->removeObserver(_notification);
}

void SAVolumeListener::addObserver() {
    // Registering again would overwrite the stored token or observer, and the destructor could
    // then no longer remove the first registration.
    if (observing()) return;
    // The callbacks hold the listener weakly, since a strong reference kept by the registration
    // would stop the destructor from ever running.
    auto weak = NSWeak<SAVolumeListener>(this);
    if (std::atof(UIDevice::currentDevice()->systemVersion().c_str()) >= 15) {
        audioSession = AVAudioSession::sharedInstance();
        audioSession->setActive(true);
        _token = audioSession->addObserverForKeyPath("outputVolume", [weak](float) {
            auto listener = weak.lock();
            if (listener && listener->audioSession) listener->report(listener->audioSession->outputVolume());
        });
        return;
    }
    _notification = NSNotificationCenter::defaultCenter()->addObserverForName(
        AVSystemControllerSystemVolumeDidChangeNotification, nullptr, nullptr, [weak](const NSNotification& note) {
            const auto found = note.userInfo().find(AVSystemControllerAudioVolumeNotificationParameter);
            if (found == note.userInfo().end() || !found->second.isNumber()) return;
            if (auto listener = weak.lock()) listener->report(found->second.doubleValue());
        });
}

void SAVolumeListener::report(double volume) {
    auto weak = NSWeak<SAVolumeListener>(this);
    auto deliver = [weak, volume] {
        // A queued block may run after the listener is gone, so listener and delegate are both
        // looked up at delivery.
        auto listener = weak.lock();
        if (!listener) return;
        if (auto delegate = listener->delegate.lock()) delegate->volumeDidChanged(volume);
    };
    if (NSThread::isMainThread()) deliver();
    else dispatch_async(dispatch_get_main_queue(), deliver);
}
