#pragma once
// What a share allows and where it stands. A permission set is a dictionary of six keys in a fixed order
// ("view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg"); a key's position is its row's index.
// True or a non-zero number is granted, an absent key is not. The pages list rows built from a set, hide the
// rows a device cannot use while editing, and compose the set they send back from the rows they list.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/PlistValue.h"

// One listed permission; pages change `select` as the user switches it.
class SharePermissionRow {
public:
    using Ptr = std::shared_ptr<SharePermissionRow>;
    std::string key;     // the set's key
    NSInteger index = 0;  // the key's position in the fixed order
    std::string name;    // localised title
    std::string detail;  // localised subtitle
    std::string image;   // icon name
    bool select = false;
};

class SharePermissionSet {
public:
    static constexpr size_t kCount = 6;
    static constexpr NSInteger kViewIndex = 0;
    static constexpr NSInteger kLocalRecordIndex = 2;
    static constexpr NSInteger kCloudRecordIndex = 4;

    struct Entry {
        std::string_view key;
        std::string_view titleKey;
        std::string_view detailKey;
        std::string_view image;
    };
    static const std::array<Entry, kCount>& entries();
    // The key's index, or -1.
    static NSInteger indexOfKey(std::string_view key);

    // "view" true, the other five false.
    static NSDictionary defaults();
    static bool isGranted(const PlistValue& value);
    static bool isGranted(const NSDictionary& set, std::string_view key);
    // The granted keys in index order.
    static std::vector<std::string> grantedKeys(const NSDictionary& set);

    // All six rows in index order, `select` read from the set.
    static std::vector<SharePermissionRow::Ptr> rows(const NSDictionary& set);
    // Read-only listing: the rows whose key the set grants, in index order; abilities hide nothing.
    static std::vector<SharePermissionRow::Ptr> grantedRows(const NSDictionary& set);

    // Rows set aside for lack of ability, under the text of their index ("2", "4").
    using RemovedRows = std::map<std::string, SharePermissionRow::Ptr>;
    // A device not on the public cloud never lists "cloudRecord"; its abilities are not asked for.
    static void removeCloudRow(std::vector<SharePermissionRow::Ptr>& rows);
    // A public-cloud device's ability words: without "cloudstorage" the "cloudRecord" row goes, then without
    // "localstorage" the "localRecord" row; no list at all hides both. Hidden rows go to `removed`.
    static void applyAbility(std::vector<SharePermissionRow::Ptr>& rows, RemovedRows& removed,
                             const std::optional<std::vector<std::string>>& ability);
    // The ability words of a details reply's data ("ability", a list of texts); nullopt without a list.
    static std::optional<std::vector<std::string>> abilityOf(const PlistValue& data);

    // The set to send: listed rows as booleans; for a device not on the public cloud a 0 row goes in at index 4,
    // else each row set aside goes back at its index as 0, ascending; key i takes row i's value.
    static NSDictionary compose(const std::vector<SharePermissionRow::Ptr>& listed, bool isCloudDevice);

    // YES when every listed row, "view" included, is granted (and at least one is listed).
    static bool allSelected(const std::vector<SharePermissionRow::Ptr>& listed);
    // Writes the state into every listed row except "view".
    static void selectAll(const std::vector<SharePermissionRow::Ptr>& listed, bool select);
};

// The "shareStatus" of a share record and the texts the pages show for it.
class ShareStatus {
public:
    static constexpr std::string_view INIT = "INIT";
    static constexpr std::string_view ACCEPT = "ACCEPT";
    static constexpr std::string_view IGNORE = "IGNORE";
    static constexpr std::string_view AUTO_CANCEL = "AUTO_CANCEL";
    static constexpr std::string_view SHARE_CANCEL = "SHARE_CANCEL";
    static constexpr std::string_view SHARED_CANCEL = "SHARED_CANCEL";

    enum class Side { Service, Owner, Receiver };

    static const std::array<std::string_view, 6>& all();
    static bool isKnown(std::string_view status);
    // Only "ACCEPT", "IGNORE", "SHARE_CANCEL" and "SHARED_CANCEL" ever leave the application.
    static bool isSentByApp(std::string_view status);
    // A move the given side makes ("INIT" → "ACCEPT" by the receiver, ...). A new share ("" → "INIT") is the
    // service's.
    static bool canTransition(std::string_view from, std::string_view to, Side side);

    // Label key in a device's share list ("tvm_wait_accept", ...); "" for an unknown status.
    static std::string personsLabelKey(std::string_view status);
    // Label key in the list of shares to the account; "" for "INIT" (it shows accept and ignore) or unknown.
    static std::string myShareLabelKey(std::string_view status);
    // Title and time caption keys of a share message; both "" for "INIT" (shown as "--") or unknown.
    static std::string messageTitleKey(std::string_view status);
    static std::string messageTimeKey(std::string_view status);

    // The owner's share list opens the permission page only for these.
    static bool opensEditMode(std::string_view status);
    // The list of shares to the account offers removal for every share but an open offer.
    static bool receiverMayRemove(std::string_view status);
};
