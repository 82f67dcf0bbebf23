#pragma once
// The voice prompts of the add pages: a player of one application sound (type "mp3") that is its own
// delegate and tells its block how playing ended (YES: to its end).

#include <functional>
#include <memory>
#include <string>

#include "AVFoundation/AVAudioPlayer.h"

class SAAudioPlayer : public AVAudioPlayer, public AVAudioPlayerDelegate {
public:
    using Ptr = std::shared_ptr<SAAudioPlayer>;
    using Block = std::function<void(bool finished)>;

    // The resource of that name and type "mp3"; nil when it is missing or cannot be read.
    static Ptr initWithContentsOfFile(const std::string& name, bool isRepeat, Block success);
    // The same over a file's path.
    static Ptr playerWithPath(const std::string& path, bool isRepeat, Block success);

    bool isRepeat = false;
    Block block;

    // Nothing while playing; else at full volume, endless when repeating.
    void play();
    void pause();
    // Stops and detaches itself: no completion follows.
    void stop();

    void audioPlayerDidFinishPlaying(AVAudioPlayer& player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(AVAudioPlayer& player, const NSError& error) override;
};
