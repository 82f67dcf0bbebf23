// The SDL2 side of the host: the window, its texture, the translation of SDL's events and the loop.

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "UIKitHost/HostInput.h"
#include "UIKitHost/UIKitHost.h"

namespace {

// SDL's events as the router's; false for events the router does not take.
bool translate(const SDL_Event& e, HostInputEvent& out) {
    switch (e.type) {
        case SDL_QUIT: out = HostInputEvent::typed(HostInputEvent::Quit); return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            out = HostInputEvent::mouse(e.type == SDL_MOUSEBUTTONDOWN ? HostInputEvent::MouseDown : HostInputEvent::MouseUp,
                                        CGPoint{CGFloat(e.button.x), CGFloat(e.button.y)});
            return true;
        case SDL_MOUSEMOTION:
            out = HostInputEvent::mouse(HostInputEvent::MouseMove, CGPoint{CGFloat(e.motion.x), CGFloat(e.motion.y)});
            return true;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            CGFloat flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            out = HostInputEvent::wheelAt(CGPoint{CGFloat(x), CGFloat(y)},
                                          CGVector{flip * e.wheel.preciseX, flip * e.wheel.preciseY});
            return true;
        }
        case SDL_TEXTEDITING: out = HostInputEvent::typed(HostInputEvent::TextEditing, e.edit.text); return true;
        case SDL_TEXTINPUT: out = HostInputEvent::typed(HostInputEvent::TextInput, e.text.text); return true;
        case SDL_KEYDOWN: {
            SDL_Keycode key = e.key.keysym.sym;
            bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            if (key == SDLK_ESCAPE) out = HostInputEvent::typed(HostInputEvent::Quit);
            else if (key == SDLK_F5 || (ctrl && key == SDLK_r)) out = HostInputEvent::typed(HostInputEvent::TurnScreen);
            else if (key == SDLK_BACKSPACE) out = HostInputEvent::typed(HostInputEvent::Backspace);
            else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) out = HostInputEvent::typed(HostInputEvent::Return);
            else return false;
            // A held key repeats as on a keyboard, except the one that turns the phone.
            return !(e.key.repeat && out.kind == HostInputEvent::TurnScreen);
        }
        default: return false;
    }
}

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

    // One turn after the run loop's pass: the window follows the key window's size, and draws what changed.
    void update(HostInputRouter& router) {
        auto key = UIApplication::sharedApplication()->keyWindow();
        if (!key) return;
        auto& renderer = key->renderer();
        bool full = false;
        if (renderer->needsRender() || !_texture) {
            key->render();
            full = resizeIfNeeded(renderer->pixelWidth(), renderer->pixelHeight(), router);
            if (!_texture) return;
            upload(*renderer, full);
            _needsPresent = true;
        }
        if (_needsPresent) {
            SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
            SDL_RenderClear(_renderer);
            SDL_RenderCopy(_renderer, _texture, nullptr, nullptr);
            SDL_RenderPresent(_renderer);
            _needsPresent = false;
        }
    }

    void exposed() { _needsPresent = true; }

private:
    // A new texture and window size when the picture's size changed; true when it did.
    bool resizeIfNeeded(size_t width, size_t height, HostInputRouter& router) {
        if (_texture && int(width) == _textureWidth && int(height) == _textureHeight) return false;
        if (_texture) SDL_DestroyTexture(_texture);
        _texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, int(width), int(height));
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
        return true;
    }

    // Copies the damaged pixels (all of them after a resize) of the renderer's target into the texture.
    // Transparent pixels are black (premultiplied zero), as a phone's screen shows nothing there.
    void upload(const CARenderer& renderer, bool full) {
        cairo_surface_t* surface = renderer.surface();
        if (!surface) return;
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        if (!data) return;
        std::vector<SDL_Rect> rects;
        if (full) rects.push_back({0, 0, _textureWidth, _textureHeight});
        else
            for (const CGRect& r : renderer.lastDamage()) {
                int x0 = std::clamp(int(std::floor(r.origin.x)), 0, _textureWidth);
                int y0 = std::clamp(int(std::floor(r.origin.y)), 0, _textureHeight);
                int x1 = std::clamp(int(std::ceil(r.origin.x + r.size.width)), 0, _textureWidth);
                int y1 = std::clamp(int(std::ceil(r.origin.y + r.size.height)), 0, _textureHeight);
                if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
            }
        for (const SDL_Rect& rect : rects)
            SDL_UpdateTexture(_texture, &rect, data + size_t(rect.y) * stride + size_t(rect.x) * 4, stride);
    }

    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    int _textureWidth = 0;
    int _textureHeight = 0;
    bool _needsPresent = true;
};

// Milliseconds SDL may wait for an event before the run loop has something due.
int waitMilliseconds() {
    auto due = NSRunLoop::mainRunLoop()->nextDueTime();
    if (!due) return 1000;  // a wake-up event cuts the wait short when work is posted
    double ms = std::ceil((*due - NSClock::uptime()) * 1000);
    return int(std::clamp(ms, 0.0, 1000.0));
}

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
            Uint32 wakeEvent = SDL_RegisterEvents(1);
            loop->setWakeUpHandler([wakeEvent] {
                SDL_Event e{};
                e.type = wakeEvent;
                SDL_PushEvent(&e);
            });
            HostInputRouter router;
            router.setKeyboard(HostKeyboard::firstResponder());
            SDL_StopTextInput();  // SDL starts with text input on; it follows the first responder below
            bool textInput = false;
            while (!router.quitRequested()) {
                SDL_Event e;
                if (SDL_WaitEventTimeout(&e, waitMilliseconds())) {
                    do {
                        HostInputEvent input;
                        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) window.exposed();
                        else if (translate(e, input)) router.handle(input);
                    } while (!router.quitRequested() && SDL_PollEvent(&e));
                }
                loop->runDue();
                bool wants = router.wantsTextInput();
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
