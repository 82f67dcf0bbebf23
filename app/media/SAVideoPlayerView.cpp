/*
 * Plays one local file and reports its position, end or failure to a weakly held delegate.
 * setVideoUrl makes the item and setPlayer wires it up: status observer, player, picture layer and
 * a new display link, whose ticks run updateSlider. play, pause and stop record _playerState as
 * well as driving the player, and the item's ready report reads that state to decide whether to
 * start. Callbacks hold the view weakly, so none of them keeps it alive.
 */
#include "media/SAVideoPlayerView.h"

#include <cmath>

#include "AVFoundation/AVPlayer.h"
#include "AVFoundation/AVPlayerItem.h"
#include "AVFoundation/AVPlayerLayer.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "UIKit/UIColor.h"

void SAVideoPlayerView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setUI();
}

SAVideoPlayerView::~SAVideoPlayerView() {
    // The plain address names the observer here, because a view being destroyed has no shared
    // owner left to hand over.
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const NSObject*>(this));
    if (_observedItem && _statusToken) _observedItem->removeObserver(_statusToken);
    // The run loop holds the link until it is invalidated.
    if (_link) _link->invalidate();
}

void SAVideoPlayerView::setUI() {
    setClipsToBounds(true);
    setBackgroundColor(UIColor::blackColor());
    addSubview(layerView());
    const std::weak_ptr<SAVideoPlayerView> weak = self<SAVideoPlayerView>();
    // Any item's end is posted under the one name; only this view's own item ends it.
    NSNotificationCenter::defaultCenter()->addObserver(
        std::static_pointer_cast<NSObject>(self<SAVideoPlayerView>()),
        [weak](const NSNotification& notification) {
            auto view = weak.lock();
            if (view && view->_playerItem && notification.object() == view->_playerItem) view->videoPlayEnd();
        },
        AVPlayerItemDidPlayToEndTimeNotification, nullptr);
}

const SAPlayerLayerView::Ptr& SAVideoPlayerView::layerView() {
    if (!_layerView) {
        _layerView = NSNew<SAPlayerLayerView>();
        _layerView->setFrame(bounds());
        _layerView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    }
    return _layerView;
}

void SAVideoPlayerView::setVideoUrl(const std::string& path) {
    _playerItem = AVPlayerItem::playerItemWithURL(NSURL::fileURLWithPath(path));
    // Cleared per file, not per replay: rePlay keeps the same item, so a failure already reported
    // is not reported again.
    _failReported = false;
    setPlayer();
}

void SAVideoPlayerView::setPlayer() {
    if (!_playerItem) return;
    // An item begins to load once a player has it, so observing it before that catches its first
    // status change.
    addObserverWithPlayerItem(_playerItem);
    if (_player) _player->replaceCurrentItemWithPlayerItem(_playerItem);
    else _player = AVPlayer::playerWithPlayerItem(_playerItem);
    _player->seekToTime(kCMTimeZero, kCMTimeZero, kCMTimeZero);
    _playerLayer = AVPlayerLayer::playerLayerWithPlayer(_player);
    layerView()->addPlayerLayer(_playerLayer);
    // Sent when the item is attached, whether or not playback has begun; each rePlay sends it
    // again.
    tellDelegate(&SAVideoPlayerViewDelegate::playerViewDidPlay);
    // An invalidated link cannot run again, so each pass makes a new one. After stop(), position
    // reports therefore need setPlayer, which rePlay calls.
    if (_link) _link->invalidate();
    const std::weak_ptr<SAVideoPlayerView> weak = self<SAVideoPlayerView>();
    _link = CADisplayLink::displayLinkWithTarget(nullptr, [weak](CADisplayLink&) {
        if (auto view = weak.lock()) view->updateSlider();
    });
    _link->addToRunLoop(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
}

void SAVideoPlayerView::play() {
    _playerState = kPlaying;
    if (_player) _player->play();
    if (_link) _link->setPaused(false);
}

void SAVideoPlayerView::pause() {
    _playerState = kPaused;
    if (_player) _player->pause();
    if (_link) _link->setPaused(true);
}

void SAVideoPlayerView::stop() {
    _playerState = kStopped;
    if (_player) _player->pause();
    if (_link) _link->invalidate();
}

void SAVideoPlayerView::rePlay() {
    setPlayer();
    play();
}

void SAVideoPlayerView::playerSeekTimeInterval(double seconds) {
    if (!_player) return;
    // Whole seconds, exactly: a key-frame seek would land up to a GOP away.
    const CMTime target = CMTimeMake(CMTimeValue(std::trunc(seconds)), 1);
    const std::weak_ptr<SAVideoPlayerView> weak = self<SAVideoPlayerView>();
    // The link is paused while the player is, so a seek made then needs its own update. A seek cut
    // short by a newer one comes back unfinished and reports nothing.
    _player->seekToTime(target, kCMTimeZero, kCMTimeZero, [weak](bool finished) {
        if (auto view = weak.lock(); view && finished) view->updateSlider();
    });
}

void SAVideoPlayerView::setVolume(float volume) {
    if (_player) _player->setVolume(volume);
}

float SAVideoPlayerView::volume() const { return _player ? _player->volume() : 1; }

void SAVideoPlayerView::updateSlider() {
    if (!_player || !_player->currentItem()) return;
    const double position = CMTimeGetSeconds(_player->currentTime());
    // The duration is indefinite until the item has loaded and then reads as NaN here, so the
    // delegate must be ready for a total that is no number.
    const double duration = CMTimeGetSeconds(_player->currentItem()->duration());
    if (position != _lastTime) {
        if (auto delegate = _delegate.lock()) delegate->playerView(*this, position, duration);
    }
    _lastTime = position;
}

void SAVideoPlayerView::videoPlayEnd() {
    _playerState = kStopped;
    // The end can fall between two ticks: the position it stopped at is no news to the delegate.
    if (_player) _lastTime = CMTimeGetSeconds(_player->currentTime());
    tellDelegate(&SAVideoPlayerViewDelegate::playerViewDidPlayEnd);
}

void SAVideoPlayerView::addObserverWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item) {
    // rePlay passes the item already observed; registering it again would overwrite the token that
    // its removal needs.
    if (!item || item == _observedItem) return;
    removeObserverWithPlayerItem(_observedItem);
    const std::weak_ptr<SAVideoPlayerView> weak = self<SAVideoPlayerView>();
    const std::weak_ptr<AVPlayerItem> observed = item;
    _statusToken = item->addObserverForKeyPath("status", [weak, observed](AVPlayerItemStatus status) {
        auto view = weak.lock();
        if (auto object = observed.lock(); view && object) view->observeValueForKeyPath("status", object, status);
    });
    _observedItem = item;
}

void SAVideoPlayerView::removeObserverWithPlayerItem(const std::shared_ptr<AVPlayerItem>& item) {
    if (!item || item != _observedItem) return;
    item->removeObserver(_statusToken);
    _statusToken = 0;
    // Cleared last, because item may be a reference to this very field and would turn null with
    // it.
    _observedItem = nullptr;
}

void SAVideoPlayerView::observeValueForKeyPath(const std::string& keyPath, const std::shared_ptr<NSObject>& object,
                                               NSInteger status) {
    // A late status from an item that has since been replaced is ignored.
    if (keyPath != "status" || !_playerItem || object != _playerItem || !_player) return;
    if (status == AVPlayerItemStatusReadyToPlay) {
        // A pause() or stop() made while the file was loading is respected here.
        if (_playerState == kPlaying) _player->play();
        _player->seekToTime(kCMTimeZero, kCMTimeZero, kCMTimeZero);
    } else if (status == AVPlayerItemStatusFailed && !_failReported) {
        _failReported = true;
        tellDelegate(&SAVideoPlayerViewDelegate::playerViewDidFail);
    }
}

void SAVideoPlayerView::tellDelegate(void (SAVideoPlayerViewDelegate::*report)(SAVideoPlayerView&)) {
    // The lock keeps the delegate alive for the length of the call.
    if (auto delegate = _delegate.lock()) ((*delegate).*report)(*this);
}
