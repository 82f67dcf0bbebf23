/*
 * Swaps the player layer shown in the view and resizes it with the view.
 */
#include "media/SAPlayerLayerView.h"

#include "AVFoundation/AVPlayerLayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"

void SAPlayerLayerView::addPlayerLayer(const std::shared_ptr<AVPlayerLayer>& playerLayer) {
    if (_playerLayer) _playerLayer->removeFromSuperlayer();
    _playerLayer = playerLayer;
    // A null layer just clears the picture.
    if (!_playerLayer) return;
    _playerLayer->setBackgroundColor(UIColor::blackColor()->CGColor());
    _playerLayer->setVideoGravity(AVLayerVideoGravityResizeAspect);
    _playerLayer->setContentsScale(UIScreen::mainScreen()->scale());
    _playerLayer->setFrame(bounds());
    layer()->addSublayer(_playerLayer);
}

void SAPlayerLayerView::layoutSublayersOfLayer(CALayer& layer) {
    UIView::layoutSublayersOfLayer(layer);
    // Sublayers do not follow their parent's size by themselves; without this the picture would
    // keep its old frame after a rotation.
    if (_playerLayer) _playerLayer->setFrame(bounds());
}
