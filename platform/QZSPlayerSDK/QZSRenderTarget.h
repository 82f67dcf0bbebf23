#pragma once
// Where a window's frames are drawn: the render view's layer contents, set on the main queue. Only the
// newest frame waits; one that arrives while another waits replaces it, so a slow main thread skips
// frames instead of queueing them. The view is held weakly: once it is gone, frames are let go undrawn.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "CoreGraphics/CGImage.h"
#include "UIKit/UIView.h"

class QZSRenderTarget : public std::enable_shared_from_this<QZSRenderTarget> {
public:
    // Main thread: reads the view's size as the first target size.
    static std::shared_ptr<QZSRenderTarget> make(const UIView::Ptr& view);

    // Any thread.
    void present(CGImageRef image);
    // The size (in pixels, one per point) frames should be scaled to: the view's bounds, rounded, as last seen
    // on the main thread; 0 by 0 once the view is gone.
    int targetWidth() const { return _width.load(); }
    int targetHeight() const { return _height.load(); }

    // Any thread: the size to scale to until the view is next read (after the next draw).
    void resize(int width, int height) {
        _width = std::max(0, width);
        _height = std::max(0, height);
    }

    // Called on the main thread once the first frame is in the view's layer. Set it before the first present.
    void setFirstDrawHandler(std::function<void()> handler) { _firstDrawn = std::move(handler); }
    // Any thread: from now on nothing more is drawn, also not a frame already waiting for the main queue.
    void cancel();

    uint64_t drawnCount() const { return _drawn.load(); }
    uint64_t replacedCount() const { return _replaced.load(); }

private:
    explicit QZSRenderTarget(const UIView::Ptr& view);
    void draw();
    void readSize(const UIView& view);

    std::weak_ptr<UIView> _view;
    std::mutex _mutex;
    CGImageRef _pending;
    bool _cancelled = false;
    std::function<void()> _firstDrawn;
    std::atomic<int> _width{0}, _height{0};
    std::atomic<uint64_t> _drawn{0}, _replaced{0};
};
