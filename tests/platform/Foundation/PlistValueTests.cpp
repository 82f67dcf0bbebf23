/*
 * Checks how text turns into numbers, how a nested value converts, copies, moves and compares, how
 * an error describes itself, and how objects report their class and hand out weak references. The
 * tests build their own values and share no state. The small classes declared between them give
 * the object checks a namespace, a base and a derived class. Where a value is reassigned or the
 * last owner lets go, the expectations that follow depend on that order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"
#include "Foundation/PlistValue.h"

namespace {

struct NumericCase {
    const char* text;
    int intValue;
    long long longLongValue;
    double doubleValue;
    bool boolValue;
};

TEST(NSStringNumeric, ReadsThePrefixAsThePlatformDoes) {
    // The four readings of one text may disagree. "1e3" stops at the e for the integers and gives
    // 1, while the double reads 1000; ".5" is 0.5 as a double yet false as a bool; "YES" is true
    // yet 0 as a number. Values out of range clamp: 99999999999 gives 2147483647 as an int but
    // fits a long long. The lowest values are written as a subtraction because their digits
    // without the sign do not fit the type.
    const NumericCase cases[] = {
        {"42", 42, 42, 42, true},
        {"  -17abc", -17, -17, -17, true},
        {"+8", 8, 8, 8, true},
        {"abc", 0, 0, 0, false},
        {"", 0, 0, 0, false},
        {"3.75", 3, 3, 3.75, true},
        {".5", 0, 0, 0.5, false},
        {"1e3", 1, 1, 1000, true},
        {"1e", 1, 1, 1, true},
        {"007", 7, 7, 7, true},
        {"YES", 0, 0, 0, true},
        {"true", 0, 0, 0, true},
        {"no", 0, 0, 0, false},
        {"00", 0, 0, 0, false},
        {"-0", 0, 0, 0, false},
        {"99999999999", 2147483647, 99999999999LL, 99999999999.0, true},
        {"-99999999999", -2147483647 - 1, -99999999999LL, -99999999999.0, true},
        {"99999999999999999999", 2147483647, 9223372036854775807LL, 1e20, true},
        {"-9223372036854775808", -2147483647 - 1, -9223372036854775807LL - 1, -9.223372036854775808e18, true},
    };
    for (const auto& c : cases) {
        // Names the text in a failure message, since all rows fail on the same source lines.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSString::intValue(c.text), c.intValue);
        EXPECT_EQ(NSString::longLongValue(c.text), c.longLongValue);
        EXPECT_DOUBLE_EQ(NSString::doubleValue(c.text), c.doubleValue);
        EXPECT_EQ(NSString::boolValue(c.text), c.boolValue);
    }
}

TEST(PlistValue, NumbersAndTextsReadAsEachOther) {
    EXPECT_EQ(PlistValue(12).stringValue(), "12");
    EXPECT_EQ(PlistValue(2.5).stringValue(), "2.5");
    // 0.1 has no exact binary form, so the text has to be the short form and not the digits of the
    // stored double.
    EXPECT_EQ(PlistValue(0.1).stringValue(), "0.1");
    EXPECT_EQ(PlistValue(3.0).stringValue(), "3");
    EXPECT_EQ(PlistValue(true).stringValue(), "1");
    EXPECT_EQ(PlistValue("1001").integerValue(), 1001);
    EXPECT_DOUBLE_EQ(PlistValue("2.25").doubleValue(), 2.25);
    EXPECT_TRUE(PlistValue("1").boolValue());
    // The fraction is cut off, not rounded: rounding 7.9 would give 8.
    EXPECT_EQ(PlistValue(7.9).intValue(), 7);
    EXPECT_EQ(PlistValue(1).stringValue(), PlistValue("1").stringValue());
}

TEST(PlistValue, MissingAndMismatchedReadAsDefaults) {
    PlistValue dict = PlistValue::dictionary({{"name", "cam"}, {"list", PlistValue::array({1, 2})}});
    EXPECT_TRUE(dict["absent"].isNull());
    EXPECT_EQ(dict["absent"].stringValue(), "");
    // A failed lookup has to yield a value that can itself be looked up, so that a chain through
    // absent keys ends in a default.
    EXPECT_EQ(dict["absent"]["deeper"].integerValue(), 0);
    EXPECT_TRUE(dict["name"][0].isNull());
    EXPECT_EQ(dict["list"][1].intValue(), 2);
    EXPECT_TRUE(dict["list"][5].isNull());
    // A negative index does not count from the end; with two elements only 0 and 1 hold something.
    EXPECT_TRUE(dict["list"][-1].isNull());
    // Counts elements of a container, so the three letters of "cam" give 0.
    EXPECT_EQ(dict["name"].count(), 0u);
    EXPECT_TRUE(PlistValue().arrayValue().empty());
}

TEST(PlistValue, CopiesAreIndependentAfterAChange) {
    PlistValue original = PlistValue::dictionary({{"a", 1}});
    PlistValue copy = original;
    // Writing through the copy must not reach the original: if both still shared one dictionary
    // here, original["a"] would read 2.
    copy["a"] = 2;
    copy["b"] = "new";
    EXPECT_EQ(original["a"].intValue(), 1);
    EXPECT_FALSE(original.contains("b"));
    EXPECT_EQ(copy["a"].intValue(), 2);

    PlistValue list = PlistValue::array({1});
    PlistValue other = list;
    other.append(2);
    EXPECT_EQ(list.count(), 1u);
    EXPECT_EQ(other.count(), 2u);
}

// Walking down a reply by reassigning one value: the new value lives inside the container it replaces.
TEST(PlistValue, AValueTakesAPartOfItselfByCopyOrMove) {
    const auto reply = [] {
        return PlistValue::dictionary({{"data", PlistValue::dictionary({{"list", PlistValue::array({7, "x"})}})},
                                       {"code", 1000},
                                       {"msg", std::string(64, 'm')}});
    };
    PlistValue v = reply();
    // The right side refers into the dictionary that v owns, so the assignment has to secure that
    // part before it lets the old contents go. The steps take v from the reply to its "data", then
    // to the array, then to 7.
    v = v["data"];
    v = v["list"];
    v = v[0];
    EXPECT_EQ(v.intValue(), 7);

    v = reply();
    v = v["code"];
    EXPECT_EQ(v.intValue(), 1000);
    v = reply();
    // With 64 characters the text outgrows the inline buffer of the common standard libraries and
    // owns heap memory, so reading it after its dictionary was freed would show.
    v = v["msg"];
    EXPECT_EQ(v.stringValue(), std::string(64, 'm'));

    v = reply();
    // The moved-from array also sits inside what v is about to drop; both of its elements have to
    // survive.
    v = std::move(v["data"]["list"]);
    EXPECT_EQ(v.count(), 2u);
    v = reply();
    v = std::move(v["code"]);
    EXPECT_EQ(v.intValue(), 1000);
}

TEST(PlistValue, NumbersCompareByValueAcrossKinds) {
    EXPECT_EQ(PlistValue(1), PlistValue(1.0));
    EXPECT_EQ(PlistValue(true), PlistValue(1));
    // A number and a text stay unequal even though both give "1" as their stringValue.
    EXPECT_NE(PlistValue(1), PlistValue("1"));
    EXPECT_EQ(PlistValue::array({1, "a"}), PlistValue::array({1.0, "a"}));
}

TEST(NSError, UsesTheGivenDescriptionOrAGenericOne) {
    NSError error = NSError::errorWithDomain("SA", 1001, {{NSLocalizedDescriptionKey, "Offline"}});
    EXPECT_EQ(error.localizedDescription(), "Offline");
    // Only the domain and the code are required in the generic text; the wording around them is
    // free.
    EXPECT_NE(NSError::errorWithDomain("SA", 7).localizedDescription().find("SA error 7"), std::string::npos);
    NSError* none = nullptr;
    NSErrorSet(none, error);  // no crash when the caller did not ask
    NSError asked;
    NSErrorSet(&asked, error);
    EXPECT_EQ(asked.localizedDescription(), "Offline");
}

namespace ns {
// Sits in a namespace so that the name check can show the qualifier being dropped.
class SADeviceModel : public NSObject {};
}
class SAChannelModel : public ns::SADeviceModel {};

TEST(NSObject, ClassNamesAndKindsFollowThePlatform) {
    auto channel = NSNew<SAChannelModel>();
    // Held as the base type, so the name has to come from the object's dynamic type.
    std::shared_ptr<NSObject> object = channel;
    EXPECT_EQ(NSStringFromClass(object), "SAChannelModel");
    EXPECT_EQ(NSStringFromClass(typeid(ns::SADeviceModel)), "SADeviceModel");
    EXPECT_TRUE(object->isKindOfClass<ns::SADeviceModel>());
    // Kind accepts a base class, member demands the exact class.
    EXPECT_FALSE(object->isMemberOfClass<ns::SADeviceModel>());
    EXPECT_TRUE(object->isMemberOfClass<SAChannelModel>());
    EXPECT_TRUE(NSDynamicCast<ns::SADeviceModel>(object));
}

// Hands out a block that calls back through a weak self, the way views hand actions to their controls.
class SACounter : public ns::SADeviceModel {
public:
    int count = 0;
    std::function<bool()> incrementer() {
        // Capturing a strong pointer instead would raise the use count to 2 and keep the counter
        // alive as long as the block.
        auto weak = NSWeak(this);
        return [weak] {
            // The locked pointer owns the object for the length of the call, so it cannot vanish
            // between the check and the increment.
            auto self = weak.lock();
            if (!self) return false;
            ++self->count;
            return true;
        };
    }
    std::weak_ptr<ns::SADeviceModel> asBase() { return NSWeak<ns::SADeviceModel>(this); }
};

TEST(NSObject, WeakSelfReachesTheObjectWithoutKeepingItAlive) {
    auto counter = NSNew<SACounter>();
    auto increment = counter->incrementer();
    EXPECT_EQ(counter.use_count(), 1);
    EXPECT_TRUE(increment());
    EXPECT_EQ(counter->count, 1);
    auto base = counter->asBase();
    EXPECT_EQ(base.lock().get(), static_cast<ns::SADeviceModel*>(counter.get()));
    // Drops the only strong reference; the block outlives the object and takes its false branch.
    counter.reset();
    EXPECT_TRUE(base.expired());
    EXPECT_FALSE(increment());
}

TEST(NSObject, AssociatedValuesLiveAndDieWithTheObject) {
    auto weakTarget = std::make_shared<int>(5);
    std::weak_ptr<int> watch = weakTarget;
    {
        auto object = NSNew<NSObject>();
        // Moving leaves the stored value as the sole owner. A copy would keep the int alive past
        // the inner scope and watch would not expire.
        object->setAssociatedValue("lv_touchAreaInsets", std::move(weakTarget));
        // Stops the test on null, because the next line dereferences twice: the returned pointer,
        // then the shared pointer it points to.
        ASSERT_NE(object->associatedValueAs<std::shared_ptr<int>>("lv_touchAreaInsets"), nullptr);
        EXPECT_EQ(**object->associatedValueAs<std::shared_ptr<int>>("lv_touchAreaInsets"), 5);
        EXPECT_EQ(object->associatedValue("other"), nullptr);
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

}  // namespace
