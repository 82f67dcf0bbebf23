/*
 * Passes images to a view's layer on the main queue, keeping only the newest one not yet drawn.
 * present() stores the image under the mutex and queues draw(), which takes it out again and
 * refreshes the size from the view's bounds.
 */
#include "QZSRenderTarget.h"

#include <cmath>

#include "Foundation/NSDispatch.h"

std::shared_ptr<QZSRenderTarget> QZSRenderTarget::make(const UIView::Ptr& view) {
    return std::shared_ptr<QZSRenderTarget>(new QZSRenderTarget(view));
}

QZSRenderTarget::QZSRenderTarget(const UIView::Ptr& view) : _view(view) {
    if (view) readSize(*view);
}

void QZSRenderTarget::readSize(const UIView& view) {
    const CGRect bounds = view.bounds();
    _width = std::max(0, int(std::lround(bounds.size.width)));
    _height = std::max(0, int(std::lround(bounds.size.height)));
}

void QZSRenderTarget::present(CGImageRef image) {
    if (!image) return;
    {
        std::lock_guard lock(_mutex);
        if (_cancelled) return;
        const bool waiting = _pending != nullptr;
        _pending = std::move(image);
        // A queued draw() will take whatever is pending: three images before it runs give one draw
        // and raise _replaced by 2.
        if (waiting) {
            ++_replaced;
            return;
        }
    }
    std::weak_ptr<QZSRenderTarget> weakSelf = weak_from_this();
    dispatch_async(dispatch_get_main_queue(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->draw();
    });
}

void QZSRenderTarget::draw() {
    CGImageRef image;
    {
        std::lock_guard lock(_mutex);
        image = std::move(_pending);
        _pending = nullptr;
        // Covers a cancel() that came after the draw was queued.
        if (_cancelled) return;
    }
    auto view = _view.lock();
    if (!view) {
        _width = 0;
        _height = 0;
        return;
    }
    if (!image) return;
    view->layer()->setContents(image);
    readSize(*view);
    // Fires once, after the first image is on the layer.
    if (++_drawn == 1 && _firstDrawn) _firstDrawn();
}

void QZSRenderTarget::cancel() {
    std::lock_guard lock(_mutex);
    _cancelled = true;
    _pending = nullptr;
}
