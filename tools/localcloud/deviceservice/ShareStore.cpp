/*
 * Keeps shares as table rows and moves them through their states: INIT is an open offer, ACCEPT a
 * working share, and IGNORE, AUTO_CANCEL, SHARE_CANCEL and SHARED_CANCEL are ended ones. The
 * user-facing changes write the row first and then hand the changed Share to tell(), which leaves
 * a message and may push. A code is the second way in: createCode() makes it, code() checks it and
 * receive() turns it into an accepted share. Stream logins hang on an accepted share's number, so
 * a share made again drops them. An older store must go through migrate() first, since the queries
 * read columns it adds.
 */
#include "ShareStore.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <tuple>

#include "DeviceServiceMembers.h"
#include "MessageStore.h"
#include "Secrets.h"

namespace LocalCloud {

namespace {

// sharesWhere() reads these columns by position, so a change of their order must be made there
// too. The trailing space matters: the condition is appended directly.
constexpr const char* kShareColumns =
    "SELECT share_number, serial, owner_id, receiver_id, permission, status, nickname, created FROM shares ";
// The states in which a share counts against the device's limit and reads as "SHARING" on the owner's card.
constexpr const char* kInForce = "status IN ('INIT', 'ACCEPT')";
constexpr const char* kTitle = "Device sharing";

// Starts a set with each known right present and false, so a right that nobody names reads as
// refused and not as missing.
json noRights() {
    json set = json::object();
    for (const char* right : kShareRights) set[right] = false;
    return set;
}

// Characters of a UTF-8 text (its bytes that start one).
size_t characters(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. "é" is C3 A9: C3 & C0
    // gives C0 and counts, A9 & C0 gives 80 and does not, so the result is 1.
    return size_t(std::count_if(text.begin(), text.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

// An exact match, case included: "accept" is no state. control() refuses what fails here, while
// changeStatus() uses it just to decide whether its error text may repeat the word.
bool isState(const std::string& status) {
    return std::any_of(std::begin(kShareStates), std::end(kShareStates), [&](const char* state) { return status == state; });
}

// Keeps unknown keys out of a set built from a request, so what is stored holds the names in
// kShareRights and no others.
bool isRight(const std::string& key) {
    return std::any_of(std::begin(kShareRights), std::end(kShareRights), [&](const char* right) { return key == right; });
}

// A value of a set read by its truth: true or a number other than 0.
bool granted(const json& value) {
    // So 1 and -1 grant while 0, null and the text "true" do not. A stored value of an unexpected
    // type thus withholds the right.
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    return false;
}

// The words an older service kept, with the rights they stand for.
json fromWords(const std::vector<std::string>& words) {
    // Rights add up over the words, and a word not known here is passed over without an error, so
    // an odd old entry costs its own right and not the rest.
    json set = noRights();
    for (std::string word : words) {
        // Spaces go from inside a word too, so "local record" is read as LOCALRECORD. The lambdas
        // take unsigned char because isspace() and toupper() are undefined for negative values,
        // which bytes above 127 can be.
        word.erase(std::remove_if(word.begin(), word.end(), [](unsigned char c) { return std::isspace(c); }), word.end());
        std::string upper = word;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        if (upper == "LIVE" || upper == "VIEW") set["view"] = true;
        // One old word stood for both kinds of recording, which are now separate rights.
        if (upper == "PLAYBACK") set["localRecord"] = set["cloudRecord"] = true;
        if (upper == "TALK" || upper == "VOICE") set["voice"] = true;
        if (upper == "PTZ") set["ptz"] = true;
        if (upper == "ALARM" || upper == "ALARMMSG") set["alarmMsg"] = true;
        if (upper == "LOCALRECORD") set["localRecord"] = true;
        if (upper == "CLOUDRECORD") set["cloudRecord"] = true;
    }
    return set;
}

}  // namespace

// Reads the rights a request asks for, strictly: an unknown name or a value of the wrong type
// refuses the whole request. storedPermission() is the lenient counterpart for what the store
// already holds.
json ShareStore::permissionOf(const json& params) {
    const auto found = params.find("permission");
    if (found == params.end() || found->is_null()) {
        // A missing or null "permission" means viewing alone. An empty object is different: it
        // grants nothing.
        json set = noRights();
        set["view"] = true;
        return set;
    }
    if (!found->is_object()) throw Refusal(kBadParameter, "\"permission\" must be an object of truth values");
    // What the request leaves out stays false, view included: {"ptz": 1} gives ptz and no view.
    json set = noRights();
    for (const auto& [key, value] : found->items()) {
        if (!isRight(key)) throw Refusal(kBadParameter, "\"permission\" holds an unknown right");
        // Texts are refused and not passed to granted(), which would quietly turn "true" into
        // false.
        if (!value.is_boolean() && !value.is_number())
            throw Refusal(kBadParameter, "\"permission\" values must be true, false or a number");
        set[key] = granted(value);
    }
    return set;
}

// Reads a stored permission in whichever form it has: an object of rights, an array of words, or
// words parted by commas. The result has the full set of rights in every case, so callers need not
// know the form.
json ShareStore::storedPermission(const std::string& kept) {
    // Parsed without exceptions: text that is no JSON gives a discarded value, neither object nor
    // array, and falls through to the comma list below.
    const json parsed = json::parse(kept, nullptr, false);
    if (parsed.is_object()) {
        json set = noRights();
        // Goes by the known rights and not by the stored keys, so an unknown key in the store does
        // not reach the page.
        for (const char* right : kShareRights)
            if (parsed.contains(right)) set[right] = granted(parsed[right]);
        return set;
    }
    std::vector<std::string> words;
    if (parsed.is_array()) {
        for (const auto& item : parsed)
            if (item.is_string()) words.push_back(item.get<std::string>());
    } else {
        size_t start = 0;
        // With "LIVE,PTZ" the first comma is at 4, giving "LIVE" and start 5; no other is found,
        // so the end 8 is used, giving "PTZ" and start 9, which ends the loop. Empty text yields a
        // single empty word, hence no right.
        while (start <= kept.size()) {
            const size_t comma = std::min(kept.find(',', start), kept.size());
            words.push_back(kept.substr(start, comma - start));
            start = comma + 1;
        }
    }
    return fromWords(words);
}

// A right whose name is not in the set reads as false.
bool ShareStore::grants(const std::string& kept, const std::string& right) {
    return storedPermission(kept).value(right, false);
}

// A condition to append to a WHERE over alarm_messages. It drops a row when the message's account
// holds an accepted share of that device without alarmMsg; an account with no such share, such as
// the owner, keeps its rows. json_valid() is tested first because json_extract() raises an error
// on malformed text, and a permission in the old wording therefore counts as not granted.
std::string ShareStore::alarmsGranted() {
    return " AND NOT EXISTS (SELECT 1 FROM shares WHERE shares.serial = alarm_messages.serial AND shares.receiver_id = "
           "alarm_messages.account_id AND shares.status = 'ACCEPT' AND CASE WHEN json_valid(shares.permission) THEN "
           "COALESCE(json_extract(shares.permission, '$.alarmMsg'), 0) ELSE 0 END = 0)";
}

// Brings an older store up to date and may run at each start: every step picks just what is still
// in the old form. The columns come before the transaction because the statements in it fill
// "created". False means a step failed.
bool ShareStore::migrate() {
    // Columns a store made before them lacks: when a share was made (seconds since 1970) and a personal
    // message's share.
    for (const auto& [table, column, definition] :
         {std::tuple{"shares", "created", "created REAL NOT NULL DEFAULT 0"},
          std::tuple{"personal_messages", "share_detail", "share_detail TEXT NOT NULL DEFAULT ''"}}) {
        // Looked up first because SQLite refuses to add a column that exists.
        bool found = false;
        for (const auto& row : _store.query(std::string("SELECT name FROM pragma_table_info('") + table + "')"))
            found = found || Store::text(row, 0) == column;
        if (!found && _store.execute(std::string("ALTER TABLE ") + table + " ADD COLUMN " + definition) < 0) return false;
    }
    return _store.transaction([&] {
        // The one state an older service knew was an accepted share.
        if (_store.execute("UPDATE shares SET status = 'ACCEPT' WHERE status = 'SHARED'") < 0) return false;
        // share_time is local time as text; the 'utc' modifier turns it into UTC before the
        // seconds are taken. Left at 0, an open offer would look decades old and be timed out at
        // the next look.
        if (_store.execute("UPDATE shares SET created = CAST(strftime('%s', share_time, 'utc') AS REAL) WHERE created = 0 "
                           "AND share_time != ''") < 0)
            return false;
        for (const char* table : {"shares", "share_codes"}) {
            // The tables differ in the column that names a row, which the update below needs.
            const std::string key = std::string(table) == "shares" ? "share_number" : "token_hash";
            // Fixed table and column names; the values are bound.
            bool failed = false;
            // Rows already kept as an object start with a brace and are left out, so a second run
            // rewrites nothing. "LIVE,PTZ" is rewritten as an object with view and ptz true and
            // the other rights false.
            const auto rows = _store.query("SELECT " + key + ", permission FROM " + table +
                                               " WHERE permission NOT LIKE '{%'",
                                           {}, &failed);
            // An empty result may also come from a failed query; the flag tells that apart from
            // having nothing to rewrite.
            if (failed) return false;
            for (const auto& row : rows)
                if (_store.execute("UPDATE " + std::string(table) + " SET permission = ? WHERE " + key + " = ?",
                                   {storedPermission(Store::text(row, 1)).dump(), Store::text(row, 0)}) != 1)
                    return false;
        }
        return true;
    });
}

// Gives the plain account name, not the bound phone that partyInfo() prefers; empty for an unknown
// id.
std::string ShareStore::accountName(long long accountId) {
    const auto rows = _store.query("SELECT account FROM accounts WHERE id = ?", {accountId});
    return rows.empty() ? std::string() : Store::text(rows[0], 0);
}

// The shorter form of partyInfo(), without picture and user id.
json ShareStore::userInfo(long long accountId) {
    const json party = partyInfo(accountId);
    return json{{"account", party["account"]}, {"nickname", party["nickname"]}};
}

// An account is named by its bound phone where it has one: shares are offered by phone number.
json ShareStore::partyInfo(long long accountId) {
    const auto rows = _store.query("SELECT account, nickname, icon, phone FROM accounts WHERE id = ?", {accountId});
    // An unknown account still gives all four keys, empty, so callers can read them without a
    // check.
    if (rows.empty()) return json{{"nickname", ""}, {"account", ""}, {"headPictureUrl", ""}, {"userId", ""}};
    const std::string icon = Store::text(rows[0], 2), phone = Store::text(rows[0], 3);
    return json{{"nickname", Store::text(rows[0], 1)},
                {"account", phone.empty() ? Store::text(rows[0], 0) : phone},
                {"headPictureUrl", icon.empty() || !iconURL ? std::string() : iconURL(accountId, icon)},
                {"userId", std::to_string(accountId)}};
}

// The condition is the rest of the statement, from WHERE on, and goes into the SQL as it stands.
// Anything from a request belongs in the values, in the order of the question marks.
std::vector<ShareStore::Share> ShareStore::sharesWhere(const std::string& condition, const std::vector<Store::Value>& values) {
    std::vector<Share> list;
    // The positions jump because the fields of Share stand in another order than the columns:
    // number, serial, permission, status, nickname, then owner, receiver and created.
    for (const auto& row : _store.query(kShareColumns + condition, values))
        list.push_back({Store::text(row, 0), Store::text(row, 1), Store::text(row, 4), Store::text(row, 5),
                        Store::text(row, 6), Store::integer(row, 2), Store::integer(row, 3), Store::real(row, 7)});
    return list;
}

// Nothing is found for a number that was replaced when its share was made again.
std::optional<ShareStore::Share> ShareStore::share(const std::string& number) {
    auto list = sharesWhere("WHERE share_number = ?", {number});
    if (list.empty()) return std::nullopt;
    return list.front();
}

// Counts what takes up a place on the device: 7 accepted shares and 2 open offers give 9. An open
// offer holds its place until it is answered, withdrawn or timed out.
long long ShareStore::inForce(const std::string& serial) {
    const auto rows = _store.query(std::string("SELECT COUNT(*) FROM shares WHERE serial = ? AND ") + kInForce, {serial});
    return rows.empty() ? 0 : Store::integer(rows[0], 0);
}

// Builds the full description from the Share handed in, not from its row. A caller that changed
// the row must change its copy as well, and remember() can describe a share that has no row. A
// device no longer known leaves its name and type empty.
json ShareStore::detailOf(const Share& share) {
    const auto device = _tables.device(share.serial);
    json receiver = partyInfo(share.receiverId);
    // The owner's own name for the receiver, where it gave one.
    if (!share.nickname.empty()) receiver["nickname"] = share.nickname;
    return json{{"shareNumber", share.number},
                {"deviceSn", share.serial},
                {"deviceName", device ? device->name : ""},
                {"channelId", "0"},
                {"channelName", device ? device->name : ""},
                {"channelType", device ? device->deviceType : ""},
                {"permission", storedPermission(share.permission)},
                {"shareStatus", share.status},
                {"shareUserInfo", partyInfo(share.ownerId)},
                {"sharedUserInfo", receiver}};
}

// An unknown number gives an empty object and no error.
json ShareStore::detail(const std::string& number) {
    const auto found = share(number);
    return found ? detailOf(*found) : json::object();
}

void ShareStore::expireOffers() {
    for (auto& offer : sharesWhere("WHERE status = 'INIT' AND created <= ?", {secondsNow() - kOfferLifetime})) {
        // Another request may have answered or expired it in between: only the one that changed it tells.
        if (_store.execute("UPDATE shares SET status = 'AUTO_CANCEL' WHERE share_number = ? AND status = 'INIT'",
                           {offer.number}) != 1)
            continue;
        // The copy was read as INIT, and tell() takes both its wording and the push's page from
        // the status. The owner alone is told, as the one waiting for an answer.
        offer.status = "AUTO_CANCEL";
        tell(offer, offer.ownerId);
    }
}

json ShareStore::deviceShares(const DeviceRow& device) {
    // Shares in every state are listed, oldest first, with the number settling equal times.
    // shareCount below is the length of this list, whereas the free places go by those in force.
    const auto list = sharesWhere("WHERE serial = ? ORDER BY created, share_number", {device.serial});
    // Held at 0 because control() adds shares without looking at the limit: one share over it
    // would otherwise show as -1.
    const long long free = std::max(0ll, kShareLimit - inForce(device.serial));
    json items = json::array();
    for (const auto& share : list) {
        json receiver = partyInfo(share.receiverId);
        // The owner's own name for the receiver goes before the one the receiver gave itself, as
        // in detailOf().
        if (!share.nickname.empty()) receiver["nickname"] = share.nickname;
        items.push_back({{"sharedUserInfo", receiver},
                         {"permission", storedPermission(share.permission)},
                         {"shareStatus", share.status},
                         {"shareNumber", share.number},
                         {"shareCount", (long long)list.size()},
                         {"freeMaxShareCount", free}});
    }
    return json{{"deviceSn", device.serial},
                {"deviceName", device.name},
                {"shareCount", (long long)list.size()},
                {"sharedList", items}};
}

// Describes the owner's devices with their shares in force. A serial given by the caller is taken
// even when nothing is shared, so its card can show a count of 0.
json ShareStore::ownerDevices(long long ownerId, const std::string& serial) {
    std::vector<std::string> serials;
    if (!serial.empty()) {
        serials.push_back(serial);
    } else {
        for (const auto& row : _store.query(std::string("SELECT DISTINCT serial FROM shares WHERE owner_id = ? AND ") +
                                                kInForce + " ORDER BY serial",
                                            {ownerId}))
            serials.push_back(Store::text(row, 0));
    }
    json items = json::array();
    for (const auto& each : serials) {
        const auto device = _tables.device(each);
        // A share row has its own owner_id, which need not match the device's present owner; a
        // device gone or held by another account is left out.
        if (!device || device->ownerId != ownerId) continue;
        const long long count = inForce(each);
        json item = {{"deviceName", device->name},
                     {"deviceSn", device->serial},
                     {"deviceType", device->deviceType},
                     {"freeMaxShareCount", std::max(0ll, kShareLimit - count)},
                     {"shareCount", count},
                     {"accessProtocol", device->accessProtocol}};
        // A recorder is shared whole: each of its channels counts the recorder's shares.
        if (device->deviceType != "IPC") {
            // Channels are numbered from 0, and since a share names a device and no channel, the
            // same count is repeated on each.
            json channels = json::array();
            for (int channel = 0; channel < device->channels; ++channel)
                channels.push_back({{"channelId", channel},
                                    {"channelName", _tables.channel(each, channel).name},
                                    {"channelType", "IPC"},
                                    {"shareCount", count}});
            item["channelList"] = channels;
        }
        items.push_back(std::move(item));
    }
    return items;
}

json ShareStore::receivedShares(long long receiverId, const std::string& serial) {
    // SHARED_CANCEL means the receiver took the share off its own list, so it is hidden here.
    // Shares it ignored, let time out or lost through the owner stay listed until it removes them
    // by changeStatus().
    const std::string condition = std::string("WHERE receiver_id = ? AND status != 'SHARED_CANCEL'") +
                                  (serial.empty() ? "" : " AND serial = ?") + " ORDER BY created DESC, share_number";
    // The serial is bound only when the condition has a place for it; the values must match the
    // question marks in number.
    const auto list = serial.empty() ? sharesWhere(condition, {receiverId}) : sharesWhere(condition, {receiverId, serial});
    json items = json::array();
    for (const auto& share : list) {
        const auto device = _tables.device(share.serial);
        // createTime is in milliseconds: a created of 1.5 seconds becomes 1500. A device no longer
        // known leaves its fields empty, yet the share is listed and can be removed.
        items.push_back({{"deviceName", device ? device->name : ""},
                         {"deviceSn", share.serial},
                         {"channelName", device ? device->name : ""},
                         {"shareNumber", share.number},
                         {"shareStatus", share.status},
                         {"createTime", (long long)std::llround(share.created * 1000)},
                         {"accessProtocol", device ? device->accessProtocol : ""},
                         {"permission", storedPermission(share.permission)},
                         {"shareUserInfo", userInfo(share.ownerId)}});
    }
    return items;
}

namespace {

// "yyyy-MM-dd HH:mm:ss" of a moment in seconds since 1970.
std::string timeText(double seconds) { return localTime(long(std::llround(seconds - double(std::time(nullptr))))); }

// The nickname where there is one, else the account, which partyInfo() has set to the bound phone
// if known.
std::string nameOf(const json& party) {
    const std::string nickname = party.value("nickname", ""), account = party.value("account", "");
    return nickname.empty() ? account : nickname;
}

}  // namespace

// Lists the offers this account has still to answer, newest first. It only reads: marking late
// offers and telling their owners is left to expireOffers().
json ShareStore::todos(long long receiverId) {
    json items = json::array();
    // An offer past its time is no to-do even before it is marked timed out.
    for (const auto& offer : sharesWhere("WHERE receiver_id = ? AND status = 'INIT' AND created > ? ORDER BY created DESC, "
                                         "share_number",
                                         {receiverId, secondsNow() - kOfferLifetime})) {
        // The serial stands in for the name of a device no longer known, so the sentence still
        // says what is offered.
        const auto device = _tables.device(offer.serial);
        items.push_back({{"content", nameOf(partyInfo(offer.ownerId)) + " shares \"" +
                                         (device ? device->name : offer.serial) + "\" with you"},
                         {"createTime", timeText(offer.created)},
                         {"shareNumber", offer.number},
                         {"deviceSn", offer.serial}});
    }
    return items;
}

// Words the change for the account that reads it, so the same state can give two sentences. The
// order of the tests counts: the receiver's cases come first, because ACCEPT told to the receiver
// means changed rights, while told to the owner it means the offer was taken.
std::string ShareStore::words(const Share& share, long long accountId, const json& detail) {
    const std::string device = detail["deviceName"].get<std::string>().empty() ? share.serial
                                                                               : detail["deviceName"].get<std::string>();
    const std::string owner = nameOf(detail["shareUserInfo"]), receiver = nameOf(detail["sharedUserInfo"]);
    if (accountId == share.receiverId && share.status == "INIT") return owner + " shares \"" + device + "\" with you";
    if (accountId == share.receiverId && share.status == "ACCEPT") return owner + " changed what you may do with \"" + device + "\"";
    // The two names are easily confused: SHARE_CANCEL is the owner's withdrawal, SHARED_CANCEL the
    // receiver's removal. The latter has no test of its own and is the last line's case.
    if (share.status == "SHARE_CANCEL") return owner + " stopped sharing \"" + device + "\" with you";
    if (share.status == "ACCEPT") return receiver + " accepted \"" + device + "\"";
    if (share.status == "IGNORE") return receiver + " ignored \"" + device + "\"";
    if (share.status == "AUTO_CANCEL") return receiver + " did not accept \"" + device + "\" in time";
    return receiver + " removed \"" + device + "\"";
}

// Leaves a personal message about a share without writing a share row or pushing. The caller sets
// the time, the unread mark and, if it likes, the number; with an empty one 12 random digits are
// used.
void ShareStore::remember(const std::string& serial, long long ownerId, long long receiverId, const json& permission,
                          const std::string& status, long long accountId, const std::string& time, bool unread,
                          const std::string& number) {
    // The 0 for the creation time does no harm, as neither detailOf() nor words() reads it.
    const Share share{number.empty() ? randomDigits(12) : number, serial, permission.dump(), status, "", ownerId, receiverId, 0};
    const json detail = detailOf(share);
    MessageStore(_store, _tables).addPersonal(accountId, words(share, accountId, detail), time, unread, detail.dump());
}

// Tells one account of a change already stored. The Share must carry the new status, since
// wording, detail and push are all drawn from it.
void ShareStore::tell(const Share& share, long long accountId) {
    const json detail = detailOf(share);
    // Called through this-> because the local variable of the same name hides the method.
    const std::string words = this->words(share, accountId, detail);
    // One text of the detail goes into both the message and the push, so the two cannot differ.
    const std::string now = localTime(), detailText = detail.dump();
    MessageStore messages(_store, _tables);
    std::string uuid;
    try {
        // The message comes first because the push refers to it by this uuid, as alarmUuid and as
        // msgId.
        uuid = messages.addPersonal(accountId, words, now, true, detailText).uuid;
    } catch (const Refusal&) {
        return;  // the change itself stands; a push would name no message
    }
    // The account's switch of user messages holds back the push, not the message.
    if (!push || !messages.pushAllowed(accountId, PushKind::Share)) return;
    // An offer opens the page to answer it on; any other change the message itself.
    const bool offer = share.status == "INIT";
    push(accountId, {{"message_type", "device_share_message"},
                     {"message_body", {{"alarmTime", now},
                                       {"alarmUuid", uuid},
                                       {"messageData", {{"msgType", offer ? 2 : 1},
                                                        {"msgId", uuid},
                                                        {"deviceSn", share.serial},
                                                        {"shareStatus", share.status},
                                                        {"shareDetail", detailText}}}}},
                     {"aps", {{"alert", {{"title", kTitle}, {"body", words}}}, {"sound", "default"}}}});
}

// Makes an open offer to the account with this phone number and returns the share's number. The
// receiver is told after the transaction, so no message speaks of a share that was not stored.
std::string ShareStore::offerTo(const DeviceRow& device, long long owner, const std::string& phone, const json& permission) {
    // By the bound phone only: an account's name is not what the page sends, and matching it would offer the
    // device to whoever chose a name that looks like the number.
    const auto rows = _store.query("SELECT id FROM accounts WHERE phone = ? ORDER BY id LIMIT 1", {phone});
    // An account without a bound phone reads as having an empty one, so an empty number must not
    // be allowed to match it.
    if (phone.empty() || rows.empty()) throw Refusal(kShareNoAccountCode, "no account has that phone number");
    const long long receiver = Store::integer(rows[0], 0);
    if (receiver == owner) throw Refusal(kShareToSelfCode, "a device is not shared with its owner");
    const std::string number = randomDigits(12);
    std::optional<Share> made;
    // The checks and the write share one transaction, so the limit is judged on the state the row
    // is written into. False from the lambda ends in the 500 below.
    const bool stored = _store.transaction([&] {
        const auto held = _store.query(std::string("SELECT 1 FROM shares WHERE serial = ? AND receiver_id = ? AND ") + kInForce,
                                       {device.serial, receiver});
        if (!held.empty()) throw Refusal(kSharedAlreadyCode, "the device is shared with that account already");
        // Comes after the check for a share already held, so a repeated offer is told so even when
        // the device is full.
        if (inForce(device.serial) >= kShareLimit) throw Refusal(kShareLimitCode, "the device is shared ten times already");
        // An ended share of the same receiver starts again as a new offer.
        if (_store.execute("INSERT INTO shares (share_number, serial, owner_id, receiver_id, permission, status, "
                           "share_time, created) VALUES (?, ?, ?, ?, ?, 'INIT', ?, ?) ON CONFLICT (serial, receiver_id) DO "
                           "UPDATE SET share_number = excluded.share_number, owner_id = excluded.owner_id, permission = "
                           "excluded.permission, status = 'INIT', nickname = '', share_time = excluded.share_time, "
                           "created = excluded.created",
                           {number, device.serial, owner, receiver, permission.dump(), localTime(), secondsNow()}) != 1)
            return false;
        // Read back from the store, so tell() describes the row as it was written, including the
        // nickname cleared for a share made again.
        made = share(number);
        return made.has_value();
    });
    if (!stored) throw Refusal(500, "cannot store the share");
    tell(*made, receiver);
    return number;
}

// Turns a code from code() into an accepted share. code() has checked the expiry by then; this
// method checks that the code still exists, by deleting it.
std::string ShareStore::receive(const Code& code, long long receiver) {
    const std::string& serial = code.serial;
    const long long owner = code.ownerId;
    const json permission = storedPermission(code.permission);
    // Refused before anything is touched, so an owner trying its own code does not use it up.
    if (receiver == owner) throw Refusal(kShareToSelfCode, "the owner does not receive its own device");
    const std::string number = randomDigits(12);
    std::optional<Share> made;
    const bool stored = _store.transaction([&] {
        // Here the state itself is needed, not just whether a share is in force: accepted is
        // refused, an open offer is taken over, an ended share is made again.
        const auto held = _store.query("SELECT status FROM shares WHERE serial = ? AND receiver_id = ?", {serial, receiver});
        const std::string before = held.empty() ? std::string() : Store::text(held[0], 0);
        // Stands before the code is deleted, so scanning a code for a device already held leaves
        // it for somebody else.
        if (before == "ACCEPT") throw Refusal(kSharedAlreadyCode, "the device is shared with that account already");
        // An open offer to the same receiver is taken by the code and counts once.
        if (before != "INIT" && inForce(serial) >= kShareLimit)
            throw Refusal(kShareLimitCode, "the device is shared ten times already");
        // Spent with the share it makes: two receivers at once cannot both use one code.
        if (_store.execute("DELETE FROM share_codes WHERE token_hash = ?", {code.tokenHash}) != 1)
            throw Refusal(kNotFound, "the code is unknown or expired");
        if (_store.execute("INSERT INTO shares (share_number, serial, owner_id, receiver_id, permission, status, "
                           "share_time, created) VALUES (?, ?, ?, ?, ?, 'ACCEPT', ?, ?) ON CONFLICT (serial, receiver_id) "
                           "DO UPDATE SET share_number = excluded.share_number, owner_id = excluded.owner_id, permission = "
                           "excluded.permission, status = 'ACCEPT', nickname = '', share_time = excluded.share_time, "
                           "created = excluded.created",
                           {number, serial, owner, receiver, permission.dump(), localTime(), secondsNow()}) != 1)
            return false;
        // The row now has a new number, even where an open offer was taken over; the offer's
        // number finds nothing any more.
        made = share(number);
        return made.has_value();
    });
    if (!stored) throw Refusal(500, "cannot store the share");
    // The owner is told, as the receiver did this itself; with the status ACCEPT the message reads
    // as an acceptance.
    tell(*made, owner);
    return number;
}

// Checks that the request's share belongs to the account and returns its number. With owner true
// the receiver does not pass; with false either side does.
std::string ShareStore::ownShare(long long accountId, const json& params, bool owner) {
    const std::string number = textOrNumber(params, "shareNumber", true);
    const auto rows = _store.query(owner ? "SELECT 1 FROM shares WHERE share_number = ? AND owner_id = ?"
                                         : "SELECT 1 FROM shares WHERE share_number = ? AND (owner_id = ? OR "
                                           "receiver_id = ?)",
                                   owner ? std::vector<Store::Value>{number, accountId}
                                         : std::vector<Store::Value>{number, accountId, accountId});
    // An unknown number and another account's share get the same refusal, so the answer does not
    // tell which numbers exist.
    if (rows.empty()) throw Refusal(kNotYoursCode, "the share is not this account's");
    return number;
}

// Moves a share to a new state if the account's side may do so, then tells the other side. A
// receiver may turn INIT into ACCEPT or IGNORE; an owner may turn INIT or ACCEPT into
// SHARE_CANCEL.
void ShareStore::changeStatus(long long accountId, const std::string& number, const std::string& status) {
    auto found = share(number);
    // Looked up again because the share may have been made anew, under another number, since
    // ownShare() ran.
    if (!found) throw Refusal(kNotYoursCode, "the share is not this account's");
    const std::string from = found->status;
    const bool receiver = found->receiverId == accountId, owner = found->ownerId == accountId;
    // The receiver answers an offer and removes what it holds or what ended; the owner withdraws a share in
    // force. Neither brings an ended share back, and neither takes the other side's word.
    const bool allowed =
        (receiver && from == "INIT" && (status == "ACCEPT" || status == "IGNORE")) ||
        (receiver && status == "SHARED_CANCEL" &&
         (from == "ACCEPT" || from == "IGNORE" || from == "AUTO_CANCEL" || from == "SHARE_CANCEL")) ||
        (owner && status == "SHARE_CANCEL" && (from == "INIT" || from == "ACCEPT"));
    // A word that is no known state is not repeated in the answer.
    if (!allowed) throw Refusal(kBadParameter, "the share cannot go from " + from + " to " + (isState(status) ? status : "that state"));
    // The old state is part of the condition. If the owner withdraws while the receiver accepts,
    // the later update finds another state, changes no row and is refused, so the first change
    // stands.
    if (_store.execute("UPDATE shares SET status = ? WHERE share_number = ? AND status = ?", {status, number, from}) != 1)
        throw Refusal(kBadParameter, "the share changed in between");
    found->status = status;
    // Removing an ended share from the receiver's list is no news to the owner.
    if (status == "SHARED_CANCEL" && from != "ACCEPT") return;
    // For example, a receiver's IGNORE of an open offer is told to the owner; removing that
    // ignored share later ended in the return above.
    tell(*found, receiver ? found->ownerId : found->receiverId);
}

// Replaces the whole set of rights; nothing is merged, so a right left out of the request is taken
// away.
void ShareStore::setPermission(long long ownerId, const std::string& number, const json& permission) {
    auto found = share(number);
    if (!found || found->ownerId != ownerId) throw Refusal(kNotYoursCode, "the share is not this account's");
    // An ended share keeps the rights it ended with; they can be changed while it is open or
    // accepted.
    if (found->status != "INIT" && found->status != "ACCEPT") throw Refusal(kBadParameter, "the share has ended");
    if (_store.execute("UPDATE shares SET permission = ? WHERE share_number = ?", {permission.dump(), number}) != 1)
        throw Refusal(500, "cannot store the permission");
    found->permission = permission.dump();
    // On an open offer the receiver reads the offer's wording again, and the push opens the page
    // to answer it on; on an accepted share it reads that its rights changed.
    tell(*found, found->receiverId);
}

void ShareStore::setNickname(long long ownerId, const std::string& number, const std::string& nickname) {
    const auto found = share(number);
    if (!found || found->ownerId != ownerId) throw Refusal(kNotYoursCode, "the share is not this account's");
    // Counted in characters, not bytes: twenty letters of two bytes each are 40 bytes and still
    // allowed. An empty name is refused, so a nickname can be replaced but not cleared here.
    const size_t length = characters(nickname);
    if (length < 1 || length > 20) throw Refusal(kBadParameter, "\"nickname\" must have 1 to 20 characters");
    _store.execute("UPDATE shares SET nickname = ? WHERE share_number = ?", {nickname, number});
}

// Ends the account's part in a device's sharing. An owner withdraws every share in force; any
// other kind of access is treated as a receiver giving up what it holds, which changes nothing
// where it holds none.
void ShareStore::cancelAll(long long accountId, const std::string& serial, DeviceAccess how) {
    if (how == DeviceAccess::Owner) {
        // Its codes go too: a code kept from before would give the device away again.
        _store.execute("DELETE FROM share_codes WHERE serial = ? AND owner_id = ?", {serial, accountId});
        // Open offers are withdrawn along with accepted shares. Each update repeats the state that
        // was read, so a share changed meanwhile is left alone and nobody is told of it.
        for (auto& each : sharesWhere(std::string("WHERE serial = ? AND owner_id = ? AND ") + kInForce, {serial, accountId}))
            if (_store.execute("UPDATE shares SET status = 'SHARE_CANCEL' WHERE share_number = ? AND status = ?",
                               {each.number, each.status}) == 1) {
                each.status = "SHARE_CANCEL";
                tell(each, each.receiverId);
            }
        return;
    }
    // Accepted shares alone are given up: an open offer stays open and is answered through
    // changeStatus().
    for (auto& each : sharesWhere("WHERE serial = ? AND receiver_id = ? AND status = 'ACCEPT'", {serial, accountId}))
        if (_store.execute("UPDATE shares SET status = 'SHARED_CANCEL' WHERE share_number = ? AND status = 'ACCEPT'",
                           {each.number}) == 1) {
            each.status = "SHARED_CANCEL";
            tell(each, each.ownerId);
        }
}

// Sets shares up directly: a state is written without the rules of changeStatus(), the limit is
// not looked at and nobody is told. The share is found by its number, or by device and account,
// where accountOf turns the given name into an id.
json ShareStore::control(const json& params, const std::function<std::optional<long long>(const std::string&)>& accountOf) {
    std::string number = textOrNumber(params, "shareNumber", false);
    const std::string status = text(params, "shareStatus", false, 32);
    if (!status.empty() && !isState(status)) throw Refusal(kBadParameter, "\"shareStatus\" is not a share state");
    if (number.empty()) {
        const std::string serial = text(params, "deviceSn", true, 64);
        const auto receiver = accountOf(text(params, "account", true, 256));
        if (!receiver) throw Refusal(kNotFound, "no such account");
        // Has to be a real true: a 1 or the text "true" leads to the lookup of an existing share
        // instead.
        if (const auto add = params.find("add"); add != params.end() && add->is_boolean() && add->get<bool>()) {
            const auto device = _tables.device(serial);
            if (!device) throw Refusal(kNotFound, "no such device");
            if (device->ownerId == *receiver) throw Refusal(kShareToSelfCode, "a device is not shared with its owner");
            // The share gets a fresh number also where the pair had one before, so that the lines
            // below act on the row just written. Without a shareStatus it starts as accepted.
            number = randomDigits(12);
            _store.execute("INSERT INTO shares (share_number, serial, owner_id, receiver_id, permission, status, share_time, "
                           "created) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (serial, receiver_id) DO UPDATE SET "
                           "share_number = excluded.share_number, permission = excluded.permission, status = "
                           "excluded.status, share_time = excluded.share_time, created = excluded.created",
                           {number, serial, device->ownerId, *receiver, permissionOf(params).dump(),
                            status.empty() ? std::string("ACCEPT") : status, localTime(), secondsNow()});
        } else {
            const auto rows = _store.query("SELECT share_number FROM shares WHERE serial = ? AND receiver_id = ?",
                                           {serial, *receiver});
            if (rows.empty()) throw Refusal(kNotFound, "no such share");
            number = Store::text(rows[0], 0);
        }
    }
    // Covers a number given in the request as well as an insert that did not take place.
    if (!share(number)) throw Refusal(kNotFound, "no such share");
    if (!status.empty()) _store.execute("UPDATE shares SET status = ? WHERE share_number = ?", {status, number});
    if (params.contains("ageSeconds")) {
        // Makes a share look older than it is. With 172800, which is 48 hours, an open offer is
        // late at once and the next look times it out. The text in share_time is moved along, so
        // both columns name the same moment.
        const double created = secondsNow() - double(integer(params, "ageSeconds", 0));
        _store.execute("UPDATE shares SET created = ?, share_time = ? WHERE share_number = ?", {created, timeText(created), number});
    }
    if (params.contains("createTime")) {
        // Given in milliseconds: 1500 becomes 1.5 seconds. Coming after ageSeconds, it wins when a
        // request holds both.
        const double created = double(integer(params, "createTime", 0)) / 1000;
        _store.execute("UPDATE shares SET created = ?, share_time = ? WHERE share_number = ?", {created, timeText(created), number});
    }
    return detail(number);
}

// Returns the token itself, which cannot be had again later because the row keeps its hash. The
// lifetime is in seconds and counts from now.
std::string ShareStore::createCode(const std::string& serial, long long owner, const json& permission, double lifetime) {
    const std::string token = randomToken(24);
    if (_store.execute("INSERT INTO share_codes (token_hash, serial, owner_id, permission, expires) VALUES (?, ?, ?, ?, ?)",
                       {sha256Hex(token), serial, owner, permission.dump(), secondsNow() + lifetime}) != 1)
        throw Refusal(500, "cannot store the share code");
    return token;
}

// Only the token's hash is kept; a code works until it expires or is received once.
ShareStore::Code ShareStore::code(const json& params) {
    // The token is hashed first and looked up by that hash, so the store need not hold the token
    // to recognise it.
    const auto rows = _store.query("SELECT serial, owner_id, permission, expires, token_hash FROM share_codes WHERE "
                                   "token_hash = ?",
                                   {sha256Hex(text(params, "shareToken", true, 256))});
    // A code is dead at the very second it expires: made at time t with a lifetime of 600, it is
    // refused from t + 600 on.
    if (rows.empty() || Store::real(rows[0], 3) <= secondsNow()) throw Refusal(kNotFound, "the code is unknown or expired");
    // The hash goes along so that receive() and spend() can delete this one code without the
    // token.
    return {Store::text(rows[0], 0), Store::integer(rows[0], 1), Store::text(rows[0], 2), Store::text(rows[0], 4)};
}

// Gives the receiver of an accepted share a password for the device's streams, one for each
// purpose, and keeps its hash for loginOf(). The result is empty when there is no accepted share
// or the store fails.
std::string ShareStore::issueLogin(Store& store, const std::string& key, const std::string& serial, long long receiverId,
                                   const std::string& purpose) {
    const auto rows = store.query("SELECT share_number FROM shares WHERE serial = ? AND receiver_id = ? AND status = "
                                  "'ACCEPT'",
                                  {serial, receiverId});
    if (rows.empty()) return {};
    const std::string number = Store::text(rows[0], 0);
    // A share made again has a new number, so a login of the old one is no longer any share's.
    const std::string login = hmacSha256Hex(key, "share stream login\n" + serial + "\n" + number + "\n" + purpose).substr(0, 32);
    // There is one row for each device, receiver and purpose; the login of a share made again
    // overwrites the old one's hash.
    if (store.execute("INSERT INTO share_logins (serial, receiver_id, purpose, share_number, login_hash) VALUES (?, ?, ?, "
                      "?, ?) ON CONFLICT (serial, receiver_id, purpose) DO UPDATE SET share_number = "
                      "excluded.share_number, login_hash = excluded.login_hash",
                      {serial, receiverId, purpose, number, sha256Hex(login)}) < 0)
        return {};
    return login;
}

// Finds which share a stream password belongs to, with its purpose and its present rights; nullopt
// if it fits none on this device.
std::optional<ShareStore::Login> ShareStore::loginOf(Store& store, const std::string& serial, const std::string& password) {
    if (password.empty()) return std::nullopt;
    const std::string hash = sha256Hex(password);
    // The join ties a login to the share's present number and to the state ACCEPT. A share that
    // ends or is made again thus loses its logins at once, with no need to delete their rows.
    const auto rows = store.query("SELECT share_logins.login_hash, shares.share_number, share_logins.purpose, "
                                  "shares.permission FROM share_logins JOIN shares ON shares.share_number = "
                                  "share_logins.share_number AND shares.serial = share_logins.serial AND "
                                  "shares.receiver_id = share_logins.receiver_id WHERE share_logins.serial = ? AND "
                                  "shares.status = 'ACCEPT'",
                                  {serial});
    // In the condition below the comparison stands left of !found: the other way round, && would
    // skip it for the rows after a match.
    std::optional<Login> found;
    // Every row is compared, so the time tells nothing of which one matched.
    for (const auto& row : rows)
        if (constantTimeEqual(hash, Store::text(row, 0)) && !found)
            found = Login{Store::text(row, 1), Store::text(row, 2), Store::text(row, 3)};
    return found;
}

// Lets a caller that holds a share number look again whether the share still stands. It returns
// the stored text, to be read by grants() or storedPermission(), or an empty one once the share
// has ended or its number was replaced.
std::string ShareStore::permissionInForce(Store& store, const std::string& shareNumber) {
    const auto rows = store.query("SELECT permission FROM shares WHERE share_number = ? AND status = 'ACCEPT'",
                              {shareNumber});
    return rows.empty() ? std::string() : Store::text(rows[0], 0);
}

// Uses up a code without making a share. A code already gone is no error here, unlike in
// receive(), where the deletion decides who gets the share.
void ShareStore::spend(const Code& code) {
    _store.execute("DELETE FROM share_codes WHERE token_hash = ?", {code.tokenHash});
}

}  // namespace LocalCloud
