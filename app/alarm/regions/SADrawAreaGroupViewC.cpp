/*
 * Runs the page where areas and directed lines are drawn on a canvas, numbered in a strip, checked
 * and sent to a device. The view model's groupArray is the shared list: its order gives the
 * numbers in the strip, and an element's tag ties it to its view on the canvas. Loading fills the
 * list and keeps copies of it, taps in the strip add, select or remove elements, and the drawing
 * views report moved points back into the models. Leaving compares the list with the copies and
 * asks to save on a difference; saving checks the shapes before it sends them.
 */
#include "alarm/regions/SADrawAreaGroupViewC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIImage.h"
#include "alarm/regions/SADrawAreaCells.h"
#include "alarm/regions/SADrawConfigViewModel.h"
#include "common/categories/UIAlertController+Alert.h"
#include "common/categories/UIButton+HBExtension.h"
#include "common/categories/UIColor+HBCategory.h"
#include "common/categories/UIView+Extension.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/Utils.h"
#include "common/tools/XQFastMethod.h"

namespace {

namespace PerimeterRules = SADrawAreaGroupRules;

std::string perimeterText(const char* key) { return NSLocalizedString(key, ""); }

UIColor::Ptr perimeterAccent() { return UIColor::colorWithRed(70 / 255.0, 178 / 255.0, 1.0, 1.0); }

SADrawAreaModel::Ptr perimeterArea(const std::shared_ptr<NSObject>& element) {
    return std::dynamic_pointer_cast<SADrawAreaModel>(element);
}
SADrawLineModel::Ptr perimeterLine(const std::shared_ptr<NSObject>& element) {
    return std::dynamic_pointer_cast<SADrawLineModel>(element);
}
// The tag is the link between a model and its view, which elementView looks up by it. An element
// of neither kind gives -1.
NSInteger perimeterTagOf(const std::shared_ptr<NSObject>& element) {
    if (auto area = perimeterArea(element)) return area->tag;
    if (auto line = perimeterLine(element)) return line->tag;
    return -1;
}
bool perimeterIsSelected(const std::shared_ptr<NSObject>& element) {
    if (auto area = perimeterArea(element)) return area->isSelect;
    if (auto line = perimeterLine(element)) return line->isSelect;
    return false;
}

PerimeterRules::DevicePoints perimeterDevicePoints(SADrawAreaModel& area) {
    PerimeterRules::DevicePoints points;
    // Takes x and y as whole numbers in outline order, so areaDiffers can compare an edited area
    // with its loaded copy exactly.
    for (const auto& object : *area.pointArray())
        if (auto point = std::dynamic_pointer_cast<SADrawPointModel>(object)) points.emplace_back(point->x, point->y);
    return points;
}

// The channel as the device counts it: a number, or the number a text starts with.
long long perimeterChannel(const PlistValue& channel) {
    if (channel.isNumber()) return channel.longLongValue();
    return NSString::intValue(channel.isString() ? channel.stringValue() : std::string());
}

UIFont::Ptr perimeterDirectionFont() {
    const bool old = XQFastMethod::systemVersion() < "iOS9";
    return UIFont::fontWithName(old ? "PingFang SC" : "PingFangSC-Regular", 16);
}

}  // namespace

SADrawAreaGroupViewC::~SADrawAreaGroupViewC() = default;

// ---- Views ----

const UIView::Ptr& SADrawAreaGroupViewC::totalView() {
    // Made without a size; addViewsBelowCanvas gives this layer the bounds of the page and puts
    // the buttons on it.
    if (!_totalView) {
        _totalView = UIView::viewWithFrame(CGRectZero);
        _totalView->setBackgroundColor(UIColor::clearColor());
    }
    return _totalView;
}

const UIButton::Ptr& SADrawAreaGroupViewC::addButton() {
    if (!_addButton) {
        // Never shown and never tapped: it only gives the direction buttons their height on the page.
        _addButton = UIButtonHBExtension::hb_buttonSystemButtonImageNamed("draw_add", nullptr);
        _addButton->setHidden(true);
    }
    return _addButton;
}

const UIButton::Ptr& SADrawAreaGroupViewC::openButton() {
    if (!_openButton) {
        // The page keeps the button and the button keeps its block, so a strong reference to the
        // page would form a cycle. A tap after the page is gone does nothing.
        auto weak = NSWeak<SADrawAreaGroupViewC>(this);
        auto button = UIButtonHBExtension::hb_buttonSystemButtonImageNamed("draw_open", [weak](const HBButton::Ptr& tapped) {
            auto self = weak.lock();
            if (!self) return;
            // Flipped first, because openDrawArea reads the selected state to decide whether the
            // other shapes are hidden.
            tapped->setSelected(!tapped->isSelected());
            self->openDrawArea();
        });
        button->setImage(UIImage::imageNamed("draw_close"), UIControlStateSelected);
        // Stays hidden until showOpenButton finds at least two shapes.
        button->setHidden(true);
        _openButton = button;
    }
    return _openButton;
}

UIButton::Ptr SADrawAreaGroupViewC::makeDirectionButton(NSInteger direction) {
    // direction indexes this table, so it must be 0 to 2; the three getters below pass just these
    // values.
    static const char* const titles[] = {"device_a_gt_b", "device_b_gt_a", "device_a_gt_b_gt"};
    auto weak = NSWeak<SADrawAreaGroupViewC>(this);
    auto button = UIButtonHBExtension::hb_buttonCustomButtonWithFrame(
        CGRectMake(0, 0, 94, 30), perimeterText(titles[direction]), perimeterDirectionFont(), UIColor::clearColor(), UIColor::whiteColor(),
        [weak](const HBButton::Ptr& tapped) {
            if (auto self = weak.lock()) self->directionTapped(tapped);
        });
    // The tag carries the direction to orientationButtonClick: direction 1 becomes tag 2001, and
    // directionOfTag turns that back into 1.
    button->setTag(PerimeterRules::directionTag(direction));
    UIViewExtension::rounded(button, 6, 1.4, UIColor::whiteColor());
    button->setHidden(true);
    return button;
}

const UIButton::Ptr& SADrawAreaGroupViewC::leftButton() {
    if (!_leftButton) _leftButton = makeDirectionButton(0);
    return _leftButton;
}
const UIButton::Ptr& SADrawAreaGroupViewC::centerButton() {
    if (!_centerButton) _centerButton = makeDirectionButton(1);
    return _centerButton;
}
const UIButton::Ptr& SADrawAreaGroupViewC::rightButton() {
    if (!_rightButton) _rightButton = makeDirectionButton(2);
    return _rightButton;
}

// Goes through the getters, so a button is made on the first request, even by a loop that just
// clears marks. A direction outside 0 to 2 gives null, which markButton accepts.
UIButton::Ptr SADrawAreaGroupViewC::directionButton(NSInteger direction) {
    switch (direction) {
    case 0: return leftButton();
    case 1: return centerButton();
    case 2: return rightButton();
    default: return nullptr;
    }
}

void SADrawAreaGroupViewC::addViewsBelowCanvas() {
    const UIView::Ptr page = pageView();
    // The frames below take the long side as the width, so they are meant for a landscape page.
    const CGFloat L = screenLong(), S = screenShort();
    const auto& total = totalView();
    total->setFrame(page->bounds());
    total->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    page->addSubview(total);

    const auto& add = addButton();
    const CGSize addSize = add->frame().size;
    add->setFrame(CGRectMake(L - addSize.width - 20, S - addSize.height - 20, addSize.width, addSize.height));
    total->addSubview(add);

    const auto& open = openButton();
    const CGSize openSize = open->frame().size;
    open->setFrame(CGRectMake(L - openSize.width - 14, (S - openSize.height) / 2, openSize.width, openSize.height));
    total->addSubview(open);

    // Follows from the frame just set. With S = 400 and an image 36 high, y is 400 - 36 - 20 = 344
    // and centerY is 362, so the 30-pt direction buttons run from 347 to 377.
    const CGFloat centerY = add->frame().origin.y + addSize.height / 2;
    for (int d = 0; d < 3; ++d) {
        auto button = directionButton(d);
        button->setFrame(PerimeterRules::directionButtonFrame(d, statusBar(), centerY));
        total->addSubview(button);
    }
}

// ---- State ----

std::vector<std::shared_ptr<NSObject>>& SADrawAreaGroupViewC::groupArray() { return drawConfigViewModel()->groupArray(); }

// Looks through the direct subviews of the canvas and returns the first one with this tag. The
// result is null before the canvas exists or when no view has the tag, so callers have to test it.
UIView::Ptr SADrawAreaGroupViewC::elementView(NSInteger tag) const {
    const auto& canvas = backView();
    if (!canvas) return nullptr;
    for (const auto& view : canvas->subviews())
        if (view->tag() == tag) return view;
    return nullptr;
}

std::shared_ptr<PointsSpreadView> SADrawAreaGroupViewC::areaView(NSInteger tag) const {
    // The cast also guards against the wrong kind: the tag of a line's view gives null here.
    return std::dynamic_pointer_cast<PointsSpreadView>(elementView(tag));
}
std::shared_ptr<AlarmLineView> SADrawAreaGroupViewC::lineView(NSInteger tag) const {
    return std::dynamic_pointer_cast<AlarmLineView>(elementView(tag));
}

// The page holds the alert weakly, so this gives null once nothing else keeps the alert.
std::shared_ptr<UIAlertController> SADrawAreaGroupViewC::shownAlert() const { return _alert.lock(); }

bool SADrawAreaGroupViewC::hasShapes() const {
    // groupArray() is not const because it hands the list out for editing; here it is just read.
    return !const_cast<SADrawAreaGroupViewC*>(this)->groupArray().empty();
}
// Tells whether the last load brought shapes. Deleting them all on the page does not change the
// answer, since the copies are refilled by a load alone; that is why the save button stays and an
// emptied list can still be saved.
bool SADrawAreaGroupViewC::hasLoadedShapes() const { return !_tempLineArray.empty() || !_tempAreaArray.empty(); }

// ---- Video ----

bool SADrawAreaGroupViewC::videoEvent(int state, const NSDictionary& msg) {
    if (state == 0) {
        // Shown as the window's progress text; the window keeps its state.
        previewView()->setLoadingNumberValue(30, NSLocalizedString("no_data_data", ""));
        return true;
    }
    if (state >= 2 && state <= 4) {
        const PlistValue message(msg);
        connectResultTip(SAVideoTool::getConnectDetailCode(message["code"]), true);
        return true;
    }
    // States other than 0 and 2 to 4, such as 1 or 5, are reported as not handled.
    return false;
}

// ---- Loading ----

void SADrawAreaGroupViewC::fetchDrawGroupInfo() {
    const auto& model = drawConfigViewModel();
    // The view model gets its dictionary and the canvas size before the fetch starts, so the
    // canvas must already have its frame when this method is called.
    model->perimeterDict = setModel() ? setModel()->perimeterDict : nullptr;
    model->canvasWidth = backView()->frame().size.width;
    model->canvasHeight = backView()->frame().size.height;
    if (model->perimeterDict) {
        // Remembers the region as found at loading; setDevicePerimeterRequest passes it on when
        // saving. A dictionary without the key gives an empty value.
        auto found = model->perimeterDict->find("stRegion");
        _loadedRegion = found == model->perimeterDict->end() ? PlistValue() : found->second;
    }
    auto weak = NSWeak<SADrawAreaGroupViewC>(this);
    model->fetchDrawGroupInfoBlock([weak](bool success) {
        auto self = weak.lock();
        // A failed load leaves the strip, the views and the copies as they were.
        if (!self || !success) return;
        const auto& config = self->drawConfigViewModel();
        const size_t n = config->groupArray().size();
        // The views have to exist before setButtonDefaultOrientation runs below, because it
        // colours and marks the lines through them.
        if (n > 0) self->addDrawAreaUI();
        // stripWidth reads the sections and the list, so the sections are replaced before the
        // frame is worked out again.
        self->sectionArray() = PerimeterRules::sectionsAfterLoad(n, config->drawGroupMaxCount);
        self->countCollectionViewFrame();
        if (self->setModel()) {
            const PlistValue name = self->setModel()->fact("deviceName");
            self->deviceNameLabel()->setText(name.isString() ? name.stringValue() : std::string());
        }
        self->setButtonDefaultOrientation();
        self->showOpenButton();
        self->_tempLineArray.clear();
        self->_tempAreaArray.clear();
        // Copies are needed because editing changes the models in place: if these lists held the
        // same objects, goBack would compare each shape with itself and find no change.
        for (const auto& line : config->lineArray()) self->_tempLineArray.push_back(line->copyWithZone());
        for (const auto& area : config->areaArray()) self->_tempAreaArray.push_back(area->copyWithZone());
        // With nothing loaded the button starts hidden; addNewDrawAreaUI and removeDrawAreaUI then
        // show and hide it as shapes come and go.
        self->saveButton()->setHidden(!self->hasLoadedShapes());
    });
}

PointsSpreadView::Ptr SADrawAreaGroupViewC::makeAreaView(const SADrawAreaModel& area) {
    // Serves loaded and new areas alike and sets no points; the caller adds them. The view covers
    // the whole canvas.
    auto view = PointsSpreadView::viewWithFrame(backView()->bounds());
    view->setDelegate(std::shared_ptr<PointSpreadViewProtocol>(self<SADrawAreaGroupViewC>()));
    const auto& coverage = view->coverageView();
    coverage->setDrawType(0);
    coverage->setEditColor(area.areaEditColor);
    coverage->setFillColor(area.areaFillColor);
    coverage->setLineColor(area.areaLineColor);
    coverage->setAreaTag(area.areaName);
    // spreadView finds the model again by this tag when the view reports its points.
    view->setTag(area.tag);
    return view;
}

void SADrawAreaGroupViewC::addDrawAreaUI() {
    const auto& canvas = backView();
    const CGRect bounds = canvas->bounds();
    for (const auto& element : groupArray()) {
        if (auto line = perimeterLine(element)) {
            const CGPoint first = line->firstPoint, other = line->otherPoint;
            // The middle of the line: with ends at x = 100 and x = 300, 100 - (100 - 300) * 0.5 =
            // 200.
            const CGPoint center{first.x - (first.x - other.x) * 0.5, first.y - (first.y - other.y) * 0.5};
            auto view = AlarmLineView::viewWithFrame(bounds, first, center, other);
            view->setDelegate(std::weak_ptr<AlarmLineViewMovePanDelegate>(self<SADrawAreaGroupViewC>()));
            view->setTag(line->tag);
            view->changeLineColor(line->isSelect);
            // Shows the stored mode for the moment. The setButtonDefaultOrientation call at the
            // end replaces it with markOf, so a line without a chosen direction ends up with 100,
            // no mark.
            view->addOrientationViewOrientation(line->nIvpCheckMode);
            view->setBackgroundColor(UIColor::clearColor());
            canvas->addSubview(view);
        } else if (auto area = perimeterArea(element)) {
            auto view = makeAreaView(*area);
            view->drawMaskAreaWith(area->getAreaPtArray());
            canvas->addSubview(view);
            // Comes after drawMaskAreaWith, so the edit starts on an outline that is already
            // there; showEditDrawArea too calls startEdit just for a view that has points.
            if (area->isSelect) view->startEdit();
        }
    }
    setButtonDefaultOrientation();
}

void SADrawAreaGroupViewC::addNewDrawAreaUI() {
    auto& list = groupArray();
    // The last element is taken as the new one, so this must directly follow addDefaultGroupArea
    // or addDefaultGroupLine.
    if (list.empty()) return;
    const auto& model = drawConfigViewModel();
    const auto& canvas = backView();
    const CGRect bounds = canvas->bounds();
    const CGFloat W = bounds.size.width, H = bounds.size.height;
    // The kind of the element itself decides; drawType was set for it just before.
    if (auto line = perimeterLine(list.back())) {
        line->firstPoint = CGPointMake(W * 0.5 - 169, H * 0.5);
        line->otherPoint = CGPointMake(W * 0.5 + 169, H * 0.5);
        line->maxRectW = model->maxRectW;
        line->maxRectH = model->maxRectH;
        auto view = AlarmLineView::viewWithFrame(bounds, line->firstPoint, CGPointMake(W * 0.5, H * 0.5), line->otherPoint);
        // The view was made with the canvas bounds, so the model records the size of the area its
        // points lie in.
        line->canvasWidth = view->frame().size.width;
        line->canvasHeight = view->frame().size.height;
        view->setDelegate(std::weak_ptr<AlarmLineViewMovePanDelegate>(self<SADrawAreaGroupViewC>()));
        view->setTag(line->tag);
        // Coloured here because tapGroup returns without setButtonDefaultOrientation when the list
        // was empty, and nothing else on that path would show the line as selected.
        view->changeLineColor(true);
        view->setBackgroundColor(UIColor::clearColor());
        canvas->addSubview(view);
    } else if (auto area = perimeterArea(list.back())) {
        auto view = makeAreaView(*area);
        area->canvasWidth = view->frame().size.width;
        area->canvasHeight = view->frame().size.height;
        area->maxRectW = model->maxRectW;
        area->maxRectH = model->maxRectH;
        // A new area starts from one point in the middle, (400, 200) on an 800 x 400 canvas. The
        // checks want at least three, so selecting or adding another shape is refused until the
        // outline has them.
        view->setDefaultPoint({PlistValue(NSDictionary{{"x", PlistValue(W * 0.5)}, {"y", PlistValue(H * 0.5)}})});
        view->setBackgroundColor(UIColor::clearColor());
        canvas->addSubview(view);
        area->isSelect = true;
    }
    // With nothing loaded the save button has been hidden since loading; the first shape drawn
    // gives it something to save.
    if (!hasLoadedShapes()) saveButton()->setHidden(false);
}

void SADrawAreaGroupViewC::removeDrawAreaUI() {
    // Works on a copy of the list and puts it back at the end, once the views and the selection
    // are settled.
    auto copy = groupArray();
    SADrawLineModel::Ptr selectedLine;
    SADrawAreaModel::Ptr selectedArea;
    for (const auto& element : copy) {
        // Should several lines be selected, the last one is taken; the same goes for areas.
        if (auto line = perimeterLine(element); line && line->isSelect) selectedLine = line;
        if (auto area = perimeterArea(element); area && area->isSelect) selectedArea = area;
    }
    // Takes the view off the canvas, drops the element and selects the new first one, so a list
    // that is not empty keeps a selection. Removing shape 2 of 3 selects shape 1; removing shape 1
    // selects the old shape 2, which now shows as 1.
    auto removeOne = [&](const std::shared_ptr<NSObject>& element) {
        if (auto view = elementView(perimeterTagOf(element))) view->removeFromSuperview();
        // The pointer found above keeps the element alive while the list closes the gap.
        std::erase(copy, element);
        if (copy.empty()) return;
        if (auto line = perimeterLine(copy.front())) line->isSelect = true;
        if (auto area = perimeterArea(copy.front())) area->isSelect = true;
    };
    if (!copy.empty()) {
        if (selectedLine) removeOne(selectedLine);
        if (selectedArea) removeOne(selectedArea);
    }
    groupArray() = std::move(copy);
    // Nothing loaded and nothing drawn is the state before the first shape, so there is nothing to
    // save.
    if (!hasLoadedShapes() && groupArray().empty()) saveButton()->setHidden(true);
}

void SADrawAreaGroupViewC::showEditDrawArea() {
    for (const auto& element : groupArray()) {
        auto area = perimeterArea(element);
        // A selected line is passed over, as lines have no outline to edit; the method then
        // changes nothing.
        if (!area || !area->isSelect) continue;
        if (auto view = areaView(area->tag)) {
            view->setUserInteractionEnabled(true);
            if (!view->coverageView()->pointsArray().empty()) {
                view->startEdit();
            } else {
                const CGSize size = view->frame().size;
                // An area without points gets one in the middle of its view, so that the user has
                // something to start from.
                view->coverageView()->addPointWithCGPoint(CGPointMake(size.width * 0.5, size.height * 0.5));
            }
            // The shapes' views are made with the canvas bounds and so lie over one another;
            // touches go to the front one first.
            backView()->bringSubviewToFront(view);
        }
        return;
    }
}

void SADrawAreaGroupViewC::makeAreaFinish() {
    // Finds the area through isSelect, so callers run this before they move the selection. A
    // selected line needs no finishing.
    for (const auto& element : groupArray()) {
        auto area = perimeterArea(element);
        if (!area || !area->isSelect) continue;
        auto view = areaView(area->tag);
        // The view refuses an outline of fewer than three points or one that crosses itself.
        if (view && view->pointState() != 3) view->createMaskArea();
    }
}

void SADrawAreaGroupViewC::openDrawArea() {
    const auto& list = groupArray();
    const size_t n = list.size();
    const auto& open = openButton();
    // With fewer than two shapes there is nothing to hide. A state left on would hide the
    // unselected shape as soon as a second one is added.
    if (n < 2) open->setSelected(false);
    for (const auto& element : list) {
        auto view = elementView(perimeterTagOf(element));
        if (!view) continue;
        // The selected shape stays visible whatever the button says. With three shapes, the second
        // selected and the button on, the first and third are hidden.
        if (perimeterIsSelected(element)) view->setHidden(false);
        else view->setHidden(open->isSelected() && n != 1);
    }
}

void SADrawAreaGroupViewC::showOpenButton() { openButton()->setHidden(groupArray().size() < 2); }

// ---- Direction buttons ----

bool SADrawAreaGroupViewC::isMarked(const UIButton& button) { return button.isSelected(); }

void SADrawAreaGroupViewC::markButton(const UIButton::Ptr& button, bool marked) {
    if (!button) return;
    const UIColor::Ptr color = marked ? perimeterAccent() : UIColor::whiteColor();
    button->setSelected(marked);
    button->setTitleColor(color, UIControlStateNormal);
    // The colour is set for both states, since the button's own state changes with the mark and
    // the title must match the border in either.
    button->setTitleColor(color, UIControlStateSelected);
    UIViewExtension::rounded(button, 6, 1.4, color);
}

void SADrawAreaGroupViewC::directionTapped(const UIButton::Ptr& button) {
    // A tap on the marked button changes nothing, so a direction can be swapped for another but
    // not taken back by tapping.
    if (!button || isMarked(*button)) return;
    for (int d = 0; d < 3; ++d) {
        auto other = directionButton(d);
        // Marks the tapped button and clears the other two, so exactly one is marked when the
        // model is written below.
        markButton(other, other == button);
    }
    orientationButtonClick(button);
}

void SADrawAreaGroupViewC::orientationButtonClick(const UIButton::Ptr& button) {
    // A null button counts as tag 0, which directionOfTag turns into -1, so nothing is written.
    // Tag 2002 gives direction 2.
    const NSInteger direction = PerimeterRules::directionOfTag(button ? button->tag() : 0);
    if (direction < 0) return;
    for (const auto& element : groupArray()) {
        auto line = perimeterLine(element);
        if (!line || !line->isSelect) continue;
        // Records that a direction was chosen. The mode cannot tell this by itself, because 0 is a
        // valid direction; checkedElements reads this flag.
        line->isSelectMode = true;
        line->nIvpCheckMode = direction;
        if (auto view = lineView(line->tag)) {
            view->addOrientationViewOrientation(direction);
            backView()->bringSubviewToFront(view);
        }
    }
}

void SADrawAreaGroupViewC::setButtonDefaultOrientation() {
    // Brings the colours and marks of the lines and the three buttons into step with the models.
    // It has to run again after a change of selection, as the buttons show the direction of the
    // selected line.
    bool lineSelected = false;
    for (const auto& element : groupArray()) {
        if (auto line = perimeterLine(element)) {
            if (auto view = lineView(line->tag)) {
                view->changeLineColor(line->isSelect);
                view->addOrientationViewOrientation(PerimeterRules::markOf(line->isSelectMode, line->nIvpCheckMode));
            }
            if (!line->isSelect) continue;
            lineSelected = true;
            // A chosen direction is shown on its button. Otherwise the marks are cleared, or they
            // would still show the direction of the line selected before.
            if (line->isSelectMode && PerimeterRules::isDirection(line->nIvpCheckMode)) {
                for (int d = 0; d < 3; ++d) markButton(directionButton(d), d == line->nIvpCheckMode);
            } else {
                clearButtonOrientation();
            }
        } else if (auto area = perimeterArea(element); area && area->isSelect) {
            // A selected area needs no direction, so it overrules a selected line earlier in the
            // list.
            lineSelected = false;
        }
    }
    // With an area selected, or nothing at all, the direction buttons are hidden.
    orientationButtonShow(!lineSelected);
}

void SADrawAreaGroupViewC::clearButtonOrientation() {
    for (int d = 0; d < 3; ++d) markButton(directionButton(d), false);
}

void SADrawAreaGroupViewC::orientationButtonShow(bool hidden) {
    for (int d = 0; d < 3; ++d) directionButton(d)->setHidden(hidden);
}

// ---- Checks ----

std::vector<PerimeterRules::Element> SADrawAreaGroupViewC::checkedElements() const {
    std::vector<PerimeterRules::Element> elements;
    for (const auto& element : const_cast<SADrawAreaGroupViewC*>(this)->groupArray()) {
        PerimeterRules::Element checked;
        if (auto line = perimeterLine(element)) {
            checked.line = true;
            checked.selected = line->isSelect;
            checked.directionChosen = line->isSelectMode;
        } else if (auto area = perimeterArea(element)) {
            checked.selected = area->isSelect;
            if (auto view = areaView(area->tag)) {
                // Counts the points the view holds now, so an outline still being edited is judged
                // by what is on the screen and not by its model.
                checked.points = int(view->coverageView()->pointsArray().size());
                checked.crossing = view->areaState() == 1;
            }
        } else {
            continue;
        }
        elements.push_back(checked);
    }
    return elements;
}

void SADrawAreaGroupViewC::presentAlert(const std::shared_ptr<UIAlertController>& alert) {
    _alert = alert;
    presentViewController(alert, true);
}

void SADrawAreaGroupViewC::presentCheckAlert(const std::string& title, const char* leaveKey) {
    // Without leaveKey the alert just sends the user back to the drawing. With it a second button
    // leaves the page through popBack, and nothing is saved.
    if (!leaveKey) {
        presentAlert(Alert::hb_alertControllerWithTitle(title, "", 1, NSLocalizedString("langue_To_Set", ""), "", perimeterAccent(), nullptr,
                                                        nullptr, nullptr));
        return;
    }
    // Weak here, unlike in askSave: when the page is already gone there is nothing left to pop.
    auto weak = NSWeak<SADrawAreaGroupViewC>(this);
    presentAlert(Alert::hb_alertControllerWithTitle(title, "", 0, NSLocalizedString("langue_To_Set", ""), perimeterText(leaveKey), perimeterAccent(),
                                                    HBCategory::themeTitleColor(), nullptr, [weak] {
                                                        if (auto self = weak.lock()) self->popBack();
                                                    }));
}

bool SADrawAreaGroupViewC::checkSelectOrientation() {
    // True means that each line has a direction. On false the alert has already been presented, so
    // a caller just stops; joining two checks with && therefore shows one alert at most.
    const auto offence = PerimeterRules::firstLineWithoutDirection(checkedElements());
    if (!offence) return true;
    presentCheckAlert(PerimeterRules::directionTitle(*offence, NSLocalizedString("device_line_notSet_direction", ""), NSLocalizedString("count", ""),
                                            NSLocalizedString("device_line_notSet", "")),
                      nullptr);
    return false;
}

bool SADrawAreaGroupViewC::checkAreaComplete() {
    // An area with two points fails and one with three passes; whether the outline crosses itself
    // is left to checkAreaCrossing.
    const auto offence = PerimeterRules::firstIncompleteArea(checkedElements());
    if (!offence) return true;
    presentCheckAlert(PerimeterRules::areaTitle(*offence, NSLocalizedString("langue_Current_Area_Not_Been_Set", ""), NSLocalizedString("device_rect_not_complete", "")),
                      nullptr);
    return false;
}

bool SADrawAreaGroupViewC::back_checkSelectOrientation() {
    // The same rule as checkSelectOrientation, used on the way out, so its alert also offers to
    // leave the page.
    const auto offence = PerimeterRules::firstLineWithoutDirection(checkedElements());
    if (!offence) return true;
    presentCheckAlert(PerimeterRules::directionTitle(*offence, NSLocalizedString("device_line_notSet_direction", ""), NSLocalizedString("count", ""),
                                            NSLocalizedString("device_line_notSet", "")),
                      "cancel");
    return false;
}

bool SADrawAreaGroupViewC::back_checkAreaComplete() {
    // backTapped runs this one first, so when an area and a line both fail, the area is the one
    // reported.
    const auto offence = PerimeterRules::firstIncompleteArea(checkedElements());
    if (!offence) return true;
    presentCheckAlert(PerimeterRules::areaTitle(*offence, NSLocalizedString("langue_Current_Area_Not_Been_Set", ""), NSLocalizedString("device_rect_not_complete", "")),
                      "device_goto_exit");
    return false;
}

bool SADrawAreaGroupViewC::checkAreaCrossing() {
    // confirmSave calls this after makeAreaFinish, so it judges the state the view has once the
    // outline was to be finished.
    const auto offence = PerimeterRules::firstCrossingArea(checkedElements());
    if (!offence) return true;
    presentCheckAlert(PerimeterRules::areaTitle(*offence, NSLocalizedString("device_area_cross_current", ""), NSLocalizedString("device_area_cross", "")), nullptr);
    return false;
}

// ---- Leaving ----

void SADrawAreaGroupViewC::backTapped() {
    // Nothing loaded and nothing drawn: there is nothing to check or to save.
    if (!hasLoadedShapes() && groupArray().empty()) {
        popBack();
        return;
    }
    // goBack looks for changes after both checks have passed; otherwise the alert on the screen
    // decides what happens next.
    if (back_checkAreaComplete() && back_checkSelectOrientation()) goBack();
}

bool SADrawAreaGroupViewC::linesChanged(std::vector<SADrawAreaModel::Ptr>& areas) {
    // Does two jobs in one pass: it compares the lines with their loaded copies and appends the
    // areas to the caller's vector in list order. The vector must come in empty, and comparing the
    // areas is left to the caller.
    std::vector<PerimeterRules::LineState> lines, loadedLines;
    for (const auto& element : groupArray()) {
        if (auto line = perimeterLine(element)) lines.push_back({line->firstPoint, line->otherPoint, line->nIvpCheckMode});
        if (auto area = perimeterArea(element)) areas.push_back(area);
    }
    for (const auto& line : _tempLineArray) loadedLines.push_back({line->firstPoint, line->otherPoint, line->nIvpCheckMode});
    return PerimeterRules::linesDiffer(lines, loadedLines);
}

bool SADrawAreaGroupViewC::hasChanges() {
    auto& list = groupArray();
    // A different total settles it at once. An equal total can still hide a swap: a line deleted
    // and an area added keeps the sum, and linesDiffer then finds the line counts unequal.
    if (list.size() != _tempLineArray.size() + _tempAreaArray.size()) return true;
    std::vector<SADrawAreaModel::Ptr> areas;
    if (linesChanged(areas) || areas.size() != _tempAreaArray.size()) return true;
    // Both sizes are equal from here on, so j is valid in both lists. Areas are paired by their
    // position among the areas.
    for (size_t j = 0; j < areas.size(); ++j)
        if (areaDiffers(*areas[j], *_tempAreaArray[j])) return true;
    return false;
}

bool SADrawAreaGroupViewC::areaDiffers(SADrawAreaModel& area, SADrawAreaModel& loaded) const {
    // An outline left crossing was not taken by its view: it differs from what the device holds.
    auto view = areaView(area.tag);
    if (view && view->areaState() == 1) return true;
    return PerimeterRules::pointsDiffer(perimeterDevicePoints(area), perimeterDevicePoints(loaded));
}

void SADrawAreaGroupViewC::goBack() {
    auto& list = groupArray();
    if (!hasLoadedShapes() && list.empty()) {
        popBack();
        return;
    }
    if (list.size() != _tempLineArray.size() + _tempAreaArray.size()) {
        // A changed number of shapes asks with the direction check first; the two calls below put
        // the area check first.
        askSave(true);
        return;
    }
    std::vector<SADrawAreaModel::Ptr> areas;
    // linesChanged fills areas, so it has to stand before the size comparison; || keeps that
    // order.
    if (linesChanged(areas) || areas.size() != _tempAreaArray.size()) {
        askSave(false);
        return;
    }
    for (size_t j = 0; j < areas.size(); ++j) {
        if (!checkAreaComplete() || !checkSelectOrientation()) return;
        // Finishes the outline still open for editing before its points are compared with the
        // loaded ones.
        makeAreaFinish();
        if (areaDiffers(*areas[j], *_tempAreaArray[j])) {
            askSave(false);
            return;
        }
    }
    // Reached when no difference was found, so the page closes without a question.
    popBack();
}

void SADrawAreaGroupViewC::askSave(bool directionFirst) {
    // The confirming button keeps the page until the alert is gone.
    auto self = this->self<SADrawAreaGroupViewC>();
    askToSave("msg_filter_cancel_btn", [self, directionFirst] { self->confirmSave(directionFirst); });
}

void SADrawAreaGroupViewC::confirmSave(bool directionFirst) {
    // The order just decides which alert appears when both checks would fail, because && stops at
    // the first failure.
    const bool checked = directionFirst ? checkSelectOrientation() && checkAreaComplete()
                                        : checkAreaComplete() && checkSelectOrientation();
    if (!checked) return;
    // The order is fixed: complete shapes, finished outlines, no crossing, then the request. A
    // failure at any step returns with the page still open and nothing sent.
    makeAreaFinish();
    if (!checkAreaCrossing()) return;
    setDevicePerimeterRequest();
}

void SADrawAreaGroupViewC::setDevicePerimeterRequest() {
    const auto& model = drawConfigViewModel();
    auto shared = model->getPerimeterDict();
    // Without a dictionary or settings there is nothing to send, and the page stays as it is.
    if (!shared || !setModel()) return;
    // A copy, so that the channelid added for the request does not end up in the shared
    // dictionary, which is passed on below.
    NSDictionary param = *shared;
    param["channelid"] = PlistValue(perimeterChannel(setModel()->fact("channelId")));
    // The channel goes out twice: as a number inside param, and unconverted beside the device's
    // serial value.
    const NSDictionary parame{{"deviceSn", setModel()->fact("deviceSn")},
                              {"channelId", setModel()->fact("channelId")},
                              {"param", PlistValue(std::move(param))}};
    sendSaveAndLeave(SADeviceSendCmdRequest::deviceSetPerimeterWithParame, parame, shared, "stRegion", _loadedRegion);
}

// ---- The strip ----

CGFloat SADrawAreaGroupViewC::stripWidth() const {
    return PerimeterRules::stripWidth(const_cast<SADrawAreaGroupViewC*>(this)->sectionArray(),
                             const_cast<SADrawAreaGroupViewC*>(this)->groupArray().size());
}

void SADrawAreaGroupViewC::registerCells(UICollectionView& strip) {
    SADrawPageViewC::registerCells(strip);
    strip.registerClass<SADrawAreaGroupCell>(SADrawAreaGroupCell::cellIdentifier());
}

NSInteger SADrawAreaGroupViewC::numberOfItemsInSection(UICollectionView&, NSInteger section) {
    const auto& sections = sectionArray();
    if (section < 0 || size_t(section) >= sections.size()) return 0;
    const std::string& identifier = sections[size_t(section)];
    if (identifier == kManage) return NSInteger(groupArray().size());
    // Item 0 adds an area and item 1 a line; cellForItemAtIndexPath and tapGroup rely on the same
    // two numbers.
    if (identifier == kGroup) return 2;
    return 1;
}

UICollectionViewCell::Ptr SADrawAreaGroupViewC::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                       const NSIndexPath& indexPath) {
    // The section's name doubles as the cell's reuse identifier, so a new section needs a class
    // registered under the same name.
    const std::string identifier = sectionArray().at(size_t(indexPath.section));
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(identifier, indexPath);
    const size_t item = size_t(indexPath.item());
    if (auto manage = std::dynamic_pointer_cast<SADrawAreaManageCell>(cell)) {
        // The number is the position in the list and not the tag: once shape 1 is removed, the old
        // shape 2 shows 1.
        manage->updateWithTitle(std::to_string(item + 1));
        const auto& list = groupArray();
        // Cells are reused, so the selected look is set both ways each time; otherwise a cell
        // could keep the blue of an earlier shape.
        manage->setIsSelected(item < list.size() && perimeterIsSelected(list[item]));
    } else if (auto group = std::dynamic_pointer_cast<SADrawAreaGroupCell>(cell)) {
        group->updateWithTitle(NSLocalizedString(item == 0 ? "device_plus_area" : "device_plus_line", ""));
    }
    return cell;
}

CGSize SADrawAreaGroupViewC::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& indexPath) {
    if (sectionArray().at(size_t(indexPath.section)) == kGroup) return SADrawAreaGroupCell::cellSize();
    return CGSizeMake(36, 36);
}

UIEdgeInsets SADrawAreaGroupViewC::insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger section) {
    const std::string& identifier = sectionArray().at(size_t(section));
    if (identifier == kGroup) return UIEdgeInsetsMake(0, 10, 0, 10);
    // The group section brings its own 10-pt margins, so the remove button needs a gap just when
    // that section is absent. Three shapes then take 3 * 36 + 2 * 10 + 10 + 36 = 174, the width
    // stripWidth gives.
    if (identifier == kLess && !sectionsContain(kGroup)) return UIEdgeInsetsMake(0, 10, 0, 0);
    return UIEdgeInsetsZero;
}

CGFloat SADrawAreaGroupViewC::minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&,
                                                                  NSInteger section) {
    // With cells 36 wide this spacing makes the 46 pt that stripWidth counts for each element.
    return sectionArray().at(size_t(section)) == kLess ? 0 : 10;
}

void SADrawAreaGroupViewC::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    const auto& sections = sectionArray();
    if (indexPath.section < 0 || size_t(indexPath.section) >= sections.size()) return;
    // Hold the page while a tap's alerts and views come and go.
    auto self = this->self<SADrawAreaGroupViewC>();
    // A copy, because tapGroup and tapLess replace the section list while the tap is being
    // handled.
    const std::string identifier = sections[size_t(indexPath.section)];
    if (identifier == kManage) tapManage(indexPath.item());
    else if (identifier == kGroup) tapGroup(indexPath.item());
    else if (identifier == kLess) tapLess();
}

void SADrawAreaGroupViewC::tapManage(NSInteger item) {
    const auto& list = groupArray();
    if (item < 0 || size_t(item) >= list.size()) return;
    const std::shared_ptr<NSObject> element = list[size_t(item)];
    // The shapes must be complete before the selection may move. When a check fails, its alert is
    // shown and the selection stays where it was.
    if (checkAreaComplete() && checkSelectOrientation()) {
        if (!perimeterIsSelected(element)) {
            // makeAreaFinish looks for the selected area, so it runs before setDefaultGroupSelect
            // and the lines below change the selection.
            makeAreaFinish();
            drawConfigViewModel()->setDefaultGroupSelect();
            if (auto line = perimeterLine(element)) line->isSelect = true;
            if (auto area = perimeterArea(element)) area->isSelect = true;
            mainCollectionView()->reloadData();
            setButtonDefaultOrientation();
        }
        // Tested again because the block above may just have selected the element; a tap on the
        // shape already selected also comes to the front.
        if (perimeterIsSelected(element))
            if (auto view = elementView(perimeterTagOf(element))) backView()->bringSubviewToFront(view);
        // Applies the hiding anew: with the button on, the shape just left disappears and the new
        // one becomes visible.
        openDrawArea();
    }
    // Stands outside the checks, so it runs after a refused change too. It then works on the area
    // that is still selected, which need not be the one tapped.
    if (perimeterArea(element)) showEditDrawArea();
}

void SADrawAreaGroupViewC::tapGroup(NSInteger item) {
    const bool addArea = item == 0;
    if (addArea) {
        _drawType = 0;
        clearButtonOrientation();
    } else {
        _drawType = 1;
    }
    const auto& model = drawConfigViewModel();
    const size_t n = groupArray().size();
    // The first shape has no others to check or finish. Its count is passed as 1 with fromEmpty
    // set, which keeps the add items even at a maximum of 1.
    if (n == 0) {
        if (addArea) model->addDefaultGroupArea();
        else model->addDefaultGroupLine();
        addNewDrawAreaUI();
        // This path returns before setButtonDefaultOrientation, so the buttons are set here:
        // hidden for an area, shown for a line.
        orientationButtonShow(addArea);
        sectionArray() = PerimeterRules::sectionsAfterAdd(1, model->drawGroupMaxCount, true);
        countCollectionViewFrame();
        return;
    }
    const bool checked = addArea ? checkAreaComplete() && checkSelectOrientation()
                                 : checkSelectOrientation() && checkAreaComplete();
    if (checked) {
        const NSInteger max = model->drawGroupMaxCount;
        if (NSInteger(n) < max) {
            // n is the count before adding. With n = 3 and a maximum of 4, the fourth shape is
            // added and the strip becomes [Manage, Less].
            sectionArray() = PerimeterRules::sectionsAfterAdd(n + 1, max, false);
            // As in tapManage, the open outline is finished while its area is still selected, and
            // then the new model takes over the selection.
            makeAreaFinish();
            model->setDefaultGroupSelect();
            if (addArea) model->addDefaultGroupArea();
            else model->addDefaultGroupLine();
            addNewDrawAreaUI();
            if (addArea) showEditDrawArea();
            else clearButtonOrientation();
            countCollectionViewFrame();
        } else {
            // Reached when the add items are still on the strip at the maximum, as after the first
            // shape with a maximum of 1.
            Utils::instance()->showHUD(nullptr, PerimeterRules::maximumToast(NSLocalizedString("device_DrawRect_count", ""), max, NSLocalizedString("count", "")));
        }
        openDrawArea();
        showOpenButton();
    }
    // Needed after a failed check as well: clearButtonOrientation above has wiped the marks, and a
    // line that is still selected gets them back here.
    setButtonDefaultOrientation();
}

void SADrawAreaGroupViewC::tapLess() {
    // Both this and the sections depend on the count before the removal, so they come ahead of
    // removeDrawAreaUI, which shortens the list.
    const bool others = groupArray().size() > 1;
    sectionArray() = PerimeterRules::sectionsAfterRemove(groupArray().size());
    removeDrawAreaUI();
    // removeDrawAreaUI has selected the first shape left; if that is an area, its editing starts
    // here.
    if (others) showEditDrawArea();
    else clearButtonOrientation();
    countCollectionViewFrame();
    setButtonDefaultOrientation();
    // The shape selected by the removal may have been hidden until now; this shows it again, and
    // resets the button when one shape or none is left.
    openDrawArea();
    showOpenButton();
}

// ---- What the drawing views report ----

void SADrawAreaGroupViewC::spreadView(PointsSpreadView& view, const NSArray& SelectRectPointsArray, NSInteger) {
    // The report is matched to its model by the tag; points from a view without a model in the
    // list are dropped.
    for (const auto& element : groupArray()) {
        auto area = perimeterArea(element);
        if (!area || area->tag != view.tag()) continue;
        // Points equal to those shown keep the loaded device values (no loss on a round trip).
        area->setPointsFromCanvasPoints(SelectRectPointsArray);
        return;
    }
}

void SADrawAreaGroupViewC::alarmLineMovePanGes(const std::shared_ptr<AlarmLineView>& lineView, CGPoint firstPoint,
                                               CGPoint, CGPoint otherPoint) {
    if (!lineView) return;
    for (const auto& element : groupArray()) {
        auto line = perimeterLine(element);
        if (!line || line->tag != lineView->tag()) continue;
        // Just the two ends are stored. The point between them is ignored, because addDrawAreaUI
        // works the middle out from the ends.
        line->firstPoint = firstPoint;
        line->otherPoint = otherPoint;
        return;
    }
}
