#pragma once
// A person's steps, scripted (--steps FILE): the program taps, swipes and types through its real pages as a
// person would, on whichever clock runs, so a developer reaches a deep page without clicking there by hand.
// One step a line; blank lines and lines starting with '#' are skipped:
//
//   tap TEXT              the first visible view showing TEXT (a label's text, a button's title, an
//                         accessibility label) that a touch at its centre reaches
//   tap #IDENTIFIER       the same, by accessibility identifier
//   tap TEXT near OTHER   of the views that TEXT finds, the one closest to the view that OTHER finds
//   tap X,Y               the point, in screen points, once no progress HUD takes the touches there (a person
//                         waits out a spinner too)
//   swipe left|right|up|down   a drag of 260 points across the screen's centre, held still before lifting
//   swipe up until TEXT|#ID    swipes again until such a view shows
//   drag TEXT|#ID|X,Y by DX,DY [hold SECONDS]   a finger put on the view's centre (or the point, as a tap's) moved by the
//                         offset in a few steps, held still there (0.3 s unless told), then lifted: a pan
//                         gesture sees it move and stop
//   type TEXT             typed key by key into the focused text field
//   type-env NAME         the value of the environment variable NAME typed (a password stays off the
//                         command line and out of the file)
//   wait SECONDS          the clock runs on
//   wait-for TEXT|#ID     until such a view shows (also "TEXT near OTHER")
//   turn                  the phone turned between portrait and landscape (as F5)
//   dump                  the visible views (class, identifier, text, frame) on standard error
//   picture FILE          the picture shown now as a PNG (in the window: what the window shows, and beside
//                         it, named FILE-headless.png, what --screenshot would show at the same moment)
//   quit                  the program ends, as on Escape (with --screenshot: the steps end here)
//   camera FILE|none      the phone's camera now sees the picture FILE (PNG or JPEG; a relative name is
//                         found beside the script), or nothing (HostCamera.h)
//   wifi NAME             the phone joins that Wi-Fi network in the system settings and returns to the program
//                         (it goes to the background and comes back active): the name the program reads and the
//                         network the simulated devices see are that one
//   show-to-camera SERIAL the phone's screen held up to that simulated camera's lens (it reads a code shown)
//   open-url URL          a link the person opens outside the program (a universal link, a scheme's URL): the
//                         system hands it to the application, which must take it
//   timeout SECONDS       how long a later tap or wait-for waits for its view (default 15)
//
// The steps run as blocks on the main run loop, one poll every 20 ms of its clock. A step whose view does
// not show in time fails the script: its line is reported, the rest is dropped.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/Forward.h"

class UIEventInjector;

class HostScript {
public:
    struct Step {
        enum Kind { Tap, TapPoint, Swipe, Drag, DragPoint, Type, TypeEnv, Wait, WaitFor, Turn, Dump, Timeout, Picture, Quit,
                    Camera, Wifi, ShowToCamera, Delete, OpenURL };
        Kind kind = Wait;
        std::string text;  // the view's text or "#identifier", the typed text, the variable's name
        CGPoint point{};   // TapPoint, DragPoint; Swipe: the direction as a unit vector
        CGPoint offset{};  // Drag, DragPoint: how far the finger goes
        double seconds = 0;  // Wait, Timeout; Drag, DragPoint: how long the finger is held at the end
        int count = 0;       // Delete: presses of the delete key
        int line = 0;
    };

    // Parses the script's text; false with "line N: why" on the first bad line.
    static bool parse(const std::string& text, std::vector<Step>& steps, std::string& error);
    // Reads and parses the file; a camera step's relative file name then names a file beside it.
    static bool load(const std::string& path, std::vector<Step>& steps, std::string& error);

    explicit HostScript(std::vector<Step> steps);
    ~HostScript();  // cancels the next poll; a finger still down is cancelled
    HostScript(const HostScript&) = delete;
    HostScript& operator=(const HostScript&) = delete;

    // Schedules the first poll.
    void start();
    bool finished() const { return _finished; }
    // Called once, on the main thread, when the last step is done or a step failed.
    void setFinishedHandler(std::function<void()> handler) { _onFinished = std::move(handler); }
    // What the host does for `picture FILE` (false with why) and `quit`; a script without them fails there.
    using PictureHandler = std::function<bool(const std::string& path, std::string& error)>;
    void setPictureHandler(PictureHandler handler) { _onPicture = std::move(handler); }
    void setQuitHandler(std::function<void()> handler) { _onQuit = std::move(handler); }
    // What `show-to-camera SERIAL` does: the phone's screen held up to that camera's lens (false with why). One
    // for the process, set by the program; a script run without it fails there.
    using LensHandler = std::function<bool(const std::string& serial, std::string& error)>;
    static void setLensHandler(LensHandler handler);
    // Empty while running and after success; "line N: why" after a failure.
    const std::string& error() const { return _error; }
    // How long the clock may have to run for the whole script: every wait, and every find's timeout.
    double longestRun() const;

    // The first visible view matching TEXT or "#ID" that a touch at its centre reaches, frontmost window
    // first; its centre in screen points. Null when none.
    static std::shared_ptr<UIView> findTappable(const std::string& what, CGPoint* screenCentre = nullptr);
    // The visible views of the shown windows, one a line.
    static std::string describeVisibleViews();

private:
    static LensHandler& lensHandler();
    static constexpr double kPoll = 0.02;
    void poll();
    // Runs the current step as far as it can now; true when it is done.
    bool advanceStep(const Step& step, double now);
    void fail(const Step& step, const std::string& why);
    // Taps and drags: where the finger goes down, in `_from` (the view's centre, once it shows, or the step's point);
    // false while the view has not shown, and after failing the step when its time is up.
    bool fingerStart(const Step& step, double now, const char* verb);
    void schedule();

    std::vector<Step> _steps;
    size_t _current = 0;
    double _stepStart = -1;  // uptime when the current step began
    int _phase = 0;          // taps, swipes and drags: how far the finger got
    CGPoint _from{};
    double _heldSince = 0;   // drags: uptime when the finger reached the end
    double _timeout = 15;
    bool _finished = false;
    std::string _error;
    std::unique_ptr<UIEventInjector> _injector;
    std::function<void()> _onFinished;
    PictureHandler _onPicture;
    std::function<void()> _onQuit;
    NSRunLoop::TaskID _next = 0;
};
