/*
 * Keeps two fixed tables, one of permissions and one of share statuses, and answers the sharing
 * pages' questions from them. A permission set becomes rows, the rows may lose entries the device
 * cannot use, and compose turns what is left back into a full set. Rows are matched by their
 * stored index and not by their place in the list, so hiding some does not shift the others. The
 * status half is made of lookups that hold no state and treat an unknown status as having no texts
 * and no moves.
 */
#include "share/SharePermission.h"

#include <algorithm>

#include "Foundation/NSBundle.h"

namespace {

// The position here is the permission's index, so kViewIndex 0, kLocalRecordIndex 2 and
// kCloudRecordIndex 4 must keep pointing at "view", "localRecord" and "cloudRecord". Reordering
// the entries without those constants would hide or lock the wrong row.
const std::array<SharePermissionSet::Entry, SharePermissionSet::kCount> kEntries = {{
    {"view", "tvm_video_real", "tvm_see_real_video", "share_video_head"},
    {"voice", "tvm_talk", "tvm_talk_use_no_other", "share_vioce_head"},
    {"localRecord", "tvm_local_backvideo_play", "tvm_see_local_record", "share_backplay_head"},
    {"ptz", "tvm_cloud_control", "tvm_cloud_control_rule", "share_ptz_head"},
    {"cloudRecord", "tvm_cloudsave_play", "tvm_see_cloudsave_record", "share_cloud_back_head"},
    {"alarmMsg", "tvm_alarm_message", "tvm_see_alarm_message_record", "share_alarm_head"},
}};

struct StatusTexts {
    std::string_view status;
    std::string_view persons;
    std::string_view mine;
    std::string_view messageTitle;
    std::string_view messageTime;
};

const StatusTexts kStatusTexts[] = {
    {ShareStatus::INIT, "tvm_wait_accept", "", "", ""},
    {ShareStatus::ACCEPT, "tvm_shared", "tvm_agreed", "Your_shared_device_has_been_received", "Receiving_time"},
    {ShareStatus::IGNORE, "tvm_ignored", "tvm_ignored", "Device_you_shared_did_not_receive", "Reject_time"},
    {ShareStatus::AUTO_CANCEL, "tvm_overtime", "tvm_overtime_cancel", "Device_you_shared_did_not_receive",
     "Reject_time"},
    {ShareStatus::SHARE_CANCEL, "tvm_cancel_share", "tvm_user_cancel_shared",
     "The_device_shared_with_you_has_been_unshared", "Cancel_sharing_time"},
    {ShareStatus::SHARED_CANCEL, "tvm_cancel_share", "tvm_ignored", "The_device_you_shared_has_been_removed_by_user",
     "Remove_time"},
};

// Returns a pointer into the static table, so it stays valid for the whole run. The match is exact
// and case-sensitive.
const StatusTexts* textsOf(std::string_view status) {
    for (const auto& texts : kStatusTexts)
        if (texts.status == status) return &texts;
    return nullptr;
}

struct Transition {
    std::string_view from;
    std::string_view to;
    ShareStatus::Side side;
};

// Each line allows one move for one side. A pair that is not listed is refused, and so is a listed
// pair asked for by another side.
const Transition kTransitions[] = {
    {"", ShareStatus::INIT, ShareStatus::Side::Service},
    {ShareStatus::INIT, ShareStatus::ACCEPT, ShareStatus::Side::Receiver},
    {ShareStatus::INIT, ShareStatus::IGNORE, ShareStatus::Side::Receiver},
    {ShareStatus::INIT, ShareStatus::AUTO_CANCEL, ShareStatus::Side::Service},
    {ShareStatus::INIT, ShareStatus::SHARE_CANCEL, ShareStatus::Side::Owner},
    {ShareStatus::ACCEPT, ShareStatus::SHARE_CANCEL, ShareStatus::Side::Owner},
    {ShareStatus::ACCEPT, ShareStatus::SHARED_CANCEL, ShareStatus::Side::Receiver},
    {ShareStatus::IGNORE, ShareStatus::SHARED_CANCEL, ShareStatus::Side::Receiver},
    {ShareStatus::AUTO_CANCEL, ShareStatus::SHARED_CANCEL, ShareStatus::Side::Receiver},
    {ShareStatus::SHARE_CANCEL, ShareStatus::SHARED_CANCEL, ShareStatus::Side::Receiver},
};

SharePermissionRow::Ptr makeRow(size_t index, bool select) {
    const auto& entry = kEntries[index];
    auto row = std::make_shared<SharePermissionRow>();
    row->key = std::string(entry.key);
    row->index = NSInteger(index);
    row->name = NSLocalizedString(std::string(entry.titleKey), "");
    row->detail = NSLocalizedString(std::string(entry.detailKey), "");
    row->image = std::string(entry.image);
    row->select = select;
    return row;
}

// Searches by the row's own index, because positions shift once a row is gone: with index 2
// already out, index 4 stands at position 3. Null rows are passed over, and an index that is not
// listed changes nothing.
void takeOut(std::vector<SharePermissionRow::Ptr>& rows, SharePermissionSet::RemovedRows* removed, NSInteger index) {
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [index](const SharePermissionRow::Ptr& row) { return row && row->index == index; });
    if (found == rows.end()) return;
    // The row is kept before the erase, which ends the iterator's validity. Without a map to keep
    // it in, the row is just dropped from the list.
    if (removed) (*removed)[std::to_string(index)] = *found;
    rows.erase(found);
}

}  // namespace

const std::array<SharePermissionSet::Entry, SharePermissionSet::kCount>& SharePermissionSet::entries() {
    return kEntries;
}

NSInteger SharePermissionSet::indexOfKey(std::string_view key) {
    for (size_t i = 0; i < kCount; ++i)
        if (kEntries[i].key == key) return NSInteger(i);
    return -1;
}

NSDictionary SharePermissionSet::defaults() {
    NSDictionary set;
    for (const auto& entry : kEntries) set[std::string(entry.key)] = entry.key == "view";
    return set;
}

bool SharePermissionSet::isGranted(const PlistValue& value) {
    // Only booleans and numbers grant; a text "true" from a careless writer is not a number.
    if (!value.isNumber()) return false;
    // Reals are tested as reals, so that a fraction such as 0.5 counts as non-zero and grants.
    return value.isReal() ? value.doubleValue() != 0 : value.longLongValue() != 0;
}

bool SharePermissionSet::isGranted(const NSDictionary& set, std::string_view key) {
    const auto found = set.find(std::string(key));
    return found != set.end() && isGranted(found->second);
}

std::vector<std::string> SharePermissionSet::grantedKeys(const NSDictionary& set) {
    std::vector<std::string> keys;
    for (const auto& entry : kEntries)
        if (isGranted(set, entry.key)) keys.emplace_back(entry.key);
    return keys;
}

std::vector<SharePermissionRow::Ptr> SharePermissionSet::rows(const NSDictionary& set) {
    std::vector<SharePermissionRow::Ptr> rows;
    for (size_t i = 0; i < kCount; ++i) rows.push_back(makeRow(i, isGranted(set, kEntries[i].key)));
    return rows;
}

std::vector<SharePermissionRow::Ptr> SharePermissionSet::grantedRows(const NSDictionary& set) {
    std::vector<SharePermissionRow::Ptr> rows;
    for (size_t i = 0; i < kCount; ++i)
        if (isGranted(set, kEntries[i].key)) rows.push_back(makeRow(i, true));
    return rows;
}

void SharePermissionSet::removeCloudRow(std::vector<SharePermissionRow::Ptr>& rows) {
    takeOut(rows, nullptr, kCloudRecordIndex);
}

void SharePermissionSet::applyAbility(std::vector<SharePermissionRow::Ptr>& rows, RemovedRows& removed,
                                      const std::optional<std::vector<std::string>>& ability) {
    // With no ability list every word counts as missing, so both rows are taken out below.
    const auto has = [&](std::string_view word) {
        return ability && std::find(ability->begin(), ability->end(), word) != ability->end();
    };
    if (!has("cloudstorage")) takeOut(rows, &removed, kCloudRecordIndex);
    if (!has("localstorage")) takeOut(rows, &removed, kLocalRecordIndex);
}

std::optional<std::vector<std::string>> SharePermissionSet::abilityOf(const PlistValue& data) {
    const PlistValue& list = data["ability"];
    // A missing list and an empty one stay distinct in the result, though applyAbility hides the
    // same two rows for both.
    if (!list.isArray()) return std::nullopt;
    std::vector<std::string> words;
    for (const auto& word : list.arrayValue())
        if (word.isString()) words.push_back(word.stringValue());
    return words;
}

NSDictionary SharePermissionSet::compose(const std::vector<SharePermissionRow::Ptr>& listed, bool isCloudDevice) {
    // Listed rows carry booleans; the rows put back carry the number 0, as the service has always read them.
    std::vector<PlistValue> values;
    // Runs parallel to values: indexes[n] names the permission that values[n] belongs to, so each
    // insertion has to be made in both at the same offset.
    std::vector<NSInteger> indexes;
    for (const auto& row : listed) {
        if (!row) continue;
        values.emplace_back(row->select);
        indexes.push_back(row->index);
    }
    const auto putBack = [&](NSInteger index) {
        // A row that is still listed keeps the user's choice and is not overwritten with 0.
        if (std::find(indexes.begin(), indexes.end(), index) != indexes.end()) return;
        // Inserting before the first larger index keeps the order ascending. With 0, 1, 3, 5
        // listed, index 2 goes in at offset 2 and index 4 then at offset 4, giving 0 to 5. When no
        // index is larger the offset is the end.
        const auto at = std::find_if(indexes.begin(), indexes.end(), [index](NSInteger i) { return i > index; });
        const auto offset = at - indexes.begin();
        values.insert(values.begin() + offset, PlistValue(0));
        indexes.insert(indexes.begin() + offset, index);
    };
    if (isCloudDevice) {
        putBack(kCloudRecordIndex);
    } else if (values.size() < kCount) {
        putBack(kLocalRecordIndex);
        putBack(kCloudRecordIndex);
    }
    // Every key takes its own row's value; a row missing for another reason still goes out as 0.
    NSDictionary set;
    for (size_t i = 0; i < kCount; ++i) {
        // Looks the row up by index and not by position, so the order of the listed rows does not
        // matter; if an index is listed twice, the first one counts.
        const auto found = std::find(indexes.begin(), indexes.end(), NSInteger(i));
        set[std::string(kEntries[i].key)] = found == indexes.end() ? PlistValue(0) : values[size_t(found - indexes.begin())];
    }
    return set;
}

bool SharePermissionSet::allSelected(const std::vector<SharePermissionRow::Ptr>& listed) {
    // all_of is true for an empty range, so without this check an empty list would count as fully
    // selected.
    if (listed.empty()) return false;
    return std::all_of(listed.begin(), listed.end(), [](const SharePermissionRow::Ptr& row) { return row && row->select; });
}

void SharePermissionSet::selectAll(const std::vector<SharePermissionRow::Ptr>& listed, bool select) {
    // The "view" row keeps whatever state it has, both when selecting and when clearing all.
    for (const auto& row : listed)
        if (row && row->index != kViewIndex) row->select = select;
}

const std::array<std::string_view, 6>& ShareStatus::all() {
    static const std::array<std::string_view, 6> statuses = {INIT, ACCEPT, IGNORE, AUTO_CANCEL, SHARE_CANCEL,
                                                              SHARED_CANCEL};
    return statuses;
}

bool ShareStatus::isKnown(std::string_view status) { return textsOf(status) != nullptr; }

bool ShareStatus::isSentByApp(std::string_view status) {
    // "INIT" and "AUTO_CANCEL" are left out: in the table of moves only the service leads to them.
    return status == ACCEPT || status == IGNORE || status == SHARE_CANCEL || status == SHARED_CANCEL;
}

bool ShareStatus::canTransition(std::string_view from, std::string_view to, Side side) {
    // For example, "INIT" to "ACCEPT" is true for the receiver and false for the owner, who can
    // only move an "INIT" share to "SHARE_CANCEL".
    return std::any_of(std::begin(kTransitions), std::end(kTransitions), [&](const Transition& t) {
        return t.from == from && t.to == to && t.side == side;
    });
}

std::string ShareStatus::personsLabelKey(std::string_view status) {
    const auto* texts = textsOf(status);
    return texts ? std::string(texts->persons) : std::string();
}

std::string ShareStatus::myShareLabelKey(std::string_view status) {
    const auto* texts = textsOf(status);
    return texts ? std::string(texts->mine) : std::string();
}

std::string ShareStatus::messageTitleKey(std::string_view status) {
    const auto* texts = textsOf(status);
    return texts ? std::string(texts->messageTitle) : std::string();
}

std::string ShareStatus::messageTimeKey(std::string_view status) {
    const auto* texts = textsOf(status);
    return texts ? std::string(texts->messageTime) : std::string();
}

bool ShareStatus::opensEditMode(std::string_view status) { return status == INIT || status == ACCEPT; }

// The isKnown test is needed because an unknown status also differs from "INIT" and would
// otherwise be offered for removal.
bool ShareStatus::receiverMayRemove(std::string_view status) { return isKnown(status) && status != INIT; }
