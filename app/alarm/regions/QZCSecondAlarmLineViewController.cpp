/*
 * Shows trip-wire lines as views over the picture, with one model per line in _areaNumberMuArray.
 * The index in that array ties a line to its tab and its region view, whose tags are a base value
 * plus the index. While a line is being edited its ends live in the view, so
 * refreshRegionsFromViews has to run before the models' points are read. The direction goes the
 * other way: a tap writes it to the model first and then to the view. Loading and saving also fill
 * _firstAreaArray with copies, against which regionsUnchanged compares.
 */
#include "alarm/regions/QZCSecondAlarmLineViewController.h"

#include <cfloat>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "alarm/regions/AlarmLineView.h"
#include "alarm/regions/SASecondRegionEntries.h"
#include "common/categories/UIColor+Extension.h"

// The list is empty until creatSubView has run, so until then each direction gives null.
UIButton::Ptr QZCSecondAlarmLineViewController::orientationButton(int direction) const {
    if (direction < 0 || size_t(direction) >= _orientationButtons.size()) return nullptr;
    return _orientationButtons[size_t(direction)];
}

// Upper edge of the tab row. Without a back view it is 0 and the row starts at the top of the
// page.
CGFloat QZCSecondAlarmLineViewController::canvasBottom() const {
    return backView() ? CGRectGetMaxY(backView()->frame()) : 0;
}

// ---- Layout ----

void QZCSecondAlarmLineViewController::creatSubView() {
    // Comes before the frames below, since those are worked out from the back view and the delete
    // button.
    SASecondRegionEditorVC::creatSubView();
    const CGFloat W = view()->bounds().size.width;
    // The s(100) left free here is the height of the tabs that creatSelectButton places between
    // the picture and the band.
    const CGFloat bandTop = canvasBottom() + s(100);
    _borthView = UIView::viewWithFrame(CGRectMake(0, bandTop, W, s(20)));
    _borthView->setBackgroundColor(UIColorExtension::colorWithHexString("#F2F3F5"));
    // The second hairline starts half a point above the band's end, so that it finishes exactly on
    // the lower edge.
    for (CGFloat y : {CGFloat(0), s(20) - 0.5}) {
        auto hairline = UIView::viewWithFrame(CGRectMake(0, y, W, 0.5));
        hairline->setBackgroundColor(UIColorExtension::colorWithHexString("#E3E3E7"));
        _borthView->addSubview(hairline);
    }
    view()->addSubview(_borthView);

    const char* titles[] = {"second_tripWire_A->B", "second_tripWire_B->A", "second_tripWire_AB"};
    // Three equal widths remain after two side margins of s(60) and two gaps of s(30). If s()
    // returned its argument and W were 750, b would be (750 - 120 - 60) / 3 = 190, with buttons at
    // 60, 280 and 500, the last ending at 690, which is 60 from the edge.
    const CGFloat b = (W - 2 * s(60) - 2 * s(30)) / 3;
    const CGFloat bandBottom = CGRectGetMaxY(_borthView->frame());
    // The buttons are centred vertically between the band and the delete button. Without a delete
    // button that gap counts as zero.
    const CGFloat deleteTop = deleteButtonView() ? deleteButtonView()->frame().origin.y : bandBottom;
    // The page holds the buttons and the buttons hold their handlers, so a strong pointer in a
    // handler would keep the page alive for good.
    auto weak = NSWeak<QZCSecondAlarmLineViewController>(this);
    // A button's position in this list is its direction, so it has to hold just the three made
    // below, in order.
    _orientationButtons.clear();
    for (int d = 0; d < 3; ++d) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(
            CGRectMake(s(60) + d * (b + s(30)), bandBottom + (deleteTop - bandBottom) / 2 - s(64) / 2, b, s(64)));
        button->setTitle(NSLocalizedString(titles[d], ""), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        // The tag carries the direction to orientationButtonClick, which subtracts the base again:
        // 2002 becomes 2.
        button->setTag(kDirectionTag + d);
        button->addTarget(
            nullptr,
            [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto page = weak.lock()) page->orientationButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
            },
            UIControlEventTouchUpInside, "orientationButtonClick:");
        view()->addSubview(button);
        _orientationButtons.push_back(button);
    }
    // -1 matches no button, so the three start in the plain look.
    markDirection(-1);
}

// Repaints the whole group on each call, so the earlier mark goes without being remembered. A
// value that is no button's index, such as -1 or the 5 of a new line, leaves them all plain.
void QZCSecondAlarmLineViewController::markDirection(int direction) {
    for (int d = 0; d < int(_orientationButtons.size()); ++d) {
        const bool marked = d == direction;
        _orientationButtons[size_t(d)]->setBackgroundColor(
            UIColorExtension::colorWithHexString(marked ? "#FFF0F1" : "#F8F8F9"));
        _orientationButtons[size_t(d)]->setTitleColor(
            UIColorExtension::colorWithHexString(marked ? "#FF6C70" : "#5E5E6D"), UIControlStateNormal);
    }
}

// Slides the marker under the given tab, and does nothing before creatSelectButton has made the
// marker. It also unhides it, so a caller that wants it hidden must hide it afterwards. The
// animation block holds the marker itself and does not need the page.
void QZCSecondAlarmLineViewController::moveMarker(const UIButton::Ptr& button) {
    if (!_slipView || !button) return;
    _slipView->setHidden(false);
    const CGRect frame = button->frame();
    const CGPoint target = CGPointMake(CGRectGetMidX(frame), CGRectGetMaxY(frame) - s(13));
    auto marker = _slipView;
    UIView::animateWithDuration(0.25, [marker, target] { marker->setCenter(target); });
}

// ---- Tabs and line views ----

void QZCSecondAlarmLineViewController::creatSelectButton() {
    // Every view this page made for the row goes, also past the tags a list of four would use.
    for (const auto& old : std::vector<UIView::Ptr>(view()->subviews()))
        if (old->tag() >= kButtonTag && old->tag() <= kButtonTag + 5) old->removeFromSuperview();
    // Some of these were already taken out by the tag pass above; removing a view that has no
    // superview has no effect.
    for (const auto& made : _madeButtons) made->removeFromSuperview();
    _madeButtons.clear();

    const CGFloat W = view()->bounds().size.width, H = view()->bounds().size.height, bottom = canvasBottom();
    const NSAttributes measure{{NSFontAttributeName, UIFont::systemFontOfSize(17)}};
    // All tabs share one width, taken from the label with the number 4. It is measured at 17
    // points while the titles are set at 15, which leaves some room to spare.
    const std::string widest = NSString::stringWithFormat("%@4", NSLocalizedString("area", ""));
    const CGFloat t = NSStringDrawing::boundingRectWithSize(widest, CGSizeMake(DBL_MAX, 50),
                                                            NSStringDrawingUsesLineFragmentOrigin, measure)
                          .size.width;
    // Made once and kept when the tabs are rebuilt, so that it can glide from its last place. It
    // starts centred under the first tab: s(40) + t / 2 is that tab's middle and s(15) is half the
    // marker's width.
    if (!_slipView) {
        _slipView = UIView::viewWithFrame(CGRectMake(s(40) + t / 2 - s(15), bottom + s(100) - s(13), s(30), s(6)));
        _slipView->setBackgroundColor(UIColorExtension::colorWithHexString("#50ADFC"));
        _slipView->layer()->setCornerRadius(s(3));
        _slipView->setClipsToBounds(true);
        view()->addSubview(_slipView);
    }
    auto weak = NSWeak<QZCSecondAlarmLineViewController>(this);
    const NSInteger n = regionCount();
    for (NSInteger i = 0; i < n; ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        // Each tab starts s(60) after the end of the one before it.
        button->setFrame(CGRectMake(s(40) + i * (t + s(60)), bottom, t, s(100)));
        button->setAdjustsImageWhenHighlighted(false);
        // The removal at the top of this method finds the tab by this tag, so the tags must stay
        // within its range.
        button->setTag(kButtonTag + i);
        button->setTitle(NSString::stringWithFormat("%@%d", NSLocalizedString("area", ""), int(i + 1)),
                         UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        button->setTitleColor(UIColor::colorWithRed(112 / 255.0, 112 / 255.0, 130 / 255.0, 1), UIControlStateNormal);
        const auto blue = UIColor::colorWithRed(44 / 255.0, 158 / 255.0, 254 / 255.0, 1);
        button->setTitleColor(blue, UIControlStateSelected);
        // UIKit falls back to the normal colour for a state without its own, so a selected tab
        // would turn grey while pressed.
        button->setTitleColor(blue, UIControlState(UIControlStateSelected | UIControlStateHighlighted));
        button->addTarget(
            nullptr,
            [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto page = weak.lock()) page->selectAreaButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
            },
            UIControlEventTouchUpInside, "selectAreaButtonClick:");
        view()->addSubview(button);
        _madeButtons.push_back(button);
        // The new buttons start unselected, so the current selection is put back here along with
        // the marker.
        if (i == selectNumber()) {
            button->setSelected(true);
            moveMarker(button);
        }
    }
    // _addNumber counts the regions that can still be added: appendNewRegion lowers it and
    // removeRegion raises it. At 0 the row ends without an add button.
    if (_addNumber < 1) return;
    auto add = UIButton::buttonWithType(UIButtonTypeCustom);
    // Takes the tag right after the last tab, so with three tabs it is kButtonTag + 3.
    add->setTag(kButtonTag + n);
    if (n >= 1) {
        auto image = UIImage::imageNamed("btn_line_small_n");
        const CGFloat w = image ? image->size().width : 0;
        // The image sits in the middle of a wider touch area, so the button moves right by the
        // image's side margin to bring the visible edge s(40) from the page's edge. With W 375,
        // s(40) = 20, s(100) = 50 and an image 44 wide, x is 308 and the image ends at 355.
        add->setFrame(CGRectMake(W - s(40) - s(100) + (s(100) - w) / 2, bottom, s(100), s(100)));
        add->setImage(image, UIControlStateNormal);
        add->setImage(UIImage::imageNamed("btn_line_small_p"), UIControlStateHighlighted);
    } else {
        // With no lines the add button is centred in the space below the picture, less 34 points
        // on screens with a home indicator. With H 812 and bottom 300, y is 300 + 478 / 2 - 40 =
        // 499, so its middle is at 539, halfway between 300 and 778.
        const CGFloat B = SASecondRegionEntries::homeIndicatorScreen() ? 34 : 0;
        add->setFrame(CGRectMake((W - 80) / 2, bottom + (H - B - bottom) / 2 - 40, 80, 80));
        add->setImage(UIImage::imageNamed("btn_line_big_n"), UIControlStateNormal);
        add->setImage(UIImage::imageNamed("btn_line_big_p"), UIControlStateHighlighted);
    }
    add->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->addAreaButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
        },
        UIControlEventTouchUpInside, "addAreaButtonClick:");
    view()->addSubview(add);
    _madeButtons.push_back(add);
}

// The view also takes a middle point, which is halfway between the ends: x values of 100 and 200
// give 150. The index must be in range and the back view must exist, as neither is checked here.
UIView::Ptr QZCSecondAlarmLineViewController::makeRegionView(NSInteger index) {
    const auto& line = _areaNumberMuArray[size_t(index)];
    const CGPoint first = line->firstPoint, other = line->otherPoint;
    const CGPoint center = CGPointMake(first.x - (first.x - other.x) * 0.5, first.y - (first.y - other.y) * 0.5);
    return AlarmLineViewC::viewWithFrame(backView()->bounds(), first, center, other);
}

// Finds the line's model through the view's tag, which must be kRegionTag plus the index. With a
// tag outside the array the view only changes colour.
void QZCSecondAlarmLineViewController::setRegionViewActive(const UIView::Ptr& view, bool active) {
    auto lineView = std::dynamic_pointer_cast<AlarmLineViewC>(view);
    if (!lineView) return;
    lineView->changeLineColor(active);
    // The mark follows the colour, so that it takes the active look.
    const NSInteger index = view->tag() - kRegionTag;
    if (index >= 0 && index < regionCount())
        lineView->addOrientationViewOrientation(_areaNumberMuArray[size_t(index)]->nIvpCheckMode);
}

// With no lines the direction buttons, the band and the marker are hidden. The selection is read
// only after the base call, and the marker's visibility is set after it too, because moveMarker
// unhides the marker.
void QZCSecondAlarmLineViewController::creatAreaZoomView() {
    const bool any = regionCount() > 0;
    for (const auto& button : _orientationButtons) button->setHidden(!any);
    markDirection(-1);
    SASecondRegionEditorVC::creatAreaZoomView();
    if (selectNumber() >= 0 && selectNumber() < regionCount())
        markDirection(_areaNumberMuArray[size_t(selectNumber())]->nIvpCheckMode);
    if (_borthView) _borthView->setHidden(!any);
    if (_slipView) _slipView->setHidden(!any);
    // After a delete as after an add: only the active line while the others are hidden.
    applyHide();
}

// Copies both ends from each view into its model. A line without a view keeps the points it has,
// and the direction is left alone because orientationButtonClick writes it straight to the model.
void QZCSecondAlarmLineViewController::refreshRegionsFromViews() {
    for (NSInteger i = 0; i < regionCount(); ++i) {
        auto lineView = std::dynamic_pointer_cast<AlarmLineViewC>(regionView(i));
        if (!lineView) continue;
        _areaNumberMuArray[size_t(i)]->firstPoint = lineView->firstPoint();
        _areaNumberMuArray[size_t(i)]->otherPoint = lineView->otherPoint();
    }
}

// The base call comes first, as selectNumber() is read after it. Clearing the mark before the
// range check leaves no button marked when nothing valid is selected.
void QZCSecondAlarmLineViewController::selectAreaButtonClick(const UIButton::Ptr& button) {
    SASecondRegionEditorVC::selectAreaButtonClick(button);
    moveMarker(button);
    markDirection(-1);
    if (selectNumber() >= 0 && selectNumber() < regionCount())
        markDirection(_areaNumberMuArray[size_t(selectNumber())]->nIvpCheckMode);
}

// Without a selected line and its view the tap changes nothing, not even the marked button.
void QZCSecondAlarmLineViewController::orientationButtonClick(const UIButton::Ptr& button) {
    if (!button || !backView()) return;
    const int d = int(button->tag() - kDirectionTag);
    auto lineView = std::dynamic_pointer_cast<AlarmLineViewC>(regionView(selectNumber()));
    if (!lineView || selectNumber() < 0 || selectNumber() >= regionCount()) return;
    markDirection(d);
    // This value is the one directionsChosen checks and the saved entry carries; the call below
    // only updates the drawing.
    _areaNumberMuArray[size_t(selectNumber())]->nIvpCheckMode = d;
    lineView->addOrientationViewOrientation(d);
}

// ---- Checks, add and delete ----

bool QZCSecondAlarmLineViewController::directionsChosen() {
    // Stops at the first line whose mode is not 0, 1 or 2, so one alert is shown at a time. The
    // alert counts from 1: a new line at index 1, still at mode 5, is reported as number 2.
    for (size_t i = 0; i < _areaNumberMuArray.size(); ++i) {
        const int mode = _areaNumberMuArray[i]->nIvpCheckMode;
        if (mode >= 0 && mode <= 2) continue;
        const int number = int(i + 1);
        showIncompleteAlert(
            number, NSString::stringWithFormat(NSLocalizedString("second_tripWire_sureDirection", ""), number),
            NSLocalizedString("sure", ""));
        return false;
    }
    return true;
}

// The new line is level, 100 points long and centred: on a canvas 320 wide it runs from x 110 to
// 210. Mode 5 makes directionsChosen refuse until a direction is tapped.
void QZCSecondAlarmLineViewController::appendNewRegion() {
    --_addNumber;
    auto line = QZCSecondLineModel::model();
    const CGFloat w = canvasWidth(), h = canvasHeight();
    line->firstPoint = CGPointMake(w / 2 - 50, h / 2);
    line->otherPoint = CGPointMake(w / 2 + 50, h / 2);
    line->type = 1;
    line->nIvpCheckMode = 5;
    _areaNumberMuArray.push_back(line);
}

// The index must be in range. The lines behind it move down by one, so tabs and views have to be
// rebuilt before their tags are used again.
void QZCSecondAlarmLineViewController::removeRegion(NSInteger index) {
    _areaNumberMuArray.erase(_areaNumberMuArray.begin() + index);
    ++_addNumber;
}

std::optional<std::string> QZCSecondAlarmLineViewController::deleteAlertTitle() const {
    return NSString::stringWithFormat(NSLocalizedString("second_tripWire_sureDelete", ""), selectNumber() + 1);
}

// ---- Load and save ----

void QZCSecondAlarmLineViewController::clearRegions() {
    // Both lists go together, since readRegion appends to both and regionsUnchanged compares them
    // index by index.
    _areaNumberMuArray.clear();
    _firstAreaArray.clear();
}

// Needs an entry with at least two points, which the isLine filter of entryKind provides for.
void QZCSecondAlarmLineViewController::readRegion(const PlistValue& entry, float kx, float ky) {
    const NSArray& points = SASecondRegionEntries::pointsOf(entry);
    auto line = QZCSecondLineModel::model();
    line->firstPoint = SASecondRegionEntries::toCanvas(points[0], kx, ky);
    line->otherPoint = SASecondRegionEntries::toCanvas(points[1], kx, ky);
    line->type = SASecondRegionEntries::intOf(entry, "type");
    line->nIvpCheckMode = SASecondRegionEntries::intOf(entry, "nIvpCheckMode");
    _areaNumberMuArray.push_back(line);
    // A copy, because a shared model would change along with the edits and the comparison would
    // find no difference.
    _firstAreaArray.push_back(line->copy());
}

// Reads the model and not the view, so a moved end shows up only after refreshRegionsFromViews.
std::vector<double> QZCSecondAlarmLineViewController::regionValues(NSInteger index) const {
    const QZCSecondLineModel& line = *_areaNumberMuArray[size_t(index)];
    return {line.firstPoint.x, line.firstPoint.y, line.otherPoint.x, line.otherPoint.y};
}

// Starts from the device's own entry, so its points and its other keys stay as received. Going
// through canvas coordinates and back could round the points.
PlistValue QZCSecondAlarmLineViewController::untouchedEntry(NSInteger index, const Origin& origin) const {
    const QZCSecondLineModel& line = *_areaNumberMuArray[size_t(index)];
    PlistValue entry = origin.entry;
    entry["type"] = line.type;
    entry["nIvpCheckMode"] = line.nIvpCheckMode;
    return entry;
}

// Builds a new entry with just these three keys. The ends keep the order in which readRegion takes
// them, firstPoint and then otherPoint.
PlistValue QZCSecondAlarmLineViewController::convertedEntry(NSInteger index, float fx, float fy) const {
    const QZCSecondLineModel& line = *_areaNumberMuArray[size_t(index)];
    return PlistValue::dictionary(
        {{"type", line.type},
         {"stPoints", PlistValue(NSArray{SASecondRegionEntries::toDevice(line.firstPoint, fx, fy),
                                         SASecondRegionEntries::toDevice(line.otherPoint, fx, fy)})},
         {"nIvpCheckMode", line.nIvpCheckMode}});
}

// What was saved becomes the new reference for regionsUnchanged, again as copies.
void QZCSecondAlarmLineViewController::regionsSaved() {
    _firstAreaArray.clear();
    for (const auto& line : _areaNumberMuArray) _firstAreaArray.push_back(line->copy());
}

// The views are read first, or an end moved since the last refresh would be missed. Lines are
// compared by position in the list, so the same number of lines in another order counts as a
// change.
bool QZCSecondAlarmLineViewController::regionsUnchanged() {
    refreshRegionsFromViews();
    if (_firstAreaArray.size() != _areaNumberMuArray.size()) return false;
    for (size_t i = 0; i < _areaNumberMuArray.size(); ++i)
        if (!_areaNumberMuArray[i]->sameLine(*_firstAreaArray[i])) return false;
    return true;
}
