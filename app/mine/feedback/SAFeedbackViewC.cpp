/*
 * Builds a form of four sections in one collection view, where a section is known by the reuse
 * identifier of its cell class. The data and layout callbacks turn a section index into that
 * string through sectionAt and branch on it, so the order in _sectionArray decides what appears
 * where. Input goes from the cells and taps into the view model, and a tap on the submit row has
 * the model send it. The selected type is held twice, as _curIndexPath for drawing and as the
 * model's type number for sending; didSelectItemAtIndexPath changes both together.
 */
#include "mine/feedback/SAFeedbackViewC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIScreen.h"
#include "common/categories/UIColor+HBCategory.h"
#include "mine/feedback/SAFeedbackHeaderView.h"
#include "mine/feedback/SAFeedbackIdeaCell.h"
#include "mine/feedback/SAFeedbackLayout.h"
#include "mine/feedback/SAFeedbackListViewController.h"
#include "mine/feedback/SAFeedbackSelectPicCell.h"
#include "mine/feedback/SAFeedbackSubmitCell.h"
#include "mine/feedback/SAFeedbackTypeCell.h"

using SAFeedbackLayout::scaledHeight;

namespace {

// These strings serve as section kinds and as reuse identifiers for dequeuing, so the four classes
// must return different, non-empty ones; an empty string stands for no section.
const std::string kFeedbackTypeSection = SAFeedbackTypeCell::cellIdentifier();
const std::string kFeedbackIdeaSection = SAFeedbackIdeaCell::cellIdentifier();
const std::string kFeedbackPicturesSection = SAFeedbackSelectPicCell::cellIdentifier();
const std::string kFeedbackSubmitSection = SAFeedbackSubmitCell::cellIdentifier();

}  // namespace

// Created on first use, so the cells, the headers and the submission share one model whichever
// asks first.
const SAFeedbackViewModel::Ptr& SAFeedbackViewC::feedbackViewModel() {
    if (!_feedbackViewModel) _feedbackViewModel = SAFeedbackViewModel::make();
    return _feedbackViewModel;
}

// Built once. The cell and header classes are registered before the data source is set, because
// UIKit cannot dequeue a cell or header for an identifier that was never registered.
const UICollectionView::Ptr& SAFeedbackViewC::mainCollectionView() {
    if (_mainCollectionView) return _mainCollectionView;
    auto layout = NSNew<UICollectionViewFlowLayout>();
    layout->setScrollDirection(UICollectionViewScrollDirectionVertical);
    _mainCollectionView = UICollectionView::collectionViewWithFrame(CGRectZero, layout);
    _mainCollectionView->setShowsVerticalScrollIndicator(false);
    _mainCollectionView->setShowsHorizontalScrollIndicator(false);
    _mainCollectionView->setBackgroundColor(UIColor::clearColor());
    SAFeedbackTypeCell::registerCellInCollectionView(_mainCollectionView);
    SAFeedbackIdeaCell::registerCellInCollectionView(_mainCollectionView);
    SAFeedbackSelectPicCell::registerCellInCollectionView(_mainCollectionView);
    SAFeedbackSubmitCell::registerCellInCollectionView(_mainCollectionView);
    for (const char* identifier : {kHeaderTypeID, kHeaderIdeaID, kHeaderSelectPicID})
        _mainCollectionView->registerClassForSupplementaryView<SAFeedbackHeaderView>(UICollectionElementKindSectionHeader, identifier);
    // The page owns the collection view, so the view gets only weak references back; strong ones
    // would keep both alive for good.
    auto me = self<SAFeedbackViewC>();
    _mainCollectionView->setDataSource(std::weak_ptr<UICollectionViewDataSource>(me));
    _mainCollectionView->setDelegate(std::weak_ptr<UICollectionViewDelegateFlowLayout>(me));
    return _mainCollectionView;
}

void SAFeedbackViewC::viewDidLoad() {
    BasicViewController::viewDidLoad();
    _navController = navigationController();
    setTitleString(NSLocalizedString("Feedback_Feedback", ""));
    // Held weakly by the tap block below, so that the block does not keep the form alive; a tap
    // without a page or a navigation controller does nothing.
    auto weak = NSWeak<SAFeedbackViewC>(this);
    addNavConfigBlock(
        [](const UIButton::Ptr&, const UILabel::Ptr& title, const UIButton::Ptr& right, const UIView::Ptr&, const UIView::Ptr&) {
            title->setText(NSLocalizedString("Feedback_Feedback", ""));
            right->setTitle(NSLocalizedString("Feedback_My_Feedbackk", ""), UIControlStateNormal);
            right->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
            // On a screen 390 points wide the button starts at 280 and ends at 380, which leaves a
            // margin of 10.
            right->setFrame(CGRectMake(UIScreen::mainScreen()->bounds().size.width - 110, lvStatusBarHeight(), 100, 44));
            right->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentRight);
            right->setAccessibilityIdentifier("feedbackMine");
        },
        [weak](const UIButton::Ptr&) {
            auto page = weak.lock();
            auto navigation = page ? page->navigationController() : nullptr;
            if (navigation) navigation->pushViewController(NSNew<SAFeedbackListViewController>(), true);
        });
    // Filled before the collection view joins the page, since the section count and the lookups by
    // index read this array.
    _sectionArray = {kFeedbackTypeSection, kFeedbackIdeaSection, kFeedbackPicturesSection, kFeedbackSubmitSection};
    // Row 0 matches the model's initial type 1, so the first row is marked without a tap and is
    // the type sent by default.
    _curIndexPath = NSIndexPath::indexPathForItem(0, 0);
    view()->setBackgroundColor(HBCategory::listBackgroundColor());
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // The list starts below the status bar and a bar of 44: with a status bar of 47 on a screen
    // 844 high, top is 91 and the height 753. The lower bound of 0 rules out a negative height.
    const CGFloat top = lvStatusBarHeight() + 44;
    auto& collection = mainCollectionView();
    collection->setFrame(CGRectMake(0, top, screen.width, std::max<CGFloat>(0, screen.height - top)));
    collection->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(collection);
}

void SAFeedbackViewC::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    // Set again on each appearance, because willShowViewController gives the delegate up when
    // another page is shown.
    if (auto navigation = navigationController())
        navigation->setDelegate(std::weak_ptr<UINavigationControllerDelegate>(self<SAFeedbackViewC>()));
}

void SAFeedbackViewC::viewWillDisappear(bool animated) {
    BasicViewController::viewWillDisappear(animated);
    if (_mainCollectionView) _mainCollectionView->setUserInteractionEnabled(true);
}

// Hides the system bar for this page and brings it back for the page that takes its place, which
// is why the form has to be the delegate while it is on screen.
void SAFeedbackViewC::willShowViewController(UINavigationController& navigationController,
                                             const UIViewController::Ptr& viewController, bool animated) {
    if (viewController.get() == this) return navigationController.setNavigationBarHidden(true, animated);
    navigationController.setNavigationBarHidden(false, animated);
    // Only the form's own registration is removed; a delegate set by someone else in the meantime
    // stays.
    if (navigationController.delegate().lock().get() == static_cast<UINavigationControllerDelegate*>(this))
        navigationController.setDelegate({});
}

void SAFeedbackViewC::submitFeedback() {
    view()->endEditing(true);
    auto& collection = mainCollectionView();
    collection->setUserInteractionEnabled(false);
    auto weak = NSWeak<SAFeedbackViewC>(this);
    // If the form is closed while the request runs, the result is dropped here; the request itself
    // does not depend on the page.
    feedbackViewModel()->submitBlock([weak](bool success) {
        auto page = weak.lock();
        if (!page) return;
        if (page->_mainCollectionView) page->_mainCollectionView->setUserInteractionEnabled(true);
        // A refused reply needs no text here, because the view model puts up the service's message
        // before it calls this block.
        if (success) page->showSuccessAlert();
    });
    collection->setUserInteractionEnabled(true);
}

void SAFeedbackViewC::showSuccessAlert() {
    auto alert = UIAlertController::alertControllerWithTitle(NSLocalizedString("Feedback_Thank_You_For_Your_Feedback", ""), "",
                                                             UIAlertControllerStyleAlert);
    auto weak = NSWeak<SAFeedbackViewC>(this);
    auto done = UIAlertAction::actionWithTitle(NSLocalizedString("msg_filter_submit_btn", ""), UIAlertActionStyleDefault,
                                               [weak](UIAlertAction&) {
                                                   auto page = weak.lock();
                                                   auto navigation = page ? page->navigationController() : nullptr;
                                                   if (navigation) navigation->popViewControllerAnimated(true);
                                               });
    // UIAlertAction has no public property for its title colour, so it is set by key; a misspelt
    // key would only show up at run time.
    done->setValueForKey(HBCategory::colorWithRed(70, 178, 255, 1), "titleTextColor");
    alert->addAction(done);
    presentViewController(alert, true);
}

// Negative and too large indexes give an empty string, which leads to no items and no header.
std::string SAFeedbackViewC::sectionAt(NSInteger section) const {
    return section >= 0 && size_t(section) < _sectionArray.size() ? _sectionArray[size_t(section)] : std::string();
}

NSInteger SAFeedbackViewC::numberOfItemsInSection(UICollectionView&, NSInteger section) {
    const std::string kind = sectionAt(section);
    if (kind == kFeedbackTypeSection) return NSInteger(feedbackViewModel()->typeArray().size());
    return kind.empty() ? 0 : 1;
}

UICollectionViewCell::Ptr SAFeedbackViewC::cellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {
    const std::string kind = sectionAt(indexPath.section);
    // A cell has to be returned even for an unknown section, so that case borrows the submit
    // cell's identifier, which is registered.
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kind.empty() ? kFeedbackSubmitSection : kind, indexPath);
    const auto& model = feedbackViewModel();
    if (auto type = std::dynamic_pointer_cast<SAFeedbackTypeCell>(cell)) {
        const auto names = model->typeArray();
        const NSInteger row = indexPath.item();
        if (row >= 0 && size_t(row) < names.size()) type->updateWithTitle(names[size_t(row)]);
        // Set on every pass, not just for the selected row, because a reused cell can still carry
        // the mark of the row it showed before.
        type->setIsSelected(indexPath == _curIndexPath);
        type->setAccessibilityIdentifier("feedbackType" + std::to_string(row));
    } else if (auto idea = std::dynamic_pointer_cast<SAFeedbackIdeaCell>(cell)) {
        idea->updateWithModel(model);
        // The change block refers to the model weakly, so a cell does not keep it alive. Each
        // reported text replaces the model's opinion, which submitBlock later checks and sends.
        std::weak_ptr<SAFeedbackViewModel> weakModel = model;
        idea->setIdeaChange([weakModel](const std::string& text) {
            if (auto kept = weakModel.lock()) kept->setOpinion(text);
        });
    } else if (auto pictures = std::dynamic_pointer_cast<SAFeedbackSelectPicCell>(cell)) {
        pictures->setSelectPicVC(self<SAFeedbackViewC>());
        pictures->setSuperCollectionView(mainCollectionView());
        pictures->updateWithModel(model);
    } else if (auto submit = std::dynamic_pointer_cast<SAFeedbackSubmitCell>(cell)) {
        submit->updateWithModel(nullptr);
    }
    return cell;
}

UICollectionReusableView::Ptr SAFeedbackViewC::viewForSupplementaryElementOfKind(UICollectionView& collectionView,
                                                                                 const std::string& kind,
                                                                                 const NSIndexPath& indexPath) {
    if (kind != UICollectionElementKindSectionHeader) return nullptr;
    const std::string section = sectionAt(indexPath.section);
    // The submit section and unknown sections have no identifier and get no header, in line with
    // the zero size from referenceSizeForHeaderInSection.
    const char* identifier = section == kFeedbackTypeSection ? kHeaderTypeID : section == kFeedbackIdeaSection ? kHeaderIdeaID
                                                             : section == kFeedbackPicturesSection ? kHeaderSelectPicID : nullptr;
    if (!identifier) return nullptr;
    auto header = std::dynamic_pointer_cast<SAFeedbackHeaderView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, identifier, indexPath));
    if (!header) return header;
    const char* title = section == kFeedbackTypeSection ? "Feedback_Please_Select_Suggestion"
                        : section == kFeedbackIdeaSection ? "Feedback_Please_Describe_Your_Suggestion"
                                           : "Feedback_Please_Upload_Screenshots_Photos";
    header->largeTitleLabel()->setText(NSLocalizedString(title, ""));
    const bool counted = section == kFeedbackPicturesSection;
    header->countLabel()->setHidden(!counted);
    if (counted) {
        const auto& model = feedbackViewModel();
        // With two entries in uploadArray and the default picMax of 3 the label reads 2/3. The
        // text is written only when the header is built, so a later change needs a reload to show.
        header->countLabel()->setText(std::to_string(model->uploadArray().size()) + "/" + std::to_string(model->picMax()));
    }
    return header;
}

CGSize SAFeedbackViewC::sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& indexPath) {
    const std::string kind = sectionAt(indexPath.section);
    if (kind == kFeedbackTypeSection) return SAFeedbackTypeCell::cellSize();
    if (kind == kFeedbackIdeaSection) return SAFeedbackIdeaCell::cellSize();
    if (kind == kFeedbackPicturesSection) return SAFeedbackSelectPicCell::cellSize();
    // Reached by the submit section and by an unknown one, the same fallback as in
    // cellForItemAtIndexPath.
    return SAFeedbackSubmitCell::cellSize();
}

UIEdgeInsets SAFeedbackViewC::insetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, NSInteger section) {
    // The submit row alone is set apart, with the same scaled gap above and below; the other
    // sections follow each other without one.
    if (sectionAt(section) == kFeedbackSubmitSection) return UIEdgeInsetsMake(scaledHeight(24), 0, scaledHeight(24), 0);
    return UIEdgeInsetsZero;
}

CGSize SAFeedbackViewC::referenceSizeForHeaderInSection(UICollectionView& collectionView, UICollectionViewLayout&, NSInteger section) {
    const std::string kind = sectionAt(section);
    // A zero size makes the flow layout leave the header out. For the other sections the height is
    // what counts, as a vertically scrolling layout stretches headers to the full width.
    if (kind == kFeedbackSubmitSection || kind.empty()) return CGSizeZero;
    return CGSizeMake(collectionView.bounds().size.width, scaledHeight(44));
}

void SAFeedbackViewC::didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {
    const std::string kind = sectionAt(indexPath.section);
    if (kind == kFeedbackSubmitSection) return submitFeedback();
    if (kind != kFeedbackTypeSection) return;
    if (!(indexPath == _curIndexPath)) {
        // The old cell is looked up while _curIndexPath still points at it, so the assignment has
        // to stay at the end. A row scrolled out of sight has no cell and is skipped here;
        // cellForItemAtIndexPath marks it from _curIndexPath when it is next built.
        if (auto old = std::dynamic_pointer_cast<SAFeedbackTypeCell>(collectionView.cellForItemAtIndexPath(_curIndexPath)))
            old->setIsSelected(false);
        if (auto tapped = std::dynamic_pointer_cast<SAFeedbackTypeCell>(collectionView.cellForItemAtIndexPath(indexPath)))
            tapped->setIsSelected(true);
    }
    // Types count from 1: row 2 is stored as 3, which typeWord turns into EXCEPTION.
    feedbackViewModel()->setType(indexPath.item() + 1);
    _curIndexPath = indexPath;
}
