/*
 * Draws a player's current video frame into a layer, placed by the video gravity. The layer and
 * its player refer to each other: setPlayer signs the layer on with the player, which can then
 * report a changed frame and so ask for a redraw. Each draw works out the video's rectangle, tells
 * the item what pixel size is wanted, fetches the frame and paints it with cairo, clipped to the
 * bounds.
 */
#include "AVFoundation/AVPlayerLayer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

AVPlayerLayer::Ptr AVPlayerLayer::playerLayerWithPlayer(const AVPlayer::Ptr& player) {
    auto layer = NSNew<AVPlayerLayer>();
    layer->setPlayer(player);
    return layer;
}

AVPlayerLayer::~AVPlayerLayer() {
    if (_player) _player->removeLayer(this);
}

// Leaves the old player before joining the new one, so the layer is not listed with both. The
// ready flag and the displayed time describe the old player's frame and start over; setting the
// same player again keeps them.
void AVPlayerLayer::setPlayer(const AVPlayer::Ptr& player) {
    if (player == _player) return;
    if (_player) _player->removeLayer(this);
    _player = player;
    if (_player) _player->addLayer(self<AVPlayerLayer>());
    _readyForDisplay = false;
    _displayedTime = kCMTimeInvalid;
    setNeedsDisplay();
}

void AVPlayerLayer::setVideoGravity(const AVLayerVideoGravity& gravity) {
    if (gravity == _gravity) return;
    _gravity = gravity;
    setNeedsDisplay();
}

CALayer::Ptr AVPlayerLayer::makeLayerOfSameKind() const { return NSAlloc<AVPlayerLayer>(); }

// Sets the fields directly rather than through setPlayer, so no addLayer call is made. The ready
// flag and displayed time are not copied. A source of another kind leaves player and gravity as
// they were.
void AVPlayerLayer::initWithLayer(const CALayer& layer) {
    CALayer::initWithLayer(layer);
    if (auto other = dynamic_cast<const AVPlayerLayer*>(&layer)) {
        _player = other->_player;  // a presentation copy draws the same frame; it is not one of the player's layers
        _gravity = other->_gravity;
    }
}

CGRect AVPlayerLayer::videoRect() const {
    auto item = _player ? _player->currentItem() : nullptr;
    CGSize video = item ? item->presentationSize() : CGSizeZero;
    CGRect box = bounds();
    if (video.width <= 0 || video.height <= 0 || box.size.width <= 0 || box.size.height <= 0) return CGRectZero;
    if (_gravity == AVLayerVideoGravityResize) return box;
    double scaleX = box.size.width / video.width, scaleY = box.size.height / video.height;
    // A 200x100 video in a 100x100 box has scales 0.5 and 1. Fit takes 0.5 and gives 100x50 at y
    // 25; fill takes 1 and gives 200x100 at x -50, past the bounds on both sides.
    double scale = _gravity == AVLayerVideoGravityResizeAspectFill ? std::max(scaleX, scaleY) : std::min(scaleX, scaleY);
    CGSize size = CGSizeMake(video.width * scale, video.height * scale);
    return CGRectMake(box.origin.x + (box.size.width - size.width) / 2, box.origin.y + (box.size.height - size.height) / 2,
                      size.width, size.height);
}

void AVPlayerLayer::drawInContext(CGContextRef context) {
    CGRect rect = videoRect();
    auto item = _player ? _player->currentItem() : nullptr;
    if (!item || rect.size.width <= 0 || rect.size.height <= 0) return;
    // Frames come fitted to what is drawn, so the paint below hardly scales.
    double scale = std::max<CGFloat>(context->scale(), contentsScale());
    CGRect visible = CGRectIntersection(rect, bounds());
    // Must come before the frame is fetched, so that the fetch can honour it. Part pixels round
    // up: 33.3 points at scale 2 ask for 67 pixels.
    item->setPreferredFrameSize(CGSizeMake(std::ceil(rect.size.width * scale), std::ceil(rect.size.height * scale)));
    CMTime frameTime;
    CGImageRef frame = _player->copyCurrentFrame(&frameTime);
    // Without a frame nothing is painted, and the flag and time still describe the last one drawn.
    if (!frame) return;
    _readyForDisplay = true;
    _displayedTime = frameTime;
    cairo_surface_t* pixels = frame->colorSurface();
    context->drawWithState(
        [&](cairo_t* cairo) {
            // The clip is in layer coordinates, so it is set before the transform changes them. It
            // also bounds the paint, which would otherwise run on past the frame because of the
            // padding below.
            cairo_rectangle(cairo, visible.origin.x, visible.origin.y, visible.size.width, visible.size.height);
            cairo_clip(cairo);
            cairo_translate(cairo, rect.origin.x, rect.origin.y);
            cairo_scale(cairo, rect.size.width / frame->width(), rect.size.height / frame->height());
            // The source is placed by the transform in force now, so this follows the translate
            // and scale. Filter and extend belong to this new source and have to be set after it.
            cairo_set_source_surface(cairo, pixels, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
            // Repeats the edge pixels, so filtering does not blend the border with transparency.
            cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
            cairo_paint(cairo);
        },
        visible);
}
