/*
 * Loads a sound into an AVAudioPlayer subclass that acts as its own delegate, so a playback that
 * ends or fails comes back to the same object, which calls the stored block.
 */
#include "adddevice/SAAudioPlayer.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSURL.h"

SAAudioPlayer::Ptr SAAudioPlayer::initWithContentsOfFile(const std::string& name, bool isRepeat, Block success) {
    const std::string path = NSBundle::mainBundle()->pathForResource(name, "mp3");
    if (path.empty()) return nullptr;
    return playerWithPath(path, isRepeat, std::move(success));
}

SAAudioPlayer::Ptr SAAudioPlayer::playerWithPath(const std::string& path, bool isRepeat, Block success) {
    auto player = NSNew<SAAudioPlayer>();
    if (!player->initWithContentsOfURL(NSURL::fileURLWithPath(path))) return nullptr;
    player->isRepeat = isRepeat;
    player->block = std::move(success);
    player->setDelegate(std::static_pointer_cast<AVAudioPlayerDelegate>(player));
    return player;
}

void SAAudioPlayer::play() {
    if (isPlaying()) return;
    setVolume(1.0f);
    prepareToPlay();
    // -1 makes AVAudioPlayer loop until it is stopped; its default of 0 plays the sound once.
    if (isRepeat) setNumberOfLoops(-1);
    AVAudioPlayer::play();
}

void SAAudioPlayer::pause() {
    if (isPlaying()) AVAudioPlayer::pause();
}

void SAAudioPlayer::stop() {
    AVAudioPlayer::stop();
    setDelegate({});
}

void SAAudioPlayer::audioPlayerDidFinishPlaying(AVAudioPlayer&, bool successfully) {
    // Holds a strong reference through the callback, since the block may release the owner's last
    // one, as SADeviceAddHelper does when it clears _player.
    auto keep = self<SAAudioPlayer>();
    if (successfully && !isRepeat) stop();
    if (auto done = block) done(successfully);
}

void SAAudioPlayer::audioPlayerDecodeErrorDidOccur(AVAudioPlayer&, const NSError&) {
    auto keep = self<SAAudioPlayer>();
    stop();
    if (auto done = block) done(false);
}
