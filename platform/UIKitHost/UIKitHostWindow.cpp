// The SDL2 side of the host: the window, its texture, the translation of SDL's events and the loop.

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "UIKitHost/HostCompositor.h"
#include "UIKitHost/HostInput.h"
#include "UIKitHost/HostSDLInput.h"
#include "UIKitHost/UIKitHost.h"

namespace {

class HostWindow {
public:
    ~HostWindow() {
        if (_texture) SDL_DestroyTexture(_texture);
        if (_renderer) SDL_DestroyRenderer(_renderer);
        if (_window) SDL_DestroyWindow(_window);
    }

    bool open(const std::string& title) {
        _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 375, 667, SDL_WINDOW_HIDDEN);
        if (!_window) return false;
        _renderer = SDL_CreateRenderer(_window, -1, 0);
        if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
        if (!_renderer) return false;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        return true;
    }

    // One turn after the run loop's pass: the window follows the screen's size and draws what changed.
    void update(HostInputRouter& router) {
        if (_compositor.update()) {
            resizeIfNeeded(_compositor.pixelWidth(), _compositor.pixelHeight(), router);
            if (!_texture) return;
            upload();
            _needsPresent = true;
        }
        if (_needsPresent && _texture) {
            SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
            SDL_RenderClear(_renderer);
            SDL_RenderCopy(_renderer, _texture, nullptr, nullptr);
            SDL_RenderPresent(_renderer);
            _needsPresent = false;
        }
    }

    void exposed() { _needsPresent = true; }
    // A window manager may give the window another size than asked; the picture stretches to it.
    void resized(HostInputRouter& router, int width, int height) {
        router.setViewSize(CGSize{CGFloat(width), CGFloat(height)});
        _needsPresent = true;
    }

private:
    // A new texture and window size when the picture's size changed.
    void resizeIfNeeded(size_t width, size_t height, HostInputRouter& router) {
        if (_texture && int(width) == _textureWidth && int(height) == _textureHeight) return;
        if (_texture) SDL_DestroyTexture(_texture);
        _texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, int(width), int(height));
        if (_texture) SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_NONE);  // the picture is opaque
        _textureWidth = int(width);
        _textureHeight = int(height);
        // The screen's pixels, scaled down to fit the desktop's usable area.
        double fit = 1;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(_window)), &usable) == 0 && usable.w > 0 &&
            usable.h > 0)
            fit = std::min({1.0, 0.95 * usable.w / double(width), 0.9 * usable.h / double(height)});
        int w = std::max(1, int(std::lround(width * fit))), h = std::max(1, int(std::lround(height * fit)));
        SDL_SetWindowSize(_window, w, h);
        SDL_SetWindowPosition(_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        SDL_ShowWindow(_window);
        router.setViewSize(CGSize{CGFloat(w), CGFloat(h)});
    }

    // Copies the recomposed pixels into the texture.
    void upload() {
        cairo_surface_t* surface = _compositor.surface();
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        if (!data) return;
        for (const CGRect& r : _compositor.damage()) {
            SDL_Rect rect{int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height)};
            SDL_UpdateTexture(_texture, &rect, data + size_t(rect.y) * stride + size_t(rect.x) * 4, stride);
        }
    }

    HostCompositor _compositor;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    int _textureWidth = 0;
    int _textureHeight = 0;
    bool _needsPresent = true;
};

}  // namespace

int UIKitHostRunWindow(const std::string& title) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", title.c_str(), SDL_GetError());
        return 1;
    }
    int code = 0;
    {
        HostWindow window;
        if (!window.open(title)) {
            std::fprintf(stderr, "%s: cannot open a window: %s\n", title.c_str(), SDL_GetError());
            code = 1;
        } else {
            auto loop = NSRunLoop::mainRunLoop();
            HostInstallWakeUpEvent();
            HostInputRouter router;
            router.setKeyboard(HostKeyboard::firstResponder());
            SDL_StopTextInput();  // SDL starts with text input on; it follows the first responder below
            bool textInput = false;
            CGRect inputRect = CGRectNull;
            while (!router.quitRequested()) {
                SDL_Event e;
                if (SDL_WaitEventTimeout(&e, HostLoopWaitMilliseconds())) {
                    do {
                        HostInputEvent input;
                        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) window.exposed();
                        else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                            window.resized(router, e.window.data1, e.window.data2);
                        else if (HostInputFromSDL(e, input)) router.handle(input);
                    } while (!router.quitRequested() && SDL_PollEvent(&e));
                }
                loop->runDue();
                bool wants = router.wantsTextInput();
                CGRect r = wants ? router.textInputRectInWindow() : CGRectNull;
                if (wants && !CGRectIsNull(r) && !CGRectEqualToRect(r, inputRect)) {
                    SDL_Rect rect{int(r.origin.x), int(r.origin.y), int(std::ceil(r.size.width)),
                                  int(std::ceil(r.size.height))};
                    SDL_SetTextInputRect(&rect);  // focus moved to another input, or it moved
                }
                inputRect = r;
                if (wants != textInput) {
                    textInput = wants;
                    if (wants) SDL_StartTextInput();
                    else SDL_StopTextInput();
                }
                window.update(router);
            }
            loop->setWakeUpHandler(nullptr);
            UIApplication::sharedApplication()->terminate();
        }
    }
    SDL_Quit();
    return code;
}
