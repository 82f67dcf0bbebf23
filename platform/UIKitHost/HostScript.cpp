/*
 * Runs a written list of steps against the application as a person would, with touches, typing and
 * waiting. load and parse turn the text into steps up front, so a misspelt step is reported before
 * anything runs. start then schedules poll on the main run loop; each poll carries on with the
 * current step through advanceStep and goes to the next once that returns true. A gesture is
 * spread over several polls, with _phase and _stepStart holding its progress, so the application
 * runs between the touches. A failed step records its line and ends the run.
 */
#include "UIKitHost/HostScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "Foundation/NSClock.h"
#include "Foundation/NSURL.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewFinder.h"
#include "UIKit/UIWindow.h"
#include "UIKitHost/HostCamera.h"
#include "UIKitHost/HostInput.h"

namespace {

constexpr size_t kMaxScriptBytes = 1 << 20;
constexpr double kMaxSeconds = 3600;
// A swipe covers 260 points in 8 moves, 32.5 points a poll.
constexpr double kSwipeDistance = 260;
constexpr int kSwipeMoves = 8;
constexpr int kSwipeHold = 15;  // polls
constexpr int kDragMoves = 8;
constexpr double kDragHold = 0.3;

// Strips "\r" as well, so files with Windows line ends read the same. Text of blanks alone gives
// an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The empty text needs its own test: strtod then leaves end at the terminator, just as it does
// after a complete number.
bool seconds(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && !*end && std::isfinite(value) && value >= 0 && value <= kMaxSeconds;
}

// Reads "X,Y" with optional blanks around the numbers: "12, 40" gives (12, 40). "OK, go" fails
// because "OK" is no number, and tap and drag then treat it as a text to look for. value may be
// half written after a failure, so it counts only when the result is true.
bool point(const std::string& text, CGPoint& value) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    char* end = nullptr;
    const std::string x = trimmed(text.substr(0, comma)), y = trimmed(text.substr(comma + 1));
    value.x = std::strtod(x.c_str(), &end);
    if (x.empty() || *end) return false;
    value.y = std::strtod(y.c_str(), &end);
    return !y.empty() && !*end && std::isfinite(value.x) && std::isfinite(value.y);
}

// Compares whole strings, with case: "Save" does not match "Save all". A lone "#" is looked for as
// a text, since no identifier follows it.
bool matches(const UIView& view, const std::string& what) {
    if (what.size() > 1 && what[0] == '#') return view.accessibilityIdentifier() == what.substr(1);
    return view.textForFinding() == what || view.accessibilityLabel() == what;
}

// True when one of the two views contains the other or they are the same. A touch on a label
// inside a button hits the button, which the second loop finds; a touch on a button may hit a view
// inside it, which the first loop finds.
bool related(const UIView::Ptr& hit, const UIView::Ptr& view) {
    for (auto v = hit; v; v = v->superview())
        if (v == view) return true;
    for (auto v = view; v; v = v->superview())
        if (v == hit) return true;
    return false;
}

// The shown windows, frontmost first: by level, the later made first among equals.
std::vector<UIWindow::Ptr> shownWindows() {
    std::vector<UIWindow::Ptr> windows;
    for (auto& window : UIApplication::sharedApplication()->windows())
        if (window && !window->isHidden()) windows.push_back(window);
    // Reversing first puts later windows ahead, and the stable sort keeps that order among equal
    // levels. With A at level 0, B at 1 and C at 0, the reversed list C, B, A becomes B, C, A.
    std::reverse(windows.begin(), windows.end());
    std::stable_sort(windows.begin(), windows.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() > b->windowLevel(); });
    return windows;
}

// Whether a touch at the screen point would land in the progress HUD: while it shows, it takes every touch
// of the window it covers, and a person waits until it goes before tapping there.
bool progressHUDTakes(CGPoint screenPoint) {
    for (const auto& window : shownWindows()) {
        // A null window stands for screen coordinates in UIKit, so this turns the screen point
        // into the window's own.
        auto hit = window->hitTest(window->convertPointFromWindow(screenPoint, nullptr), nullptr);
        if (!hit) continue;
        // The hit may be a view deep inside the HUD, so the identifier is looked for all the way
        // up.
        for (auto v = hit; v; v = v->superview())
            if (v->accessibilityIdentifier() == "SVProgressHUD") return true;
        // The frontmost window that takes the point decides; windows behind it would not get the
        // touch.
        return false;
    }
    return false;
}

// Converts in two stages, from the view to its window and from there to the screen. A view in no
// window gives CGRectNull, which callers must test before using the centre.
CGRect screenFrame(const UIView::Ptr& view) {
    auto window = view->window();
    if (!window) return CGRectNull;
    return window->convertRectToWindow(view->convertRectToView(view->bounds(), nullptr), nullptr);
}

}  // namespace

bool HostScript::parse(const std::string& text, std::vector<Step>& steps, std::string& error) {
    steps.clear();
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        // Blank lines and comments are counted too, so the number in a message is the line in the
        // file.
        ++number;
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find_first_of(" \t");
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : trimmed(line.substr(space));
        Step step;
        step.line = number;
        const auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (word == "tap") {
            if (rest.empty()) return bad("tap needs a text, #identifier or X,Y");
            // Two numbers make a point and the rest is looked for on the screen, so a label
            // reading "1,5" is taken as a point. The text is kept in both cases.
            step.kind = point(rest, step.point) ? Step::TapPoint : Step::Tap;
            step.text = rest;
        } else if (word == "swipe") {
            // Unit vectors of the finger's movement, not the content's: "up" moves the finger
            // towards the top of the screen.
            static const std::pair<const char*, CGPoint> directions[] = {
                {"left", {-1, 0}}, {"right", {1, 0}}, {"up", {0, -1}}, {"down", {0, 1}}};
            std::string direction = rest;
            // "up until #save" gives the direction "up" and the text "#save"; 7 is the length of "
            // until ". The text is what makes the step repeat its swipe.
            if (const auto until = rest.find(" until "); until != std::string::npos) {
                direction = rest.substr(0, until);
                step.text = trimmed(rest.substr(until + 7));
                if (step.text.empty()) return bad("swipe ... until needs a text or #identifier");
            }
            const auto found = std::find_if(std::begin(directions), std::end(directions),
                                            [&](const auto& d) { return direction == d.first; });
            if (found == std::end(directions)) return bad("swipe needs left, right, up or down");
            step.kind = Step::Swipe;
            step.point = found->second;
        } else if (word == "drag") {
            // TARGET by DX,DY [hold SECONDS]; the target may itself hold " by ", so the last one counts.
            const auto by = rest.rfind(" by ");
            if (by == std::string::npos) return bad("drag needs a text, #identifier or X,Y, then by DX,DY");
            step.text = trimmed(rest.substr(0, by));
            std::string offset = trimmed(rest.substr(by + 4));
            step.seconds = kDragHold;
            if (const auto hold = offset.find(" hold "); hold != std::string::npos) {
                if (!seconds(trimmed(offset.substr(hold + 6)), step.seconds))
                    return bad("drag ... hold needs a number of seconds (0 to 3600)");
                offset = trimmed(offset.substr(0, hold));
            }
            if (step.text.empty()) return bad("drag needs a text, #identifier or X,Y before by");
            if (!point(offset, step.offset)) return bad("drag ... by needs DX,DY");
            step.kind = point(step.text, step.point) ? Step::DragPoint : Step::Drag;
        } else if (word == "type" || word == "type-env") {
            if (rest.empty()) return bad(word + " needs a text");
            step.kind = word == "type" ? Step::Type : Step::TypeEnv;
            step.text = rest;
        } else if (word == "delete") {
            // What a field holds already (a filled-in default) is taken back key by key, as a person does.
            char* end = nullptr;
            const long count = rest.empty() ? 0 : std::strtol(rest.c_str(), &end, 10);
            // The test for an empty text comes first because end is still null then. A number too
            // large for long is capped by strtol and so fails the upper bound.
            if (rest.empty() || *end != '\0' || count < 1 || count > 256) return bad("delete needs a count (1 to 256)");
            step.kind = Step::Delete;
            step.count = int(count);
        } else if (word == "wait" || word == "timeout") {
            if (!seconds(rest, step.seconds)) return bad(word + " needs a number of seconds (0 to 3600)");
            step.kind = word == "wait" ? Step::Wait : Step::Timeout;
        } else if (word == "wait-for") {
            if (rest.empty()) return bad("wait-for needs a text or #identifier");
            step.kind = Step::WaitFor;
            step.text = rest;
        } else if (word == "turn" || word == "dump" || word == "quit") {
            if (!rest.empty()) return bad(word + " takes nothing after it");
            step.kind = word == "turn" ? Step::Turn : word == "dump" ? Step::Dump : Step::Quit;
        } else if (word == "wifi" || word == "show-to-camera") {
            if (rest.empty()) return bad(word + (word == "wifi" ? " needs a network name" : " needs a serial"));
            if (rest.size() > 64) return bad(word + " takes at most 64 characters");
            step.kind = word == "wifi" ? Step::Wifi : Step::ShowToCamera;
            step.text = rest;
        } else if (word == "open-url") {
            // The URL is tried here so that a bad one stops the script before launch of its first
            // step; advanceStep builds it again from the text.
            if (rest.empty() || rest.find(' ') != std::string::npos || !NSURL::URLWithString(rest))
                return bad("open-url needs a URL");
            step.kind = Step::OpenURL;
            step.text = rest;
        } else if (word == "picture") {
            if (rest.empty()) return bad("picture needs a file name");
            step.kind = Step::Picture;
            step.text = rest;
        } else if (word == "camera") {
            if (rest.empty()) return bad("camera needs a picture file or none");
            step.kind = Step::Camera;
            step.text = rest;
        } else {
            return bad("unknown step '" + word + "'");
        }
        steps.push_back(std::move(step));
    }
    return true;
}

// The handler is a static inside the function, made on first use and shared by all scripts.
HostScript::LensHandler& HostScript::lensHandler() {
    static LensHandler handler;
    return handler;
}

void HostScript::setLensHandler(LensHandler handler) { lensHandler() = std::move(handler); }

bool HostScript::load(const std::string& path, std::vector<Step>& steps, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    // Room for one byte more than the limit, so a full read proves the file too large without
    // reading the rest.
    std::string text(kMaxScriptBytes + 1, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(file.gcount()));
    if (text.size() > kMaxScriptBytes) {
        error = path + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    if (!parse(text, steps, error)) {
        error = path + ", " + error;
        return false;
    }
    // A relative camera file is taken from the script's folder: "qr.png" in "pages/walk.txt"
    // becomes "pages/qr.png". A script path without a slash leaves it alone. parse has refused
    // empty names, so text[0] exists. The files of picture steps stay as written.
    const auto slash = path.rfind('/');
    for (auto& step : steps)
        if (step.kind == Step::Camera && step.text != "none" && step.text[0] != '/' && slash != std::string::npos)
            step.text = path.substr(0, slash + 1) + step.text;
    return true;
}

HostScript::HostScript(std::vector<Step> steps) : _steps(std::move(steps)), _injector(std::make_unique<UIEventInjector>()) {}

// The scheduled block holds this object's pointer, so it must be cancelled before the object goes.
// A finger left down in the middle of a gesture is cancelled rather than lifted, so it does not
// count as a tap.
HostScript::~HostScript() {
    if (_next) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_next);
    if (_phase > 0 && _injector->activeTouchCount() > 0) _injector->touchCancel();
}

void HostScript::start() {
    // An empty script is finished at once. Nothing is scheduled, so poll and the finish callback
    // do not run.
    _finished = _steps.empty();
    if (!_finished) schedule();
}

// Adds a time allowance for each step, following timeout steps in the order they stand, as the run
// itself does. For "timeout 5", "tap A", "wait 2", "turn" that is 0 + 5.2 + 2 + 0.5 = 7.7 seconds.
double HostScript::longestRun() const {
    double total = 0, timeout = 15;
    for (const auto& step : _steps) {
        switch (step.kind) {
            case Step::Timeout: timeout = step.seconds; break;
            case Step::Wait: total += step.seconds; break;
            case Step::Tap:
            case Step::WaitFor: total += timeout + 0.2; break;
            case Step::Swipe: total += step.text.empty() ? 0.6 : timeout + 0.6; break;
            case Step::Drag: total += timeout + 0.4 + step.seconds; break;
            case Step::DragPoint: total += 0.4 + step.seconds; break;
            default: total += 0.5; break;
        }
    }
    return total;
}

void HostScript::schedule() {
    _next = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kPoll, [this] {
        // Cleared before poll, because poll may schedule the next block and store its ID here.
        // Clearing afterwards would lose that ID and the destructor could not cancel the block.
        _next = 0;
        poll();
    });
}

void HostScript::poll() {
    const double now = NSClock::uptime();
    // Steps that complete at once follow each other within one poll and share the same now. A
    // negative _stepStart marks a step not yet begun.
    while (!_finished && _current < _steps.size()) {
        const Step& step = _steps[_current];
        if (_stepStart < 0) _stepStart = now;
        // False means either "not yet" or "failed"; fail has set _finished in the second case,
        // which the lines after the loop tell apart.
        if (!advanceStep(step, now)) break;
        ++_current;
        _stepStart = -1;
        _phase = 0;
    }
    if (_current >= _steps.size()) _finished = true;
    if (!_finished) schedule();
    else if (_onFinished) std::exchange(_onFinished, nullptr)();
}

// Only records the failure. The step must still return false, and poll then stops scheduling.
void HostScript::fail(const Step& step, const std::string& why) {
    _error = "line " + std::to_string(step.line) + ": " + why;
    _finished = true;
}

// Finds where a tap or drag begins and stores it in _from. False means to try again on the next
// poll, or that the time is up and the step has failed. A bare point is checked for the progress
// HUD here, while a text goes through findTappable, which does its own hit test.
bool HostScript::fingerStart(const Step& step, double now, const char* verb) {
    if (step.kind == Step::TapPoint || step.kind == Step::DragPoint) {
        _from = step.point;
        if (!progressHUDTakes(_from)) return true;
        if (now - _stepStart > _timeout)
            fail(step, std::string("a progress HUD took the touches at the point for ") + std::to_string(int(_timeout)) +
                           " s");
        return false;
    }
    if (findTappable(step.text, &_from)) return true;
    // Tested after the search, so a target is looked for at least once even with a timeout of 0.
    if (now - _stepStart > _timeout)
        fail(step, std::string("nothing to ") + verb + " showing \"" + step.text + "\" within " +
                       std::to_string(int(_timeout)) + " s");
    return false;
}

// Does one poll's worth of the step and returns true when it is complete. Until then it is called
// again with _phase as it was left, so each case must be able to resume from there.
bool HostScript::advanceStep(const Step& step, double now) {
    switch (step.kind) {
        case Step::Timeout: _timeout = step.seconds; return true;
        // The small tolerance keeps rounding in the clock's subtraction from costing a whole extra
        // poll.
        case Step::Wait: return now - _stepStart >= step.seconds - 1e-9;
        case Step::WaitFor:
            if (findTappable(step.text)) return true;
            if (now - _stepStart > _timeout) fail(step, "no \"" + step.text + "\" within " + std::to_string(int(_timeout)) + " s");
            return false;
        case Step::Tap:
        case Step::TapPoint:
            // Down on one poll, up on the next: a tap as short as a person's.
            if (_phase == 0) {
                if (!fingerStart(step, now, "tap")) return false;
                _injector->touchDown(_from);
                _phase = 1;
                return false;
            }
            _injector->touchUp();
            return true;
        case Step::Swipe: {
            const CGRect bounds = UIScreen::mainScreen()->bounds();
            const CGPoint centre{CGRectGetMidX(bounds), CGRectGetMidY(bounds)};
            const auto at = [&](int move) {
                // Runs from -0.5 to 0.5, so the path is centred on the screen. For "up", move 0 is
                // 130 points below the centre and move 8 is 130 above it.
                const double part = double(move) / kSwipeMoves - 0.5;
                return CGPoint{centre.x + step.point.x * kSwipeDistance * part, centre.y + step.point.y * kSwipeDistance * part};
            };
            if (_phase == 0) {
                // Looked for only between swipes, with no finger down. A target that already shows
                // ends the step without a swipe, and the time limit never cuts a swipe in half.
                if (!step.text.empty() && findTappable(step.text)) return true;
                if (!step.text.empty() && now - _stepStart > _timeout) {
                    fail(step, "no \"" + step.text + "\" within " + std::to_string(int(_timeout)) + " s of swiping");
                    return false;
                }
                _injector->touchDown(at(0));
            } else if (_phase <= kSwipeMoves) {
                _injector->touchMove(at(_phase));
            } else if (_phase == kSwipeMoves + kSwipeHold) {
                // Held still before lifting, so a scroll view stops where the finger left it.
                _injector->touchUp();
                // Back to phase 0 for a swipe with "until", which searches again on the next poll.
                // A plain swipe is complete here.
                _phase = 0;
                return step.text.empty();
            }
            ++_phase;
            return false;
        }
        case Step::Drag:
        case Step::DragPoint: {
            const auto at = [&](int move) {
                // Goes from 0 to 1, measured from _from, which stays fixed even if the view moves
                // along. An offset of 0,-120 moves 15 points up a poll.
                const double part = double(move) / kDragMoves;
                return CGPoint{_from.x + step.offset.x * part, _from.y + step.offset.y * part};
            };
            if (_phase == 0) {
                if (!fingerStart(step, now, "drag")) return false;
                _injector->touchDown(_from);
            } else if (_phase <= kDragMoves) {
                _injector->touchMove(at(_phase));
                // Overwritten by each move, so the hold is counted from the last one, when the
                // finger has reached the full offset.
                _heldSince = now;
            } else if (now - _heldSince >= step.seconds - 1e-9) {
                _injector->touchUp();
                return true;
            }
            // Stops at 9, one past the last move, where the hold test is reached on each poll
            // until the time is up.
            if (_phase <= kDragMoves) ++_phase;
            return false;
        }
        case Step::Type:
        case Step::TypeEnv: {
            // type-env takes its text from an environment variable, so the script holds only the
            // variable's name, and the failure message names no more than that. A variable that is
            // set but empty is accepted.
            const char* value = step.kind == Step::Type ? step.text.c_str() : std::getenv(step.text.c_str());
            if (!value) {
                fail(step, "the environment has no " + step.text);
                return false;
            }
            // Fails at once instead of waiting for a focus, so the script has to tap the field
            // first.
            if (!UIKeyboard::activeInput()) {
                fail(step, "no text field has the focus");
                return false;
            }
            UIKeyboard::typeText(value);
            return true;
        }
        case Step::Delete:
            if (!UIKeyboard::pressDelete(step.count)) {
                fail(step, "no text field has the focus");
                return false;
            }
            return true;
        case Step::Turn: HostInputRouter::turnScreen(); return true;
        case Step::Dump: std::fputs(describeVisibleViews().c_str(), stderr); return true;
        case Step::Wifi: {
            // The phone joins the network in the system settings and comes back to the application: the name
            // it reads and the network the devices see are that one.
            CNSetSupportedInterfaces(NSArray{"en0"});
            // Set before the round trip through the background, so whatever the application reads
            // on its return is the new name.
            CNSetCurrentNetworkInfo("en0", NSDictionary{{kCNNetworkInfoKeySSID, step.text}});
            auto application = UIApplication::sharedApplication();
            application->enterBackground();
            application->enterForeground();
            return true;
        }
        case Step::ShowToCamera: {
            // The message used when there is no handler, or when the handler fails without giving
            // a reason of its own.
            std::string why = "no camera lens here";
            const auto& lens = lensHandler();
            if (!lens || !lens(step.text, why)) fail(step, why);
            // fail sets _finished, so this is true exactly when the step went well.
            return !_finished;
        }
        case Step::OpenURL:
            if (!UIApplication::sharedApplication()->handleIncomingURL(NSURL::URLWithString(step.text)))
                fail(step, "the application did not take the URL");
            return !_finished;
        case Step::Picture: {
            std::string why = "no picture can be taken here";
            if (!_onPicture || !_onPicture(step.text, why)) fail(step, why);
            return !_finished;
        }
        case Step::Camera: {
            std::string why;
            if (!HostCamera::showPicture(step.text, why)) fail(step, why);
            return !_finished;
        }
        case Step::Quit:
            if (!_onQuit) {
                fail(step, "nothing to quit here");
                return false;
            }
            // poll adds one after this step, which takes _current to the end and finishes the run.
            // poll still uses this object after _onQuit returns, so the handler must not destroy
            // it.
            _current = _steps.size() - 1;  // the rest is not run
            _onQuit();
            return true;
    }
    return true;
}

// Searches the windows from the front and returns the first matching view that is visible and that
// a touch at its centre would reach, or null. screenCentre is optional and written only on
// success.
UIView::Ptr HostScript::findTappable(const std::string& what, CGPoint* screenCentre) {
    // "TEXT near OTHER": of the views showing TEXT, the one closest to the first showing OTHER.
    std::string wanted = what;
    std::optional<CGPoint> anchor;
    // Splits at the first " near " and resolves the right side by recursion, so "A near B near C"
    // means the A closest to the B that is closest to C. Without the anchor there is no result,
    // even if the wanted text shows.
    if (const auto near = what.find(" near "); near != std::string::npos) {
        wanted = what.substr(0, near);
        CGPoint at{};
        if (!findTappable(what.substr(near + 6), &at)) return nullptr;
        anchor = at;
    }
    for (const auto& window : shownWindows()) {
        const auto accept = [&](const UIView& view) { return matches(view, wanted); };
        auto found = UIViewFinder::views(window, true, accept);
        if (anchor) {
            const auto distance = [&](const UIView::Ptr& view) {
                const CGRect f = screenFrame(view);
                // A view without a frame gets an infinite distance and sorts last. With an anchor
                // at (60, 200), an "Edit" at (300, 200) is 240 away and one at (300, 100) is 260,
                // so the first is tried first. The sorting is within one window, so a front window
                // still goes before a nearer view behind it.
                return CGRectIsNull(f) ? INFINITY : std::hypot(CGRectGetMidX(f) - anchor->x, CGRectGetMidY(f) - anchor->y);
            };
            std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
        }
        for (const auto& view : found) {
            if (!UIViewFinder::isVisible(view)) continue;
            const CGRect frame = screenFrame(view);
            if (CGRectIsNull(frame)) continue;
            const CGPoint centre{CGRectGetMidX(frame), CGRectGetMidY(frame)};
            // What a touch there would reach: the view itself, a view inside it or the control it is part of.
            const CGPoint inWindow = window->convertPointFromWindow(centre, nullptr);
            auto hit = window->hitTest(inWindow, nullptr);
            // When something else covers the centre, this view is passed over and the next match
            // is tried.
            if (!hit || !related(hit, view)) continue;
            if (screenCentre) *screenCentre = centre;
            return view;
        }
    }
    return nullptr;
}

// Writes a line for each visible view that has a text, label or identifier, such as: UIButton (10,
// 20, 100 x 44) #save "Save". There is no hit test here, so a listed view may still be covered and
// out of a tap's reach.
std::string HostScript::describeVisibleViews() {
    std::string out;
    for (const auto& window : shownWindows()) {
        for (const auto& view : UIViewFinder::views(window, true, [](const UIView&) { return true; })) {
            const std::string text = view->textForFinding(), label = view->accessibilityLabel(),
                              identifier = view->accessibilityIdentifier();
            if (text.empty() && label.empty() && identifier.empty()) continue;
            if (!UIViewFinder::isVisible(view)) continue;
            const CGRect f = screenFrame(view);
            char frame[96];
            std::snprintf(frame, sizeof frame, "(%.0f, %.0f, %.0f x %.0f)", f.origin.x, f.origin.y, f.size.width,
                          f.size.height);
            out += NSStringFromClass(*view) + " " + frame;
            if (!identifier.empty()) out += " #" + identifier;
            if (!text.empty()) out += " \"" + text + "\"";
            // The label is added only where it says something other than the text.
            if (!label.empty() && label != text) out += " label \"" + label + "\"";
            out += "\n";
        }
    }
    return out;
}
