/*
 * Plays a bundled sound when a control sends given events. Each control carries a shared table of
 * players, and lv_setSoundNamed first takes out the old player for the mask, then loads the new
 * one and wires it up as a target.
 */
#include "PLXUIKit/UIControl+LVSound.h"

#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"

namespace {
const std::string kSoundsKey = "LVSound.sounds";
const std::string kPlayActionName = "play";
}  // namespace

namespace LVSound {

std::shared_ptr<SoundTable> lv_sounds(const std::shared_ptr<UIControl>& control) {
    if (!control) return nullptr;
    // A stored null table counts as none, so a non-null control gets a usable table, shared with
    // the caller.
    if (auto* sounds = control->associatedValueAs<std::shared_ptr<SoundTable>>(kSoundsKey); sounds && *sounds)
        return *sounds;
    auto sounds = std::make_shared<SoundTable>();
    control->setAssociatedValue(kSoundsKey, sounds);
    return sounds;
}

void setlv_sounds(const std::shared_ptr<UIControl>& control, std::shared_ptr<SoundTable> sounds) {
    if (control) control->setAssociatedValue(kSoundsKey, std::move(sounds));
}

void lv_setSoundNamed(const std::shared_ptr<UIControl>& control, const std::string& name, UIControlEvents controlEvent) {
    if (!control) return;
    const std::string key = std::to_string(static_cast<unsigned long>(controlEvent));
    auto sounds = lv_sounds(control);
    // The old target must go before its table entry, since the entry supplies the pointer that
    // identifies it. Doing this before loading is what leaves the mask silent when the new file
    // fails.
    if (auto old = sounds->find(key); old != sounds->end()) {
        if (old->second) control->removeTarget(old->second.get(), controlEvent, kPlayActionName);
        sounds->erase(old);
    }

    AVAudioSession::sharedInstance()->setCategory(AVAudioSessionCategoryAmbient);

    // The name is split for the lookup: "click.wav" becomes "click" and "wav".
    const std::string path = NSBundle::mainBundle()->pathForResource(NSString::stringByDeletingPathExtension(name),
                                                                     NSString::pathExtension(name));
    auto player = NSAlloc<AVAudioPlayer>();
    NSError error;
    if (!player->initWithContentsOfURL(path.empty() ? nullptr : NSURL::fileURLWithPath(path), &error)) {
        NSLog("Couldn't add sound - error: %@", error.description());
        return;
    }
    (*sounds)[key] = player;
    player->prepareToPlay();
    // The action keeps only a weak reference, so it does not itself extend the player's life.
    std::weak_ptr<AVAudioPlayer> weak = player;
    control->addTarget(
        player,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto p = weak.lock()) p->play();
        },
        controlEvent, kPlayActionName);
}

}  // namespace LVSound
