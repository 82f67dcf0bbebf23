#pragma once
// The 24-hour ruler of the time-axis playback pages: tick lines with hour-and-minute labels on one strip, the
// day's records as blocks along its bottom edge, and the time in timeStr under the view's centre. A pinch
// moves between 241, 721 and 1441 lines with a continuous spacing inside each level. It reports nothing
// itself: the control is its scroll delegate and turns offsets back into times.
//
// The design rebuilds the strip in drawRect:. Here a display pass is the window's update pass, before the
// frame is drawn: setNeedsDisplay marks the ruler and layoutSubviews rebuilds it (rebuild), so the tree is
// never changed while the compositor walks it. Call setNeedsDisplay on an NBVTimeAxisView pointer.
// Main queue only; the two entry points re-post themselves from other queues.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIPinchGestureRecognizer.h"
#include "UIKit/UIScrollView.h"
#include "playback/SANimbravaPlaybackFileModel.h"

class NBVTimeAxisView : public UIScrollView {
public:
    using Ptr = std::shared_ptr<NBVTimeAxisView>;
    using Records = std::vector<SANimbravaPlaybackFile_Records_Model::Ptr>;

    void initWithFrame(CGRect frame) override;

    const std::optional<std::string>& timeStr() const { return _timeStr; }
    void setTimeStr(std::optional<std::string> time) { _timeStr = std::move(time); }
    const Records& dataArr() const { return _dataArr; }
    void setDataArr(Records records) { _dataArr = std::move(records); }

    int lineCount() const { return _lineCount; }
    double lineSpace() const { return _lineSpace; }
    double lastScale() const { return _lastScale; }
    bool isScaling() const { return _isScaling; }
    double width() const { return _width; }
    const UIView::Ptr& listView() const { return _listView; }
    const UIPinchGestureRecognizer::Ptr& pinch() const { return _pinch; }

    // Stores the time ("HH:mm:ss"; nil is "00:00:00") and puts it under the centre without animation.
    void upDateTimeAxisViewLineAndTimeWithTime(const std::optional<std::string>& time);
    // Asks for a rebuild at the next update pass.
    void setNeedsDisplay();
    // The design's drawRect: a new strip from the zoom state, the records and timeStr.
    void rebuild();
    // Stores the records and adds their blocks to the current strip.
    void dyeingWithDataArray(const Records& records);
    // One event of the pinch recogniser: its scale (1 at each start) and state.
    void scaleTime(double scale, UIGestureRecognizerState state);

    void layoutSubviews() override;

    // Derived geometry of the current level.
    double stripWidth() const;
    // The scroll range R: a time of day t lies at the offset t / 86400 x R.
    double scrollRange() const { return _lineSpace * (_lineCount - 1) + 0.5 * _lineCount; }
    double baseSpace() const { return _width * 12 / 750; }
    int minutesPerInterval() const;
    int linesPerHour() const { return 60 / minutesPerInterval(); }
    // The label text of line e at the current level ("00:00" for the last line).
    std::string lineLabel(int e) const;
    // The lines drawn while pinching: first and last inclusive.
    std::pair<int, int> scalingWindowLines() const;
    // Seconds of a time of day, "HH:mm:ss" or "HHmmss"; -1 when it does not read.
    static double secondsOfTime(const std::string& text);
    // Lines and blocks the last rebuild made.
    int builtLines() const { return _builtLines; }
    int builtBlocks() const { return _builtBlocks; }

private:
    void drawLine(int e, const UIColor::Ptr& tick);
    // The window of step G in seconds from midnight (may lie outside 0 .. 86400).
    std::pair<double, double> scalingWindow() const;

    std::optional<std::string> _timeStr;
    Records _dataArr;
    int _lineCount = 241;
    double _lineSpace = 6;
    double _lastScale = 1;
    bool _isScaling = false;
    double _width = 375;
    UIView::Ptr _listView;
    UIPinchGestureRecognizer::Ptr _pinch;
    bool _needsRebuild = false;
    int _builtLines = 0, _builtBlocks = 0;
};
