/*
 * Keeps cloud-storage orders in one SQL table and takes them from WAIT_PAY to PAID or CANCELLED. A
 * purchase stores the order and hands out a payment text signed with the service's key; notify()
 * accepts that text back, checks signature, order, amount and status, marks the order paid and
 * then has the package given. No timer runs: overdue orders are cancelled by expire(), which the
 * lookups call before they read. prepare() has to succeed first, since the other database calls
 * need its table.
 */
#include "CloudOrderStore.h"

#include <ctime>
#include <utility>
#include <vector>

#include "DeviceServiceMembers.h"
#include "Secrets.h"

namespace LocalCloud {

namespace {

// The first order's id: past 2^32, so a reader that keeps ids in 32 bits is caught at once.
constexpr long long kFirstOrderId = 6'000'000'001;

// The package's terms and price are copied into each order, so an order keeps what was bought even
// if the goods change. "create_text" and "update_text", when not null, are shown in place of the
// numeric times.
constexpr const char* kOrderTable = R"SQL(
CREATE TABLE IF NOT EXISTS cloud_orders (
    id INTEGER PRIMARY KEY,
    order_number TEXT NOT NULL UNIQUE,
    account_id INTEGER NOT NULL,
    package_id INTEGER NOT NULL,
    storage_id TEXT NOT NULL,
    storage_type TEXT NOT NULL,
    storage_name TEXT NOT NULL,
    storage_days INTEGER NOT NULL,
    expire_days INTEGER NOT NULL,
    serial TEXT NOT NULL,
    channel INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    status TEXT NOT NULL,
    created INTEGER NOT NULL,
    updated INTEGER,
    create_text TEXT,
    update_text TEXT))SQL";
// Serves the account's order list, which filters by account and walks the ids downwards.
constexpr const char* kOrderIndex = "CREATE INDEX IF NOT EXISTS cloud_orders_account ON cloud_orders (account_id, id)";

// The order of these columns must match the Column enum below, as rows are read by position.
constexpr const char* kOrderColumns =
    "SELECT id, order_number, account_id, package_id, storage_id, storage_type, storage_name, storage_days, "
    "expire_days, serial, channel, amount, status, created, updated, create_text, update_text FROM cloud_orders ";
// Positions in the row kOrderColumns selects. A new column has to be put at the same place in
// both, or the later ones are read wrongly.
enum Column {
    kId, kNumber, kAccount, kPackage, kStorageId, kStorageType, kStorageName, kStorageDays, kExpireDays, kSerial,
    kChannel, kAmount, kStatus, kCreated, kUpdated, kCreateText, kUpdateText
};

long long now() { return static_cast<long long>(std::time(nullptr)); }

// "yyyy-MM-dd HH:mm:ss" in local time, as the order pages read it.
std::string timeText(long long seconds) {
    const std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // The _r form fills the caller's own struct, where localtime would share one static buffer
    // between threads.
    localtime_r(&moment, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
    return buffer;
}

std::string compactTime(long long seconds) {
    // Keeps only the digits of the time text, which gives the 14 characters of yyyyMMddHHmmss.
    std::string text = timeText(seconds);
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

bool isNull(const Store::Row& row, size_t column) {
    // A column beyond the row's end counts as null too, and that test comes first so the row is
    // not read out of bounds.
    return column >= row.size() || std::holds_alternative<std::nullptr_t>(row[column]);
}

// The members of a payment text, in their order; the signature signs everything before "&sign=".
struct PaymentText {
    std::string orderNumber;
    long long amount = 0;
};

// Takes the four members in exactly this order. "orderNumber=CS1&amount=990&nonce=ab&sign=ff"
// gives order CS1, amount 990, the signed part "orderNumber=CS1&amount=990&nonce=ab" and the
// signature "ff". The signed part is also set when the amount turns out to be unreadable; if the
// text breaks off earlier, both outputs stay as they were.
std::optional<PaymentText> parsePaymentText(const std::string& text, std::string* signedPart, std::string* signature) {
    static const char* const kNames[] = {"orderNumber", "amount", "nonce", "sign"};
    std::vector<std::string> values;
    size_t start = 0;
    for (const char* name : kNames) {
        const std::string prefix = std::string(name) + "=";
        // start is at most the text's length, because it lies one past a "&" that was found, so
        // compare() does not throw; a text that ends there just fails to match.
        if (text.compare(start, prefix.size(), prefix) != 0) return std::nullopt;
        // The signature runs to the end of the text, so anything appended becomes part of it and
        // makes the comparison fail.
        const size_t end = std::string(name) == "sign" ? text.size() : text.find('&', start);
        if (end == std::string::npos) return std::nullopt;
        values.push_back(text.substr(start + prefix.size(), end - start - prefix.size()));
        // One less than start leaves out the "&" before "sign=". "sign" comes last, so start is
        // above 0 here.
        if (std::string(name) == "sign") *signedPart = text.substr(0, start - 1);
        start = end + 1;
    }
    const std::string& amount = values[1];
    // Fifteen digits fit a long long, so std::stoll below cannot overflow.
    if (values[0].empty() || amount.empty() || amount.size() > 15 ||
        amount.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    *signature = values[3];
    return PaymentText{values[0], std::stoll(amount)};
}

}  // namespace

CloudOrderStore::CloudOrderStore(Store& store, std::string key, std::string tenantId)
    : _store(store), _key(std::move(key)), _tenantId(std::move(tenantId)) {}

bool CloudOrderStore::prepare(std::string* error) {
    // Both statements do nothing when the table and index exist, so this can run at every start.
    // The return uses the comma operator: it stores the message, then gives false, so error must
    // not be null.
    if (_store.execute(kOrderTable) < 0 || _store.execute(kOrderIndex) < 0)
        return *error = "cannot make the cloud-storage orders' table", false;
    return true;
}

// Built once and shared, which lets package() hand out pointers into it. These ids also lie past
// 2^32, as the order ids do.
const json& CloudOrderStore::goods() {
    // expireType: 10 a month, 20 a quarter, 30 half a year, 40 a year, 50 two years.
    static const json kGoods = json::array({
        {{"id", 5'000'000'001LL}, {"storageId", "CS-D7-M"}, {"storageType", "DYNAMIC"},
         {"storageName", "7-day alarm recording"}, {"storageDays", 7}, {"expireDays", 30},
         {"storageDesc", "Alarm clips kept for 7 days, for a month"}, {"expireType", 10}, {"price", 990}},
        {{"id", 5'000'000'002LL}, {"storageId", "CS-F7-Q"}, {"storageType", "FULLTIME"},
         {"storageName", "7-day all-day recording"}, {"storageDays", 7}, {"expireDays", 90},
         {"storageDesc", "Every hour kept for 7 days, for a quarter"}, {"expireType", 20}, {"price", 4575}},
        {{"id", 5'000'000'003LL}, {"storageId", "CS-D30-H"}, {"storageType", "DYNAMIC"},
         {"storageName", "30-day alarm recording"}, {"storageDays", 30}, {"expireDays", 180},
         {"storageDesc", "Alarm clips kept for 30 days, for half a year"}, {"expireType", 30}, {"price", 8800}},
        {{"id", 5'000'000'004LL}, {"storageId", "CS-F30-Y"}, {"storageType", "FULLTIME"},
         {"storageName", "30-day all-day recording"}, {"storageDays", 30}, {"expireDays", 365},
         {"storageDesc", "Every hour kept for 30 days, for a year"}, {"expireType", 40}, {"price", 29900}},
        {{"id", 5'000'000'005LL}, {"storageId", "CS-F7-2Y"}, {"storageType", "FULLTIME"},
         {"storageName", "7-day all-day recording, two years"}, {"storageDays", 7}, {"expireDays", 730},
         {"storageDesc", "Every hour kept for 7 days, for two years"}, {"expireType", 50}, {"price", 15800}},
    });
    return kGoods;
}

// The pointer leads into the static list, so it stays valid and the caller does not own it. Null
// means that no package has the id.
const json* CloudOrderStore::package(long long id) {
    for (const auto& item : goods())
        if (item["id"].get<long long>() == id) return &item;
    return nullptr;
}

std::string CloudOrderStore::prepayInfo(const std::string& orderNumber, long long amount) const {
    // The random nonce makes each text for the same order different. The signature covers
    // everything before "&sign=", so a changed order number or amount no longer matches it.
    const std::string text = "orderNumber=" + orderNumber + "&amount=" + std::to_string(amount) + "&nonce=" + randomToken(8);
    return text + "&sign=" + hmacSha256Hex(_key, text);
}

void CloudOrderStore::expire() {
    const long long moment = now();
    // The time of cancellation is when the window closed, created plus the window, and not when
    // this happened to run. An order exactly that old is already cancelled. Clearing "update_text"
    // lets the new time show.
    _store.execute("UPDATE cloud_orders SET status = 'CANCELLED', updated = created + ?, update_text = NULL "
                   "WHERE status = 'WAIT_PAY' AND created + ? <= ?",
                   {kOrderPayWindowSeconds, kOrderPayWindowSeconds, moment});
}

std::optional<Store::Row> CloudOrderStore::row(const std::string& orderNumber) {
    // Run before the query, so no caller sees an overdue order as still waiting.
    expire();
    const auto rows = _store.query(kOrderColumns + std::string("WHERE order_number = ?"), {orderNumber});
    if (rows.empty()) return std::nullopt;
    return rows[0];
}

json CloudOrderStore::orderJson(const Store::Row& row) const {
    const std::string created = isNull(row, kCreateText) ? timeText(Store::integer(row, kCreated)) : Store::text(row, kCreateText);
    // A set text wins, then the numeric time; an order without either, such as one just bought,
    // shows an empty text.
    const std::string updated = !isNull(row, kUpdateText) ? Store::text(row, kUpdateText)
                                : isNull(row, kUpdated)   ? std::string()
                                                          : timeText(Store::integer(row, kUpdated));
    return json{{"id", Store::integer(row, kId)},
                {"orderNumber", Store::text(row, kNumber)},
                {"orderStatus", Store::text(row, kStatus)},
                {"amount", Store::integer(row, kAmount)},
                {"deviceSn", Store::text(row, kSerial)},
                {"channelId", Store::integer(row, kChannel)},
                {"createTime", created},
                {"updateTime", updated},
                {"tenantStorageId", Store::integer(row, kPackage)},
                {"storageId", Store::text(row, kStorageId)},
                {"storageType", Store::text(row, kStorageType)},
                {"storageName", Store::text(row, kStorageName)},
                {"storageDays", Store::integer(row, kStorageDays)},
                {"expireDays", Store::integer(row, kExpireDays)},
                {"tenantId", _tenantId},
                {"userId", std::to_string(Store::integer(row, kAccount))}};
}

std::string CloudOrderStore::insert(long long accountId, const json& package, const std::string& serial, long long channel) {
    const long long moment = now();
    // A number taken already (a random clash) is drawn again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // "CS", the 14 digits of the time and 8 random digits make 24 characters. The time stays
        // the same over the attempts; only the random digits change.
        const std::string number = "CS" + compactTime(moment) + randomDigits(8);
        // The id is worked out inside the INSERT itself. In an empty table MAX(id) + 1 is null, so
        // COALESCE takes 6000000001, and the next order gets 6000000002.
        const long long added = _store.execute(
            "INSERT INTO cloud_orders (id, order_number, account_id, package_id, storage_id, storage_type, storage_name, "
            "storage_days, expire_days, serial, channel, amount, status, created) VALUES ((SELECT COALESCE(MAX(id) + 1, ?) "
            "FROM cloud_orders), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'WAIT_PAY', ?)",
            {kFirstOrderId, number, accountId, package["id"].get<long long>(), package["storageId"].get<std::string>(),
             package["storageType"].get<std::string>(), package["storageName"].get<std::string>(),
             package["storageDays"].get<long long>(), package["expireDays"].get<long long>(), serial, channel,
             package["price"].get<long long>(), moment});
        // Anything but one added row leads to another attempt, whatever the reason, and after four
        // of them the purchase is refused.
        if (added == 1) return number;
    }
    throw Refusal(500, "cannot store the order");
}

json CloudOrderStore::purchase(long long accountId, const json& package, const std::string& serial, long long channel) {
    // The order is stored before its payment text is made, so no text goes out for an order that
    // could not be kept.
    const std::string number = insert(accountId, package, serial, channel);
    return json{{"orderNumber", number}, {"prepayInfo", prepayInfo(number, package["price"].get<long long>())}};
}

json CloudOrderStore::ordersOf(long long accountId, long long startId, long long size) {
    expire();
    json items = json::array();
    // Pages go by id and not by offset, so new orders do not shift them. With ids ending in 1 to 5
    // and a size of 2, start 0 gives 5 and 4, and start 4 then gives 3 and 2. The start id is
    // bound twice, once for each of its placeholders.
    for (const auto& found : _store.query(kOrderColumns + std::string("WHERE account_id = ? AND (? = 0 OR id < ?) "
                                                                      "ORDER BY id DESC LIMIT ?"),
                                          {accountId, startId, startId, size}))
        items.push_back(orderJson(found));
    return json{{"items", std::move(items)}};
}

json CloudOrderStore::order(long long accountId, const std::string& orderNumber) {
    const auto found = row(orderNumber);
    // An unknown order and another account's order get the same refusal, so the answer does not
    // tell whether the number exists.
    if (!found || Store::integer(*found, kAccount) != accountId) throw Refusal(kNotYoursCode, "the order is not this account's");
    return orderJson(*found);
}

json CloudOrderStore::payAgain(long long accountId, const std::string& orderNumber) {
    // order() checks the owner and cancels overdue orders first, so the status tested below is
    // current.
    const json current = order(accountId, orderNumber);
    if (current["orderStatus"] != "WAIT_PAY")
        throw Refusal(kOrderNotPayableCode, "the order is " + current["orderStatus"].get<std::string>() + ", not waiting for payment");
    // The amount comes from the stored order, not from the goods. The order itself is not changed.
    return json{{"orderNumber", orderNumber}, {"prepayInfo", prepayInfo(orderNumber, current["amount"].get<long long>())}};
}

json CloudOrderStore::notify(const std::string& text, const std::string& resultStatus, const PaidHook& onPaid) {
    std::string signedPart, signature;
    const auto payment = parsePaymentText(text, &signedPart, &signature);
    // The expected signature is made for any text, so a malformed one costs the same as a forged one.
    const std::string expected = hmacSha256Hex(_key, signedPart);
    // Takes a time that does not depend on where the two texts first differ.
    const bool genuine = constantTimeEqual(expected, signature);
    if (!payment || !genuine) throw Refusal(kOrderNotPayableCode, "the payment text is not the service's");
    // The lookup cancels overdue orders, so a notice that comes after the payment window finds
    // CANCELLED and is refused below.
    const auto found = row(payment->orderNumber);
    if (!found || Store::integer(*found, kAmount) != payment->amount)
        throw Refusal(kOrderNotPayableCode, "the payment text names no order of the service");
    const auto answer = [&](const std::string& status) {
        return json{{"orderNumber", payment->orderNumber}, {"orderStatus", status}};
    };
    const std::string status = Store::text(*found, kStatus);
    // A notice told again for a paid order.
    if (status == "PAID") return answer(status);
    if (status != "WAIT_PAY") throw Refusal(kOrderNotPayableCode, "the order is " + status + ", not waiting for payment");
    // Only "9000" counts as paid. Another result leaves the order as it is and answers WAIT_PAY,
    // so it can still be paid.
    if (resultStatus != "9000") return answer(status);
    // One notice wins the change; the package is given outside a transaction of ours (its store may open one).
    if (_store.execute("UPDATE cloud_orders SET status = 'PAID', updated = ?, update_text = NULL "
                       "WHERE order_number = ? AND status = 'WAIT_PAY'",
                       {now(), payment->orderNumber}) != 1) {
        // The UPDATE changed no row, so the order may have left WAIT_PAY since it was read. If
        // another notice has paid it, this one succeeds as well; otherwise it is an error.
        const auto again = row(payment->orderNumber);
        if (again && Store::text(*again, kStatus) == "PAID") return answer("PAID");
        throw Refusal(500, "cannot store the payment");
    }
    // Read again so that the hook gets the order with its PAID status and time of payment.
    const auto updated = _store.query(kOrderColumns + std::string("WHERE order_number = ?"), {payment->orderNumber});
    // Without a hook the payment stands by itself. With one, a vanished row or a false answer
    // undoes the payment.
    if (onPaid && (updated.empty() || !onPaid(orderJson(updated[0]), Store::integer(updated[0], kAccount)))) {
        // Back to waiting, so that the provider's next notice can try again; the time goes too, as
        // a waiting order has none.
        _store.execute("UPDATE cloud_orders SET status = 'WAIT_PAY', updated = NULL WHERE order_number = ?",
                       {payment->orderNumber});
        throw Refusal(500, "cannot give the channel its package");
    }
    return answer("PAID");
}

json CloudOrderStore::control(const json& params, const std::function<std::optional<long long>(const std::string&)>& accountOf) {
    // "add" creates orders and returns their numbers; without it the call changes the one order
    // named by "orderNumber" and returns it.
    if (params.contains("add")) {
        const long long count = integer(params, "add", 0);
        if (count < 1 || count > 1000) throw Refusal(kBadParameter, "\"add\" from 1 to 1000");
        const auto owner = accountOf(text(params, "account", false, 128));
        if (!owner) throw Refusal(kNotFound, "no such account");
        const long long packageId = integer(params, "packageId", goods()[0]["id"].get<long long>());
        const json* chosen = package(packageId);
        if (!chosen) throw Refusal(kNotFound, "no such package");
        const std::string serial = text(params, "deviceSn", true, 64);
        const long long channel = integer(params, "channelId", 0);
        json numbers = json::array();
        // The whole batch runs in one transaction. The package and the account were looked up
        // before it, so only the inserts are inside.
        const bool stored = _store.transaction([&] {
            for (long long i = 0; i < count; ++i) numbers.push_back(insert(*owner, *chosen, serial, channel));
            return true;
        });
        if (!stored) throw Refusal(500, "cannot store the orders");
        return json{{"orderNumbers", std::move(numbers)}};
    }
    const std::string number = text(params, "orderNumber", true, 64);
    const auto found = row(number);
    if (!found) throw Refusal(kNotFound, "no such order");
    // An age of 3600 puts the creation one hour back. The shown text is cleared so that it follows
    // the new time, which is why "createTime" is applied after this.
    if (params.contains("ageSeconds")) {
        const long long age = integer(params, "ageSeconds", 0);
        _store.execute("UPDATE cloud_orders SET created = ?, create_text = NULL WHERE order_number = ?", {now() - age, number});
    }
    if (params.contains("createTime"))
        _store.execute("UPDATE cloud_orders SET create_text = ? WHERE order_number = ?", {text(params, "createTime", false, 64), number});
    if (params.contains("status")) {
        const std::string status = text(params, "status", true, 32);
        // A waiting order has no time of payment or cancellation; any other state has one, now unless given.
        _store.execute("UPDATE cloud_orders SET status = ?, updated = ?, update_text = NULL WHERE order_number = ?",
                       {status, status == "WAIT_PAY" ? Store::Value(nullptr) : Store::Value(now()), number});
    }
    // Applied after "status", which clears this text; the other way round a given "updateTime"
    // would be lost.
    if (params.contains("updateTime"))
        _store.execute("UPDATE cloud_orders SET update_text = ? WHERE order_number = ?", {text(params, "updateTime", false, 64), number});
    // This lookup runs expire() again, so a waiting order just aged past the payment window comes
    // back as CANCELLED.
    const auto changed = row(number);
    json answer = orderJson(*changed);
    // Only the member's presence counts, not its value. The text is signed for the stored amount,
    // whatever the order's status.
    if (params.contains("prepayInfo")) answer["prepayInfo"] = prepayInfo(number, Store::integer(*changed, kAmount));
    return answer;
}

}  // namespace LocalCloud
