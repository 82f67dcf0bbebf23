/*
 * Playback here is arithmetic on a clock: nothing ticks, and the position is worked out when asked
 * for from an anchor and the rate. Two one-shot run loop blocks, for the next frame and for the
 * end, are set from the same anchor and must be set again whenever it moves. So a change of rate,
 * item or place first sends the sound up to now, then alters the state, anchors anew and
 * reschedules. Layers are only marked; they fetch nothing through this path.
 */
#include "AVFoundation/AVPlayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "AVFoundation/AVPlayerLayer.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSNotificationCenter.h"

namespace {

std::atomic<uint64_t> playerNumbers{0};

bool isPositiveInfinity(CMTime time) { return (time.flags & kCMTimeFlags_PositiveInfinity) != 0; }

}  // namespace

AVPlayer::Ptr AVPlayer::playerWithPlayerItem(const AVPlayerItem::Ptr& item) {
    auto player = NSAlloc<AVPlayer>();
    player->initWithPlayerItem(item);
    return player;
}

AVPlayer::Ptr AVPlayer::playerWithURL(const std::shared_ptr<NSURL>& url) {
    return playerWithPlayerItem(AVPlayerItem::playerItemWithURL(url));
}

void AVPlayer::initWithPlayerItem(const AVPlayerItem::Ptr& item) { replaceCurrentItemWithPlayerItem(item); }

AVPlayer::~AVPlayer() {
    if (_item) _item->_leftAt = position();  // the item keeps its place for a later player
    auto loop = NSRunLoop::mainRunLoop();
    if (_frameTask) loop->cancelScheduledBlock(_frameTask);
    if (_endTask) loop->cancelScheduledBlock(_endTask);
}

void AVPlayer::replaceCurrentItemWithPlayerItem(const AVPlayerItem::Ptr& item) {
    if (item == _item) return;
    pushSound();
    cancelScheduled();
    if (_item) _item->detach(this);
    finishSeeks();
    _item = item;
    _atEnd = false;
    anchor(0);
    if (_item) {
        // An item belongs to one player, so the other gives it up before this one attaches. That
        // nested call passes nil and goes no further.
        if (auto other = _item->player(); other && other.get() != this) other->replaceCurrentItemWithPlayerItem(nullptr);
        _item->attach(self<AVPlayer>());
    }
    reschedule();
    markLayers();
}

AVPlayerStatus AVPlayer::status() const {
    if (!_item) return AVPlayerStatusUnknown;
    return static_cast<AVPlayerStatus>(_item->status());
}

void AVPlayer::setRate(float rate) {
    // Written as a negated comparison so that NaN is refused along with negative rates.
    if (!(rate >= 0) || rate == _rate) return;
    pushSound();
    // Read before the rate changes, as the time since the anchor ran at the old rate. After 2 s at
    // rate 1, a switch to 2 anchors at 2; read afterwards it would give 4.
    double at = position();
    _rate = rate;
    anchor(at);
    reschedule();
}

void AVPlayer::setVolume(float volume) { _volume = std::clamp(volume, 0.0f, 1.0f); }

void AVPlayer::setMuted(bool muted) { _muted = muted; }

double AVPlayer::durationSeconds() const {
    return _item && _item->status() == AVPlayerItemStatusReadyToPlay ? CMTimeGetSeconds(_item->duration()) : 0;
}

double AVPlayer::position() const {
    // The anchor is returned unclamped, so a seek made before the item is ready keeps its target
    // while the duration is unknown.
    if (!_moving) return _anchorPosition;
    double at = _anchorPosition + static_cast<double>(NSClock::uptimeNanoseconds() - _anchorUptimeNs) * 1e-9 * _rate;
    return std::clamp(at, 0.0, durationSeconds());
}

CMTime AVPlayer::currentTime() const {
    if (!_item) return kCMTimeZero;
    return CMTimeMakeWithSeconds(position(), 600);
}

// The one place that decides whether the position moves, so rate, item and end flag must be set
// before the call. It also counts sound up to the new place as played: whatever pushSound has not
// sent by then is skipped.
void AVPlayer::anchor(double at) {
    _anchorPosition = at;
    _anchorUptimeNs = NSClock::uptimeNanoseconds();
    _soundUpTo = at;
    _moving = _rate > 0 && !_atEnd && _item && _item->status() == AVPlayerItemStatusReadyToPlay;
}

void AVPlayer::seekToTime(CMTime time, SeekCompletion completion) {
    seekToTime(time, kAVPlayerPositiveInfinityTime, kAVPlayerPositiveInfinityTime, std::move(completion));
}

void AVPlayer::seekToTime(CMTime time, CMTime toleranceBefore, CMTime toleranceAfter, SeekCompletion completion) {
    (void)toleranceAfter;  // landing later than asked is never chosen: the key frame before is as near
    pushSound();
    finishSeeks();
    double target = std::max(0.0, CMTimeGetSeconds(time));
    if (_item && _item->status() == AVPlayerItemStatusReadyToPlay) {
        target = std::min(target, durationSeconds());
        // A tolerance lets the position land on the key frame before the target, which shows without decoding on.
        const auto& keys = _item->keyFrameTimes();
        // Finds the last key frame at or before the target; the 1e-9 absorbs rounding. With keys
        // at 0, 2 and 4 and a target of 3, the default tolerance lands on 2, while a
        // toleranceBefore of 0.5 stays at 3.
        auto key = std::upper_bound(keys.begin(), keys.end(), target + 1e-9);
        if (key != keys.begin()) {
            double before = *(key - 1);
            double allowed = isPositiveInfinity(toleranceBefore) ? INFINITY : std::max(0.0, CMTimeGetSeconds(toleranceBefore));
            if (target - before <= allowed) target = before;
        }
        _item->seekDecoder(target);
    }
    cancelScheduled();
    // Lets a player that reached its end move again. If its rate was kept there, playback resumes
    // at once.
    _atEnd = false;
    anchor(target);
    reschedule();
    markLayers();
    uint64_t number = ++_seekNumber;
    _seeks.emplace_back(number, std::move(completion));
    NSRunLoop::mainRunLoop()->performBlock([weak = NSWeak<AVPlayer>(this), number] {
        auto player = weak.lock();
        if (!player) return;
        auto& seeks = player->_seeks;
        auto it = std::find_if(seeks.begin(), seeks.end(), [&](auto& seek) { return seek.first == number; });
        if (it == seeks.end()) return;  // told it did not finish
        // Taken out of the list before it runs, because the completion may seek again and change
        // the list.
        SeekCompletion done = std::move(it->second);
        seeks.erase(it);
        if (done) done(true);
    });
}

// Seeks still waiting are told they did not finish: a new seek or item came first.
void AVPlayer::finishSeeks() {
    // Completions are posted, not called here, so none can re-enter the player in the middle of a
    // seek or item change.
    auto waiting = std::move(_seeks);
    _seeks.clear();
    for (auto& [number, completion] : waiting)
        if (completion) NSRunLoop::mainRunLoop()->performBlock([completion] { completion(false); });
}

// Applies what was asked while waiting: a seek to 12 in a 10 s item becomes 10, and anchoring
// again puts a rate set earlier into effect.
void AVPlayer::itemBecameReady(AVPlayerItem* item) {
    if (item != _item.get()) return;
    double at = std::min(_anchorPosition, durationSeconds());
    _item->seekDecoder(at);
    anchor(at);
    reschedule();
    markLayers();
}

void AVPlayer::cancelScheduled() {
    auto loop = NSRunLoop::mainRunLoop();
    if (_frameTask) loop->cancelScheduledBlock(_frameTask);
    if (_endTask) loop->cancelScheduledBlock(_endTask);
    _frameTask = _endTask = 0;
}

// While the position moves, a block at the next frame's time (the layers show it) and one at the end.
void AVPlayer::reschedule() {
    cancelScheduled();
    if (!_moving) return;
    auto loop = NSRunLoop::mainRunLoop();
    // The inverse of position(): anchored at 4 with rate 2, a frame at 5 is due 0.5 s after the
    // anchor. The rate is above 0 whenever the position moves.
    auto uptimeOf = [&](double at) {
        return _anchorUptimeNs + NSClock::nanosecondsFromSeconds((at - _anchorPosition) / _rate);
    };
    double now = position();
    double end = durationSeconds();
    const auto& times = _item->frameTimes();
    // Strictly later than now, with slack for rounding, so the frame just shown is not scheduled
    // again.
    auto next = std::upper_bound(times.begin(), times.end(), now + 1e-9);
    auto weak = NSWeak<AVPlayer>(this);
    if (next != times.end() && *next < end)
        _frameTask = loop->scheduleBlock(uptimeOf(*next), [weak] {
            if (auto player = weak.lock()) player->frameDue();
        });
    _endTask = loop->scheduleBlock(uptimeOf(end), [weak] {
        if (auto player = weak.lock()) player->endDue();
    });
}

// Keeps the anchor, so rounding does not add up from frame to frame. The next frame is sought from
// the current position, so a late run loop skips the frames it missed.
void AVPlayer::frameDue() {
    _frameTask = 0;
    pushSound();
    markLayers();
    if (!_moving) return;
    auto loop = NSRunLoop::mainRunLoop();
    if (_endTask) loop->cancelScheduledBlock(_endTask);
    _endTask = 0;
    reschedule();
}

void AVPlayer::endDue() {
    _endTask = 0;
    if (_frameTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_frameTask);
    _frameTask = 0;
    double end = durationSeconds();
    // Sends the last stretch while the position still counts as moving; after the anchor below it
    // would be lost.
    pushSound();
    // Holds the position at the end even if the rate stays above 0; only a seek or a new item
    // clears it.
    _atEnd = true;
    if (_actionAtItemEnd != AVPlayerActionAtItemEndNone) _rate = 0;
    anchor(end);
    markLayers();
    // Keeps the item alive while observers run, as they may replace it.
    auto item = _item;
    NSNotificationCenter::defaultCenter()->postNotificationName(AVPlayerItemDidPlayToEndTimeNotification, item);
}

void AVPlayer::pushSound() {
    if (!_moving || !_item || !_item->hasAudio()) return;
    double now = position();
    // Each call sends only the stretch since the last one, such as 0 to 0.04 and then 0.04 to
    // 0.08. Muted stretches are still sent, at volume 0.
    if (now > _soundUpTo) _item->playSound(_soundUpTo, now, _muted ? 0 : _volume, audioSourceName());
    _soundUpTo = now;
}

std::string AVPlayer::audioSourceName() const {
    // Numbered on first use, from 1, and kept for the player's life; 0 means not yet named.
    if (!_number) _number = ++playerNumbers;
    return "AVPlayer " + std::to_string(_number);
}

CGImageRef AVPlayer::copyCurrentFrame(CMTime* frameTime) {
    if (!_item) {
        if (frameTime) *frameTime = kCMTimeInvalid;
        return nullptr;
    }
    return _item->copyFrameAtTime(currentTime(), frameTime);
}

void AVPlayer::addLayer(const std::shared_ptr<AVPlayerLayer>& layer) {
    std::erase_if(_layers, [](auto& weak) { return weak.expired(); });
    _layers.push_back(layer);
}

void AVPlayer::removeLayer(const AVPlayerLayer* layer) {
    std::erase_if(_layers, [layer](auto& weak) {
        auto held = weak.lock();
        return !held || held.get() == layer;
    });
}

void AVPlayer::markLayers() {
    // A copy, so a layer that adds or removes itself during the call does not upset the loop.
    auto layers = _layers;
    for (auto& weak : layers)
        if (auto layer = weak.lock()) layer->frameChanged();
}
