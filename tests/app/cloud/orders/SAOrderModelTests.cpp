// The order record as the mapper reads it: every member by name, "id" into otherId, 64-bit numbers.

#include <gtest/gtest.h>

#include "cloud/SAOrderModel.h"

// Parses JSON texts with PlistValue, hands them to SAOrderModel::fromKeyValues and compares the
// members of the model that comes back. The first test reads one complete order; the second runs a
// table of partial and oddly typed objects, which still give a model, and of replies that are no
// object, which give none.
TEST(SAOrderModel, ReadsEveryMemberAndTheIdWithoutCuttingIt) {
    const std::string reply = R"({"id": 9007199254740000, "amount": 4294967395, "channelId": 4294967301,
        "createTime": "2026-01-02 10:20:30", "deviceSn": "CAM1", "expireDays": 30, "orderNumber": "NO1",
        "orderStatus": "PAID", "storageDays": 7, "storageId": "CS7", "storageName": "7-day loop",
        "storageType": "DYNAMIC", "tenantId": "t", "updateTime": "2026-01-02 11:00:00", "userId": "u"})";
    auto model = SAOrderModel::fromKeyValues(PlistValue(reply));
    ASSERT_TRUE(model);
    // Three values do not fit 32 bits, so a cut would show: 4294967395 is 2^32 + 99 and would come
    // out as 99, 4294967301 is 2^32 + 5 and would come out as 5.
    EXPECT_EQ(model->otherId, 9007199254740000LL);
    EXPECT_EQ(model->amount, 4294967395LL);
    EXPECT_EQ(model->channelId, 4294967301LL);
    EXPECT_EQ(model->createTime, "2026-01-02 10:20:30");
    EXPECT_EQ(model->deviceSn, "CAM1");
    EXPECT_EQ(model->expireDays, 30);
    EXPECT_EQ(model->orderNumber, "NO1");
    EXPECT_TRUE(model->isPaid());
    EXPECT_FALSE(model->isWaitPay());
    EXPECT_EQ(model->storageDays, 7);
    EXPECT_EQ(model->storageId, "CS7");
    EXPECT_EQ(model->storageName, "7-day loop");
    EXPECT_EQ(model->storageType, "DYNAMIC");
    EXPECT_EQ(model->tenantId, "t");
    EXPECT_EQ(model->updateTime, "2026-01-02 11:00:00");
    EXPECT_EQ(model->userId, "u");
}

TEST(SAOrderModel, LenientReadsAndWhatIsNoOrder) {
    struct Case {
        const char* reply;
        bool made;
        long long otherId, amount;
        std::string orderNumber;
    };
    // Digits in a text are read as a number and the number 42 as text; a member that is null, an
    // object or an array reads as zero or empty. An object without members still makes a model.
    const Case cases[] = {
        {R"({"id": "5000000001", "amount": "1999", "orderNumber": 42})", true, 5000000001LL, 1999, "42"},
        {R"({"id": null, "amount": null, "orderNumber": null})", true, 0, 0, ""},
        {R"({"id": {"x": 1}, "amount": [1]})", true, 0, 0, ""},
        {R"({})", true, 0, 0, ""},
        {R"([1, 2])", false, 0, 0, ""},
        {R"("order")", false, 0, 0, ""},
        {R"(not json)", false, 0, 0, ""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.reply);
        auto model = SAOrderModel::fromKeyValues(PlistValue(std::string(item.reply)));
        ASSERT_EQ(bool(model), item.made);
        // The check above has already matched a missing model against the case, and there are no
        // members left to compare.
        if (!model) continue;
        EXPECT_EQ(model->otherId, item.otherId);
        EXPECT_EQ(model->amount, item.amount);
        EXPECT_EQ(model->orderNumber, item.orderNumber);
    }
    EXPECT_FALSE(SAOrderModel::fromKeyValues(PlistValue()));
}
