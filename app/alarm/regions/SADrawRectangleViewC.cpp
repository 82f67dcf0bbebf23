#include "alarm/regions/SADrawRectangleViewC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "alarm/regions/SADrawAreaCells.h"
#include "alarm/regions/SADrawBackView.h"
#include "alarm/regions/SADrawConfigViewModel.h"
#include "common/categories/UIButton+HBExtension.h"
#include "common/tools/Utils.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"

namespace {

std::string rectangleText(const char* key) { return NSLocalizedString(key, ""); }

}  // namespace

std::vector<std::shared_ptr<SADrawAreaModel>>& SADrawRectangleViewC::areaArray() { return drawConfigViewModel()->areaArray(); }

size_t SADrawRectangleViewC::areaCount() const {
    return const_cast<SADrawRectangleViewC*>(this)->areaArray().size();
}

NSInteger SADrawRectangleViewC::maxCount() const {
    return const_cast<SADrawRectangleViewC*>(this)->drawConfigViewModel()->drawAreaMaxCount;
}

bool SADrawRectangleViewC::hasShapes() const { return areaCount() > 0; }

AreaAlarmView::Ptr SADrawRectangleViewC::areaView(NSInteger tag) const {
    const auto& canvas = backView();
    return canvas ? std::dynamic_pointer_cast<AreaAlarmView>(canvas->viewWithTag(tag)) : nullptr;
}

// ---- Layout ----

UIView::Ptr SADrawRectangleViewC::makeBackView() { return SADrawBackView::view(); }

void SADrawRectangleViewC::addViewsAboveCanvas() {
    const std::weak_ptr<SADrawRectangleViewC> weak = weakAs<SADrawRectangleViewC>();
    _addButton = UIButtonHBExtension::hb_buttonSystemButtonImageNamed("draw_add", [weak](const HBButton::Ptr&) {
        if (auto page = weak.lock()) page->addButtonMethod();
    });
    CGRect frame = _addButton->frame();
    frame.origin = CGPointMake(screenLong() - 20 - frame.size.width, screenShort() - 20 - frame.size.height);
    _addButton->setFrame(frame);
    _addButton->setHidden(true);
    view()->addSubview(_addButton);

    _openButton = UIButtonHBExtension::hb_buttonSystemButtonImageNamed("draw_open", [weak](const HBButton::Ptr& button) {
        auto page = weak.lock();
        if (!page) return;
        button->setSelected(!button->isSelected());
        page->openDrawArea();
    });
    _openButton->setImage(UIImage::imageNamed("draw_close"), UIControlStateSelected);
    frame = _openButton->frame();
    frame.origin = CGPointMake(screenLong() - 14 - frame.size.width, (screenShort() - frame.size.height) / 2);
    _openButton->setFrame(frame);
    _openButton->setHidden(true);
    view()->addSubview(_openButton);
}

// ---- Areas ----

void SADrawRectangleViewC::fetchDrawAreaInfo() {
    auto model = drawConfigViewModel();
    model->mdetectDict = setModel()->mdetectDict;
    model->canvasWidth = backView()->frame().size.width;
    model->canvasHeight = backView()->frame().size.height;
    const auto found = model->mdetectDict->find("rects");
    _loadedRects = found == model->mdetectDict->end() ? PlistValue() : found->second;
    const std::weak_ptr<SADrawRectangleViewC> weak = weakAs<SADrawRectangleViewC>();
    model->fetchDrawAreaInfoBlock([weak](bool done) {
        auto page = weak.lock();
        if (!page || !done) return;
        const size_t n = page->areaCount();
        if (n > 0) {
            page->addDrawAreaUI();
            page->sectionArray() = NSInteger(n) == page->maxCount() ? std::vector<std::string>{kManage, kLess}
                                                                    : std::vector<std::string>{kManage, kAdd, kLess};
            page->_addButton->setHidden(true);
            page->mainCollectionView()->setHidden(false);
            page->countCollectionViewFrame();
        } else {
            page->_addButton->setHidden(false);
        }
        page->deviceNameLabel()->setText(page->setModel()->fact("deviceName").stringValue());
        page->_tempAreaArray = page->areaArray();
        page->showOpenButton();
        page->saveButton()->setHidden(page->_tempAreaArray.empty());
    });
}

void SADrawRectangleViewC::addDrawAreaUI() {
    const CGSize canvas = backView()->frame().size;
    for (const auto& area : areaArray()) {
        auto view = AreaAlarmView::viewWithFrame(CGRectMake(0, 0, canvas.width, canvas.height), area->rects);
        view->setTag(area->tag);
        view->changeAlarmArea(area->isSelect);
        view->setBackgroundColor(UIColor::clearColor());
        backView()->addSubview(view);
        backView()->bringSubviewToFront(view);
        if (area->isSelect) view->changeAlarmArea(true);
    }
    // Every view covers the whole canvas: the one in editing goes on top, or the later ones take its touches.
    for (const auto& area : areaArray())
        if (area->isSelect)
            if (auto view = areaView(area->tag)) backView()->bringSubviewToFront(view);
}

void SADrawRectangleViewC::addNewDrawAreaUI() {
    if (areaArray().empty()) return;
    const auto& area = areaArray().back();
    const CGSize canvas = backView()->frame().size;
    auto view = AreaAlarmView::viewWithFrame(
        CGRectMake(0, 0, canvas.width, canvas.height),
        CGRectMake(canvas.width * 0.25, canvas.height * 0.25, canvas.width * 0.5, canvas.height * 0.5));
    view->setTag(area->tag);
    view->changeAlarmArea(true);
    view->setBackgroundColor(UIColor::clearColor());
    backView()->addSubview(view);
    if (_tempAreaArray.empty()) saveButton()->setHidden(false);
}

void SADrawRectangleViewC::removeDrawAreaUI() {
    auto list = areaArray();
    const auto selected = std::find_if(list.begin(), list.end(), [](const auto& area) { return area->isSelect; });
    if (selected != list.end()) {
        if (auto view = areaView((*selected)->tag)) view->removeFromSuperview();
        list.erase(selected);
        if (!list.empty()) {
            list.front()->isSelect = true;
            if (auto view = areaView(list.front()->tag)) view->changeAlarmArea(true);
        }
    }
    areaArray() = list;
    if (_tempAreaArray.empty() && areaArray().empty()) saveButton()->setHidden(true);
}

void SADrawRectangleViewC::makeAreaFinish() {
    for (const auto& area : areaArray())
        if (area->isSelect)
            if (auto view = areaView(area->tag)) view->changeAlarmArea(false);
}

void SADrawRectangleViewC::openDrawArea() {
    const size_t n = areaCount();
    if (n < 2) _openButton->setSelected(false);
    for (const auto& area : areaArray()) {
        auto view = areaView(area->tag);
        if (!view) continue;
        view->setHidden(!area->isSelect && _openButton->isSelected() && n != 1);
    }
}

void SADrawRectangleViewC::showOpenButton() { _openButton->setHidden(areaCount() < 2); }

void SADrawRectangleViewC::addButtonMethod() {
    if (areaArray().empty()) {
        drawConfigViewModel()->addDefaultArea();
        addNewDrawAreaUI();
    }
    _addButton->setHidden(true);
    mainCollectionView()->setHidden(false);
    sectionArray() = {kManage, kAdd, kLess};
    countCollectionViewFrame();
}

// ---- The strip ----

CGFloat SADrawRectangleViewC::stripWidth() const {
    const CGFloat items = 46 * CGFloat(std::max<size_t>(areaCount(), 1));
    return items + (sectionsContain(kAdd) ? 82 : 36);
}

NSInteger SADrawRectangleViewC::numberOfItemsInSection(UICollectionView&, NSInteger section) {
    if (section < 0 || size_t(section) >= sectionArray().size()) return 0;
    return sectionArray()[size_t(section)] == kManage ? NSInteger(areaCount()) : 1;
}

UICollectionViewCell::Ptr SADrawRectangleViewC::cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                       const NSIndexPath& indexPath) {
    const std::string& identifier = sectionArray()[size_t(indexPath.section)];
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(identifier, indexPath);
    if (identifier != kManage) return cell;
    auto manage = std::dynamic_pointer_cast<SADrawAreaManageCell>(cell);
    const size_t item = size_t(indexPath.item());
    if (manage && item < areaCount()) {
        manage->updateWithTitle(std::to_string(item + 1));
        manage->setIsSelected(areaArray()[item]->isSelect);
    }
    return cell;
}

CGSize SADrawRectangleViewC::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath&) {
    return CGSizeMake(36, 36);
}

UIEdgeInsets SADrawRectangleViewC::insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger section) {
    const std::string& identifier = sectionArray()[size_t(section)];
    if (identifier == kAdd) return UIEdgeInsetsMake(0, 10, 0, 10);
    if (identifier == kLess && !sectionsContain(kAdd)) return UIEdgeInsetsMake(0, 10, 0, 0);
    return UIEdgeInsetsZero;
}

CGFloat SADrawRectangleViewC::minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&,
                                                                  NSInteger section) {
    return sectionArray()[size_t(section)] == kManage ? 10 : 0;
}

void SADrawRectangleViewC::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) {
    if (indexPath.section < 0 || size_t(indexPath.section) >= sectionArray().size()) return;
    const std::string identifier = sectionArray()[size_t(indexPath.section)];
    if (identifier == kManage) tapManage(indexPath.item());
    else if (identifier == kAdd) tapAdd();
    else if (identifier == kLess) tapLess();
    openDrawArea();
    showOpenButton();
}

void SADrawRectangleViewC::tapManage(NSInteger item) {
    if (item < 0 || size_t(item) >= areaCount()) return;
    const auto area = areaArray()[size_t(item)];
    if (!area->isSelect) {
        makeAreaFinish();
        drawConfigViewModel()->setDefaultAreaSelect();
        area->isSelect = true;
        mainCollectionView()->reloadData();
    }
    if (auto view = areaView(area->tag)) {
        view->changeAlarmArea(true);
        backView()->bringSubviewToFront(view);
    }
}

void SADrawRectangleViewC::tapAdd() {
    const NSInteger n = NSInteger(areaCount()), max = maxCount();
    if (n >= max) {
        Utils::instance()->showHUD(UIApplication::sharedApplication()->keyWindow(),
                                   rectangleText("device_DrawRect_count") + rectangleText("count") + std::to_string(max) + "!");
        return;
    }
    sectionArray() = max == n + 1 ? std::vector<std::string>{kManage, kLess} : std::vector<std::string>{kManage, kAdd, kLess};
    makeAreaFinish();
    drawConfigViewModel()->setDefaultAreaSelect();
    drawConfigViewModel()->addDefaultArea();
    addNewDrawAreaUI();
    countCollectionViewFrame();
}

void SADrawRectangleViewC::tapLess() {
    if (areaCount() > 1) {
        makeAreaFinish();
        _addButton->setHidden(true);
        sectionArray() = {kManage, kAdd, kLess};
        removeDrawAreaUI();
        countCollectionViewFrame();
        return;
    }
    sectionArray().clear();
    removeDrawAreaUI();
    countCollectionViewFrame();
    _addButton->setHidden(false);
    mainCollectionView()->setHidden(true);
}

// ---- Leaving ----

bool SADrawRectangleViewC::hasChanges() {
    const auto& areas = areaArray();
    if (areas.size() != _tempAreaArray.size()) return true;
    for (size_t i = 0; i < areas.size(); ++i) {
        auto view = areaView(areas[i]->tag);
        if (!view) return true;
        if (!CGRectEqualToRect(_tempAreaArray[i]->rects, view->zoomView()->frame())) return true;
    }
    return false;
}

void SADrawRectangleViewC::setOriginalArea() {
    PlistValue rects = PlistValue::array();
    for (const auto& area : areaArray()) {
        auto view = areaView(area->tag);
        if (!view) continue;
        // Where the user left it; an untouched one keeps its loaded device values.
        area->rects = view->zoomView()->frame();
        const CGRect device = area->deviceRects();
        rects.append(PlistValue(NSDictionary{{"x", PlistValue(static_cast<long long>(device.origin.x))},
                                             {"y", PlistValue(static_cast<long long>(device.origin.y))},
                                             {"w", PlistValue(static_cast<long long>(device.size.width))},
                                             {"h", PlistValue(static_cast<long long>(device.size.height))}}));
    }
    (*drawConfigViewModel()->mdetectDict)["rects"] = rects;
    setDeviceMdetectRequest();
}

void SADrawRectangleViewC::setDeviceMdetectRequest() {
    const NSDictionary param{{"channelid", PlistValue(remoteChannel())},
                             {"md", PlistValue(*setModel()->mdetectDict)}};
    const NSDictionary parame{{"deviceSn", setModel()->fact("deviceSn")},
                              {"channelId", setModel()->fact("channelId")},
                              {"param", PlistValue(param)}};
    sendSaveAndLeave(SADeviceSendCmdRequest::deviceSetDeployWithParame, parame, setModel()->mdetectDict, "rects", _loadedRects);
}
