#pragma once
// Sounds of controls: a sound file of the main bundle played on a control event.
//
// One player per event mask, kept on the control (its sounds table, keyed by the mask in decimal) and
// added as the target of a "play" action for those events. Setting a sound for a mask replaces the
// one it had; a file that is missing or no sound leaves the mask without a sound and logs
// "Couldn't add sound - error: <error>". The shared audio session is set to the ambient category.
// Main thread only.

#include <map>
#include <memory>
#include <string>

#include "AVFoundation/AVAudioPlayer.h"
#include "UIKit/UIControl.h"

namespace LVSound {

using SoundTable = std::map<std::string, std::shared_ptr<AVAudioPlayer>>;

// name: a file name with its extension ("click.wav").
void lv_setSoundNamed(const std::shared_ptr<UIControl>& control, const std::string& name, UIControlEvents controlEvent);

// The control's table, made empty on first read (nullptr for a nil control).
std::shared_ptr<SoundTable> lv_sounds(const std::shared_ptr<UIControl>& control);
void setlv_sounds(const std::shared_ptr<UIControl>& control, std::shared_ptr<SoundTable> sounds);

}  // namespace LVSound
