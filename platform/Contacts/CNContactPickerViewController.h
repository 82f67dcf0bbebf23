#pragma once
// The system's contact picker: a page listing the store's contacts, name by name, for the person to choose
// one value of. Like the platform's it runs apart from the application's permission, so it lists the
// store's contacts whether or not the application may read them itself.
//
// With displayedPropertyKeys limited to CNContactPhoneNumbersKey every phone number of a contact is a row of
// its own (contacts without one are left out) and a tap on it tells the delegate the chosen number as a
// property; with no keys set a row is a contact, and a tap tells the contact. The bar's cancel tells
// contactPickerDidCancel. The delegate dismisses the picker; the default handlers dismiss it, as the
// platform did for delegates that leave them out. Everything on the main thread.
//
// Tests choose as a tap does: pickPhoneNumberForTesting the row of that number, cancelForTesting the bar's
// cancel.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Contacts/CNContactStore.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewController.h"

class CNContactPickerViewController;

// One value of a contact: for a phone number, key CNContactPhoneNumbersKey and the number as value.
class CNContactProperty : public NSObject {
public:
    using Ptr = std::shared_ptr<CNContactProperty>;
    static Ptr propertyWithContact(CNContact::Ptr contact, CNKeyDescriptor key, CNLabeledValue labeled);

    const CNContact::Ptr& contact() const { return _contact; }
    const CNKeyDescriptor& key() const { return _key; }
    const CNPhoneNumber::Ptr& value() const { return _value; }
    const std::string& label() const { return _label; }

private:
    CNContact::Ptr _contact;
    CNKeyDescriptor _key;
    CNPhoneNumber::Ptr _value;
    std::string _label;
};

class CNContactPickerDelegate {
public:
    virtual ~CNContactPickerDelegate() = default;
    virtual void contactPickerDidCancel(CNContactPickerViewController& picker);
    virtual void contactPicker(CNContactPickerViewController& picker, const CNContact::Ptr& contact);
    virtual void contactPicker(CNContactPickerViewController& picker, const CNContactProperty::Ptr& contactProperty);
};

class CNContactPickerViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<CNContactPickerViewController>;

    const std::weak_ptr<CNContactPickerDelegate>& delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<CNContactPickerDelegate> delegate) { _delegate = std::move(delegate); }
    const std::vector<CNKeyDescriptor>& displayedPropertyKeys() const { return _displayedPropertyKeys; }
    void setDisplayedPropertyKeys(std::vector<CNKeyDescriptor> keys) { _displayedPropertyKeys = std::move(keys); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Rows as shown: one per phone number when limited to numbers, else one per contact.
    struct Row {
        CNContact::Ptr contact;
        std::optional<CNLabeledValue> number;
    };
    const std::vector<Row>& rows() const { return _rows; }
    // The row's first line: "given family", or the number for a contact without a name.
    static std::string displayName(const CNContact& contact);

    const UITableView::Ptr& tableView() const { return _tableView; }
    const UIButton::Ptr& cancelButton() const { return _cancelButton; }
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& emptyLabel() const { return _emptyLabel; }

    // Tests: taps the first row of that number (its text as stored); false when none shows it.
    bool pickPhoneNumberForTesting(const std::string& number);
    void cancelForTesting();

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_rows.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 56; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    bool onlyPhoneNumbers() const;
    void reloadRows();
    void choose(size_t row);
    void cancel();

    std::weak_ptr<CNContactPickerDelegate> _delegate;
    std::vector<CNKeyDescriptor> _displayedPropertyKeys;
    std::vector<Row> _rows;
    UIView::Ptr _bar;
    UILabel::Ptr _titleLabel, _emptyLabel;
    UIButton::Ptr _cancelButton;
    UITableView::Ptr _tableView;
};
