/*
 * Supplies the views for LAN search pages: a device row, a section header with a count and a
 * select-all box, and a state view that switches between searching and nothing found. None of them
 * adds or activates a device; a tap goes to a handler set from outside. The state view owns both
 * of its forms and passes the search-again tap on to its own handler. SALanAddPageViews::build
 * puts title, state view and table into a page, with title and table hidden until the page shows
 * them.
 */
#include "adddevice/SALanAddViews.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIViewController.h"
#include "common/categories/NSString+Size.h"
#include "common/categories/UIButton+EnlargeTouchArea.h"
#include "common/tools/QZCCreatImage.h"

namespace {

// Only the colour channels use the 0 to 255 scale; alpha stays between 0 and 1, as in the 0.79 of
// the row's address text.
UIColor::Ptr lanAddRgb(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha = 1) {
    return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

UILabel::Ptr lanAddLabel(const std::string& text, const UIFont::Ptr& font, const UIColor::Ptr& color,
                         NSTextAlignment alignment = NSTextAlignmentLeft) {
    auto made = UILabel::labelWithFrame(CGRectZero);
    made->setText(text);
    made->setFont(font);
    made->setTextColor(color);
    made->setTextAlignment(alignment);
    return made;
}

// Connects a tap to a member function without arguments. The owner holds the button, so the
// closure keeps only a weak reference; a strong one would form a cycle. If the owner is gone, the
// tap does nothing.
template <class Owner> void lanAddOnTap(const UIButton::Ptr& button, Owner* owner, void (Owner::*action)(), const char* name) {
    button->addTarget(
        nullptr,
        [weak = NSWeak(owner), action](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto held = weak.lock()) ((*held).*action)();
        },
        UIControlEventTouchUpInside, name);
}

// A button titled in white on the blue gradient, rounded to its height.
UIButton::Ptr gradientButton(const std::string& title) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    // Clipping is prepared here, but the caller sets the corner radius and the background image,
    // since only it knows the size.
    button->setClipsToBounds(true);
    return button;
}

}  // namespace

// Callers pass the size they expect the button to have, because a button stretches its background
// image to fill its frame.
UIImage::Ptr SALanAddGradientImage(CGSize size) {
    return QZCCreatImage::creatImageFromColors({lanAddRgb(0, 149, 255), lanAddRgb(70, 178, 255)}, 1,
                                               CGRectMake(0, 0, size.width, size.height));
}

// Converts 750ths of the screen's shorter side to points, so turning the phone leaves the sizes
// unchanged. On a screen of 375 by 667, 100 gives 50 and 132 gives 66.
CGFloat SALanAddScaled(CGFloat sevenFiftieths) {
    return std::min(lvScreenWidth(), lvScreenHeight()) * sevenFiftieths / 750;
}

// ---- The row ----

void SALanAddCell::initWithStyle(UITableViewCellStyle style, const std::string& identifier) {
    UITableViewCell::initWithStyle(style, identifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    contentView()->setBackgroundColor(UIColor::whiteColor());
    icon = UIImageView::imageViewWithImage(UIImage::imageNamed("lan_add_device_icon"));
    titleLabel = lanAddLabel("", UIFont::systemFontOfSize(16), lanAddRgb(25, 31, 37));
    ipLabel = lanAddLabel("", UIFont::systemFontOfSize(14), lanAddRgb(74, 75, 92, 0.79));
    selectedButton = UIButton::buttonWithType(UIButtonTypeCustom);
    selectedButton->titleLabel()->setFont(UIFont::systemFontOfSize(14));
    // Needed for the rounded shape: without it the background image would cover the corners that
    // layoutSubviews rounds.
    selectedButton->setClipsToBounds(true);
    selectedButton->setAccessibilityIdentifier("lanRowButton");
    // Before a model the button reads "add" on the gradient and does not react.
    selectedButton->setTitle(NSLocalizedString("qrAdd", ""), UIControlStateNormal);
    selectedButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    selectedButton->setBackgroundImage(SALanAddGradientImage(CGSizeMake(SALanAddScaled(132), SALanAddScaled(56))),
                                       UIControlStateNormal);
    // Stays off until setModel brings a device, so an empty row can't call the handler with a null
    // model.
    selectedButton->setUserInteractionEnabled(false);
    lanAddOnTap(selectedButton, this, &SALanAddCell::selectedButtonDidClicked, "selectedButtonDidClicked");
    line = UIView::viewWithFrame(CGRectZero);
    line->setBackgroundColor(lanAddRgb(237, 237, 238));
    for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{icon, titleLabel, ipLabel, selectedButton, line})
        contentView()->addSubview(item);
}

void SALanAddCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGRect bounds = contentView()->bounds();
    const CGFloat side = SALanAddScaled(100), middle = bounds.size.height / 2;
    icon->setFrame(CGRectMake(16, middle - side / 2, side, side));
    const CGFloat textLeft = CGRectGetMaxX(icon->frame()) + 12;
    // The text width is fixed. On a 375-point row the text runs from 78 to 278 and the button
    // starts at 293, which leaves 15 points; a wider button or icon uses up that gap.
    titleLabel->setFrame(CGRectMake(textLeft, middle - 2 - 18, 200, 18));
    ipLabel->setFrame(CGRectMake(textLeft, middle + 2, 200, 20));
    const CGSize button = CGSizeMake(SALanAddScaled(132), SALanAddScaled(56));
    selectedButton->setFrame(CGRectMake(bounds.size.width - 16 - button.width, middle - button.height / 2, button.width,
                                        button.height));
    // Half of the 56 used for the height, so the ends stay round at any screen size: 14 of 28
    // points on a 375-point screen.
    selectedButton->layer()->setCornerRadius(SALanAddScaled(28));
    line->setFrame(CGRectMake(16, bounds.size.height - 0.7, bounds.size.width - 16, 0.7));
}

// Activation is tested before hasAdd, so a device that is already added can still show "activate".
// With active_status 2, state ONLINE and protocol ROROZEDA2 the result is Activate; take the same
// device offline and hasAdd decides. A PUBLICCLOUD device never gets Activate, whatever its
// status.
SALanAddCell::ButtonState SALanAddCell::buttonStateOf(const SALanAddDeviceModel& model) {
    if (model.active_status == 2 && model.isOnLine && (model.protocol == "REDERIRE1" || model.protocol == "ROROZEDA2"))
        return ButtonState::Activate;
    return model.hasAdd ? ButtonState::Added : ButtonState::Add;
}

// Sets text, colours, background and touch on each call, for a null model too, so a reused row
// keeps nothing of its previous device.
void SALanAddCell::setModel(const SALanAddDeviceModel::Ptr& model) {
    // The row doesn't watch the model: after a change to hasAdd or the state, setModel has to be
    // called again for the button to follow.
    _model = model;
    titleLabel->setText(model ? model->sn : std::string());
    ipLabel->setText(model ? model->ip : std::string());
    const ButtonState state = model ? buttonStateOf(*model) : ButtonState::Add;
    const CGSize size = CGSizeMake(SALanAddScaled(132), SALanAddScaled(56));
    const bool added = state == ButtonState::Added;
    selectedButton->setTitle(NSLocalizedString(state == ButtonState::Activate ? "lan_active" : added ? "has_add" : "qrAdd", ""),
                             UIControlStateNormal);
    selectedButton->setTitleColor(added ? lanAddRgb(74, 75, 91) : UIColor::whiteColor(), UIControlStateNormal);
    // Two equal colours give a flat grey. It has to be set as an image as well, because it
    // replaces the gradient image from an earlier state.
    selectedButton->setBackgroundImage(
        added ? QZCCreatImage::creatImageFromColors({lanAddRgb(238, 238, 240), lanAddRgb(238, 238, 240)}, 1,
                                                    CGRectMake(0, 0, size.width, size.height))
              : SALanAddGradientImage(size),
        UIControlStateNormal);
    // Add and activate both react to a tap; an added device and an empty row do not.
    selectedButton->setUserInteractionEnabled(model && !added);
}

void SALanAddCell::selectedButtonDidClicked() {
    // One handler serves both add and activate, so the receiver has to tell them apart from the
    // model.
    if (lanAddCellHandler) lanAddCellHandler(_model);
}

// ---- The section header ----

void SALanAddSectionHeaderView::initWithReuseIdentifier(const std::string& identifier) {
    UITableViewHeaderFooterView::initWithReuseIdentifier(identifier);
    containerView = UIView::viewWithFrame(CGRectZero);
    containerView->setBackgroundColor(UIColor::whiteColor());
    contentView()->addSubview(containerView);
    titleLabel = lanAddLabel(NSLocalizedString("LanAdd", ""), UIFont::systemFontOfSize(23, UIFontWeightMedium),
                             UIColor::blackColor(), NSTextAlignmentCenter);
    totalCountLabel = lanAddLabel("", UIFont::systemFontOfSize(13), lanAddRgb(74, 75, 92));
    allSelectedLabel = lanAddLabel(NSLocalizedString("selectAll", ""), UIFont::systemFontOfSize(13),
                                   lanAddRgb(102, 102, 102), NSTextAlignmentRight);
    selectedButton = lanAddSelectButton();
    selectedButton->setAccessibilityIdentifier("lanSelectAll");
    // The button is only 20 points square, so its touch area grows by 10 points on three sides and
    // 100 on the fourth.
    EnlargeTouchArea::setEnlargeEdgeWithTop(selectedButton, 10, 10, 10, 100);
    lanAddOnTap(selectedButton, this, &SALanAddSectionHeaderView::selectedButtonDidClicked, "selectedButtonDidClicked");
    for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{titleLabel, totalCountLabel, allSelectedLabel, selectedButton})
        containerView->addSubview(item);
    // The header starts without the select-all controls; a page that lets the user choose several
    // devices has to turn them on.
    setIsFromMutiActive(false);
    loadAllCount(0, 0);
}

void SALanAddSectionHeaderView::layoutSubviews() {
    UITableViewHeaderFooterView::layoutSubviews();
    const CGRect bounds = contentView()->bounds();
    containerView->setFrame(bounds);
    titleLabel->setFrame(CGRectMake(0, 6, bounds.size.width, 32));
    // Count, label and box share one line, 18 points high and 15 above the bottom, so they stay in
    // place when the header's height changes.
    const CGFloat lineTop = bounds.size.height - 15 - 18;
    totalCountLabel->setFrame(CGRectMake(16, lineTop, bounds.size.width - 24, 18));
    selectedButton->setFrame(CGRectMake(bounds.size.width - 16 - 20, lineTop - 1, 20, 20));
    // Placed from the box leftwards: at a width of 375 the box starts at 339 and the label runs
    // from 211 to 331.
    allSelectedLabel->setFrame(CGRectMake(CGRectGetMinX(selectedButton->frame()) - 8 - 120, lineTop, 120, 18));
}

// The box is ticked when the two numbers match: 3 of 3 ticks it and 2 of 3 clears it. 0 of 0
// matches too, so the first call in initWithReuseIdentifier leaves it ticked while it is still
// hidden.
void SALanAddSectionHeaderView::loadAllCount(NSInteger count, NSInteger selectCount) {
    // The translated text is the format string, so its placeholder has to fit the int passed here.
    totalCountLabel->setText(NSString::stringWithFormat(NSLocalizedString("lan_search_result", ""), int(count)));
    selectedButton->setSelected(count == selectCount);
}

// Changes visibility only; the tick stays as loadAllCount or the last tap left it.
void SALanAddSectionHeaderView::setIsFromMutiActive(bool multi) {
    selectedButton->setHidden(!multi);
    allSelectedLabel->setHidden(!multi);
}

void SALanAddSectionHeaderView::selectedButtonDidClicked() {
    // Flipped before the handler runs, so the handler gets the new state. It only reports the
    // wish: the receiver has to select the rows, and the next loadAllCount sets the tick again
    // from the counts.
    selectedButton->setSelected(!selectedButton->isSelected());
    if (handler) handler(selectedButton->isSelected());
}

// ---- The searching form ----

void SALanAddDefaultView_Status::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    titleLabel = lanAddLabel(NSLocalizedString("land_search", ""), UIFont::systemFontOfSize(23, UIFontWeightMedium),
                             UIColor::blackColor(), NSTextAlignmentCenter);
    statusLabel = lanAddLabel(NSLocalizedString("lan_searching", ""), UIFont::systemFontOfSize(14),
                              lanAddRgb(74, 75, 91), NSTextAlignmentCenter);
    indicatorView = UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyleGray);
    // Runs from the start, because the state view shows this form first.
    indicatorView->startAnimating();
    addSubview(titleLabel);
    addSubview(statusLabel);
    addSubview(indicatorView);
}

void SALanAddDefaultView_Status::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect bounds = this->bounds();
    titleLabel->setFrame(CGRectMake(15, 6, bounds.size.width - 30, 32));
    const CGFloat statusTop = bounds.size.height / 2 - 50;
    statusLabel->setFrame(CGRectMake(35, statusTop, bounds.size.width - 70, 20));
    // Half the spinner's 20 points lie on each side of the centre, and its lower edge ends 10
    // points above the text.
    indicatorView->setFrame(CGRectMake(bounds.size.width / 2 - 10, statusTop - 30, 20, 20));
}

// Resets text, visibility and animation together, so the form is right whatever state it was left
// in and the call may be repeated.
void SALanAddDefaultView_Status::showView() {
    statusLabel->setText(NSLocalizedString("lan_searching", ""));
    indicatorView->setHidden(false);
    indicatorView->startAnimating();
}

// ---- The no-device form ----

void SALanAddDefaultView_NoData::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    imageView = UIImageView::imageViewWithImage(UIImage::imageNamed("active_no_device"));
    titleLabel =
        lanAddLabel(NSLocalizedString("lan_add_no_device", ""), UIFont::systemFontOfSize(20, UIFontWeightMedium),
                    UIColor::blackColor(), NSTextAlignmentCenter);
    tipLabel1 =
        lanAddLabel(NSLocalizedString("lan_no_device_tip1", ""), UIFont::systemFontOfSize(13), lanAddRgb(74, 75, 92));
    tipLabel2 =
        lanAddLabel(NSLocalizedString("lan_no_device_tip2", ""), UIFont::systemFontOfSize(13), lanAddRgb(74, 75, 92));
    // Loops over the addresses of the members, so the new views land in dot1 and dot2 themselves;
    // looping over copies would leave both null. A radius of 3 turns the 6-point square into a
    // circle.
    for (auto* dot : {&dot1, &dot2}) {
        *dot = UIView::viewWithFrame(CGRectMake(0, 0, 6, 6));
        (*dot)->setBackgroundColor(LVColor::lv_colorWithHexString("#0095FF"));
        (*dot)->layer()->setCornerRadius(3);
    }
    searchButton = gradientButton(NSLocalizedString("search_again", ""));
    searchButton->layer()->setCornerRadius(22);
    searchButton->setAccessibilityIdentifier("lanSearchAgainEmpty");
    lanAddOnTap(searchButton, this, &SALanAddDefaultView_NoData::sureButtonDidCliked, "sureButtonDidCliked");
    for (const UIView::Ptr& item : std::initializer_list<UIView::Ptr>{imageView, titleLabel, tipLabel1, tipLabel2, dot1, dot2, searchButton})
        addSubview(item);
}

void SALanAddDefaultView_NoData::layoutSubviews() {
    UIView::layoutSubviews();
    // Wrapping and centring below use the screen's width but the frames use the view's, so the
    // layout counts on a view as wide as the screen.
    const CGFloat width = bounds().size.width, screen = lvScreenWidth(), margin = SALanAddScaled(70);
    imageView->setFrame(CGRectMake((width - SALanAddScaled(260)) / 2, SALanAddScaled(120), SALanAddScaled(260),
                                   SALanAddScaled(200)));
    titleLabel->setFrame(CGRectMake(margin, CGRectGetMaxY(imageView->frame()) + 8, width - 2 * margin, 28));
    // Both tips share the left edge that centres the wider one with its dot.
    const CGFloat wrap = screen - 2 * margin - 14;
    // Must match the font the tips were created with, or the measured sizes won't fit the text.
    const auto font = UIFont::systemFontOfSize(13);
    const CGSize first = Size::yt_textSizeWithFont(tipLabel1->text(), font, 0, wrap);
    const CGSize second = Size::yt_textSizeWithFont(tipLabel2->text(), font, 0, wrap);
    const CGFloat widest = std::max(first.width, second.width);
    // The 14 is the 6-point dot plus an 8-point gap. With a screen of 375 and a widest tip of 200,
    // the dots start at 80.5 and the text at 94.5, ending at 294.5, which leaves 80.5 on the right
    // as well.
    const CGFloat left = (screen - widest - 14) / 2 + 14;
    tipLabel1->setNumberOfLines(0);
    tipLabel2->setNumberOfLines(0);
    // Takes the measured height so that a wrapped tip is shown whole, with at least 18 points for
    // a short or empty one.
    tipLabel1->setFrame(CGRectMake(left, CGRectGetMaxY(titleLabel->frame()) + SALanAddScaled(60), width - margin - left,
                                   std::max<CGFloat>(first.height, 18)));
    tipLabel2->setFrame(CGRectMake(left, CGRectGetMaxY(tipLabel1->frame()) + 10, width - margin - left,
                                   std::max<CGFloat>(second.height, 18)));
    // Centred on the whole tip, so beside a wrapped text the dot stands at its middle and not at
    // the first line.
    dot1->setFrame(CGRectMake(left - 8 - 6, CGRectGetMidY(tipLabel1->frame()) - 3, 6, 6));
    dot2->setFrame(CGRectMake(left - 8 - 6, CGRectGetMidY(tipLabel2->frame()) - 3, 6, 6));
    const CGSize button = CGSizeMake(screen - 2 * margin, 44);
    // Drawn here and not at creation, because the width depends on the screen.
    searchButton->setBackgroundImage(SALanAddGradientImage(button), UIControlStateNormal);
    searchButton->setFrame(CGRectMake(margin, CGRectGetMaxY(tipLabel2->frame()) + SALanAddScaled(100), width - 2 * margin, 44));
}

void SALanAddDefaultView_NoData::sureButtonDidCliked() {
    if (handler) handler();
}

// ---- The state view ----

void SALanAddDefaultView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::whiteColor());
    statusView = NSNew<SALanAddDefaultView_Status>();
    noDataView = NSNew<SALanAddDefaultView_NoData>();
    // Only one form may be visible at a time; changeStatus and searchNone keep to this by always
    // setting both.
    noDataView->setHidden(true);
    // This view owns the form that stores the closure, so the closure must not own this view in
    // return.
    auto weak = NSWeak(this);
    noDataView->setHandler([weak] {
        if (auto view = weak.lock()) view->searchButtonDidClicked();
    });
    addSubview(statusView);
    addSubview(noDataView);
}

void SALanAddDefaultView::layoutSubviews() {
    UIView::layoutSubviews();
    // The hidden form gets its frame too, so switching between them needs no new layout.
    statusView->setFrame(bounds());
    noDataView->setFrame(bounds());
}

void SALanAddDefaultView::changeStatus() {
    statusView->setHidden(false);
    noDataView->setHidden(true);
    statusView->showView();
}

// Meant for the end of a search without results; the spinner isn't stopped, only hidden along with
// its form.
void SALanAddDefaultView::searchNone() {
    noDataView->setHidden(false);
    statusView->setHidden(true);
}

void SALanAddDefaultView::searchButtonDidClicked() {
    // The handler runs before the switch to the searching form. If it called searchNone directly,
    // changeStatus would cover that result, so an empty result has to arrive after this method has
    // returned.
    if (handler) handler();
    changeStatus();
}

// Uses the page's view and navigation item, so it belongs in viewDidLoad or later. The state view
// and table start with empty frames and the page has to lay them out. The page's view ends up
// holding searchAgain, so that closure should capture the page weakly.
SALanAddPageViews SALanAddPageViews::build(UIViewController& page, const std::string& titleKey,
                                           std::function<void()> searchAgain) {
    SALanAddPageViews views;
    views.titleLabel = UILabel::labelWithFrame(CGRectZero);
    views.titleLabel->setText(NSLocalizedString(titleKey, ""));
    views.titleLabel->setFont(UIFont::systemFontOfSize(19));
    views.titleLabel->setTextColor(UIColor::blackColor());
    // Comes after text and font, since the fitted size depends on both.
    views.titleLabel->sizeToFit();
    views.titleLabel->setHidden(true);
    page.navigationItem()->setTitleView(views.titleLabel);

    views.defaultView = NSNew<SALanAddDefaultView>();
    views.defaultView->setHandler(std::move(searchAgain));
    page.view()->addSubview(views.defaultView);

    views.tableView = UITableView::tableViewWithFrame(CGRectZero, UITableViewStyleGrouped);
    views.tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    views.tableView->setBackgroundColor(UIColor::whiteColor());
    // Zero turns off UIKit's height estimates, so the table works with the real heights from the
    // start.
    views.tableView->setEstimatedRowHeight(0);
    views.tableView->setEstimatedSectionHeaderHeight(0);
    views.tableView->setEstimatedSectionFooterHeight(0);
    // Only the header class is registered here; the page sees to its own row cells.
    views.tableView->registerHeaderFooterClass<SALanAddSectionHeaderView>(SALanAddSectionHeaderView::reuseIdentifier);
    views.tableView->setHidden(true);
    // Added after the state view and so lies above it; once shown, the table covers it wherever
    // their frames overlap.
    page.view()->addSubview(views.tableView);
    return views;
}

UIButton::Ptr lanAddSelectButton() {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setImage(UIImage::imageNamed("device_select_normal"), UIControlStateNormal);
    button->setImage(UIImage::imageNamed("device_select_normal"), UIControlStateHighlighted);
    button->setImage(UIImage::imageNamed("device_select_select"), UIControlStateSelected);
    // UIKit treats selected and pressed together as a state of its own. Without this image, a
    // ticked box would fall back to the normal, unticked one while the finger is down.
    button->setImage(UIImage::imageNamed("device_select_select"),
                     UIControlState(UIControlStateSelected | UIControlStateHighlighted));
    return button;
}
