/*
 * Lists the stored contacts under a bar with a Cancel button and hands one choice to the delegate.
 * reloadRows turns the store into _rows, one row per contact or one per phone number, and both the
 * table and choose index into that vector. A tap ends in choose and the button in cancel. With a
 * delegate set, closing the picker is left to its methods, whose defaults dismiss it; without one,
 * the picker dismisses itself.
 */
#include "Contacts/CNContactPickerViewController.h"

#include <algorithm>

#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UITableViewCell.h"

namespace {

// The bar's height without the status bar, which is added during layout.
constexpr CGFloat kBarHeight = 44;
const char* const kRowIdentifier = "CNContactPickerRow";

}  // namespace

CNContactProperty::Ptr CNContactProperty::propertyWithContact(CNContact::Ptr contact, CNKeyDescriptor key,
                                                              CNLabeledValue labeled) {
    auto property = NSAlloc<CNContactProperty>();
    // The arguments were taken by value, so moving from them leaves the caller's contact and
    // labelled number intact.
    property->_contact = std::move(contact);
    property->_key = std::move(key);
    property->_value = std::move(labeled.value);
    property->_label = std::move(labeled.label);
    return property;
}

// This default and the two below dismiss the picker; a delegate that overrides one takes over the
// dismissal for that case.
void CNContactPickerDelegate::contactPickerDidCancel(CNContactPickerViewController& picker) {
    picker.dismissViewControllerAnimated(true);
}

void CNContactPickerDelegate::contactPicker(CNContactPickerViewController& picker, const CNContact::Ptr&) {
    picker.dismissViewControllerAnimated(true);
}

void CNContactPickerDelegate::contactPicker(CNContactPickerViewController& picker, const CNContactProperty::Ptr&) {
    picker.dismissViewControllerAnimated(true);
}

std::string CNContactPickerViewController::displayName(const CNContact& contact) {
    std::string name = contact.givenName();
    // The space goes in only after a given name: "Ann" and "Lee" give "Ann Lee", while "Lee" alone
    // has no leading space.
    if (!contact.familyName().empty()) name += (name.empty() ? "" : " ") + contact.familyName();
    // Without any name the first phone number stands in. Later numbers are not tried, so the
    // result is empty when the first has no value.
    if (name.empty() && !contact.phoneNumbers().empty() && contact.phoneNumbers().front().value)
        name = contact.phoneNumbers().front().value->stringValue();
    return name;
}

bool CNContactPickerViewController::onlyPhoneNumbers() const {
    // std::all_of is true for an empty list, so the first test is needed to make "no keys" mean
    // whole contacts.
    return !_displayedPropertyKeys.empty() &&
           std::all_of(_displayedPropertyKeys.begin(), _displayedPropertyKeys.end(),
                       [](const CNKeyDescriptor& key) { return key == CNContactPhoneNumbersKey; });
}

void CNContactPickerViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    _bar = NSNew<UIView>();
    _bar->setBackgroundColor(UIColor::colorWithWhite(0.97, 1));
    _titleLabel = NSNew<UILabel>();
    _titleLabel->setText("Contacts");
    _titleLabel->setFont(UIFont::boldSystemFontOfSize(17));
    _titleLabel->setTextAlignment(NSTextAlignmentCenter);
    _cancelButton = UIButton::buttonWithType(UIButtonTypeSystem);
    _cancelButton->setTitle("Cancel", UIControlStateNormal);
    _cancelButton->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    // The picker owns the button and the button owns the action; a strong capture would close a
    // cycle and leak the picker.
    auto weak = NSWeak<CNContactPickerViewController>(this);
    _cancelButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto picker = weak.lock()) picker->cancel();
    }, UIControlEventTouchUpInside, "cancel:");
    _bar->addSubview(_titleLabel);
    _bar->addSubview(_cancelButton);
    _tableView = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
    // Handed on as weak pointers, so the table does not keep its own picker alive.
    auto self = std::static_pointer_cast<CNContactPickerViewController>(shared_from_this());
    _tableView->setDataSource(std::weak_ptr<UITableViewDataSource>(self));
    _tableView->setDelegate(std::weak_ptr<UITableViewDelegate>(self));
    // An empty footer stops a plain table from drawing separators for blank rows below the last
    // contact.
    _tableView->setTableFooterView(NSNew<UIView>());
    _emptyLabel = NSNew<UILabel>();
    _emptyLabel->setText("No Contacts");
    _emptyLabel->setFont(UIFont::systemFontOfSize(20));
    _emptyLabel->setTextColor(UIColor::grayColor());
    _emptyLabel->setTextAlignment(NSTextAlignmentCenter);
    // Later subviews lie on top, so the table goes in first and the bar and the empty label stay
    // above it.
    view()->addSubview(_tableView);
    view()->addSubview(_bar);
    view()->addSubview(_emptyLabel);
    reloadRows();
}

void CNContactPickerViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The store may have changed since the picker was made.
    reloadRows();
}

void CNContactPickerViewController::viewDidLayoutSubviews() {
    UIViewController::viewDidLayoutSubviews();
    const CGSize size = view()->bounds().size;
    // The bar reaches up behind the status bar while its contents start below it. With a status
    // bar of 20 the bar is 64 high and the table starts at 64.
    const CGFloat top = UIApplication::sharedApplication()->statusBarFrame().size.height;
    _bar->setFrame(CGRectMake(0, 0, size.width, top + kBarHeight));
    // The 80 on each side keeps the title centred and clear of the Cancel button, which ends at 8
    // + 72 = 80.
    _titleLabel->setFrame(CGRectMake(80, top, std::max<CGFloat>(0, size.width - 160), kBarHeight));
    _cancelButton->setFrame(CGRectMake(8, top, 72, kBarHeight));
    const CGFloat below = top + kBarHeight;
    _tableView->setFrame(CGRectMake(0, below, size.width, std::max<CGFloat>(0, size.height - below)));
    _emptyLabel->setFrame(CGRectMake(20, below + 120, std::max<CGFloat>(0, size.width - 40), 30));
}

void CNContactPickerViewController::reloadRows() {
    _rows.clear();
    const bool numbers = onlyPhoneNumbers();
    for (const auto& contact : CNContactStore::contactsForPicker()) {
        if (!numbers) {
            // An empty number marks a row that stands for the whole contact; choose relies on this
            // to pick the delegate method.
            _rows.push_back({contact, std::nullopt});
            continue;
        }
        // A contact with two numbers yields two rows, and one without numbers does not appear at
        // all.
        for (const auto& labeled : contact->phoneNumbers())
            if (labeled.value) _rows.push_back({contact, labeled});
    }
    // The views are tested for null, so the rows can also be built before viewDidLoad has made
    // them.
    if (_emptyLabel) _emptyLabel->setHidden(!_rows.empty());
    if (_tableView) _tableView->reloadData();
}

UITableViewCell::Ptr CNContactPickerViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kRowIdentifier);
    if (!cell) cell = UITableViewCell::cellWithStyle(UITableViewCellStyleSubtitle, kRowIdentifier);
    const size_t index = size_t(std::max<NSInteger>(0, indexPath.row));
    if (index >= _rows.size()) return cell;
    const Row& row = _rows[index];
    cell->textLabel()->setText(displayName(*row.contact));
    // Set even when there is no number, because a reused cell would otherwise still show the one
    // from its previous row.
    cell->detailTextLabel()->setText(row.number ? row.number->value->stringValue() : std::string());
    return cell;
}

void CNContactPickerViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // A negative row is stopped before the cast, which would turn it into a huge index.
    if (indexPath.row >= 0) choose(size_t(indexPath.row));
}

void CNContactPickerViewController::choose(size_t index) {
    if (index >= _rows.size()) return;
    // The delegate may dismiss and drop the picker; it lives until the call is over.
    auto self = std::static_pointer_cast<CNContactPickerViewController>(shared_from_this());
    // A copy, because the delegate's code may cause reloadRows to run, which clears _rows and
    // would leave a reference dangling.
    const Row row = _rows[index];
    auto delegate = _delegate.lock();
    if (!delegate) return dismissViewControllerAnimated(true);
    // Which overload the delegate receives depends on the row: a phone number goes as a property
    // with its contact and label, a plain row as the contact.
    if (row.number)
        delegate->contactPicker(*this, CNContactProperty::propertyWithContact(row.contact, CNContactPhoneNumbersKey, *row.number));
    else
        delegate->contactPicker(*this, row.contact);
}

void CNContactPickerViewController::cancel() {
    // Holds the picker as in choose, since the delegate may release the last other reference while
    // handling the cancel.
    auto self = std::static_pointer_cast<CNContactPickerViewController>(shared_from_this());
    if (auto delegate = _delegate.lock()) delegate->contactPickerDidCancel(*this);
    else dismissViewControllerAnimated(true);
}

bool CNContactPickerViewController::pickPhoneNumberForTesting(const std::string& number) {
    // Loading the view runs viewDidLoad, which fills _rows; before that there may be nothing to
    // search.
    loadViewIfNeeded();
    // The first row whose number text matches exactly is chosen along the same path as a tap. Rows
    // for whole contacts carry no number, so a picker listing those returns false.
    for (size_t i = 0; i < _rows.size(); ++i)
        if (_rows[i].number && _rows[i].number->value->stringValue() == number) {
            choose(i);
            return true;
        }
    return false;
}

void CNContactPickerViewController::cancelForTesting() { cancel(); }
