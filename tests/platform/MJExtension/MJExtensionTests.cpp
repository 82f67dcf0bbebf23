/*
 * Checks how key-value data becomes model objects and how models turn back into dictionaries and
 * JSON text. Each model struct describes its members in mj_describe, and conversion in both
 * directions follows that description. Input that does not fit is dropped at the level where it
 * occurs: a bad member keeps its default, a bad list element is skipped, and a bad root gives no
 * object.
 */
#include <gtest/gtest.h>

#include "Foundation/NSJSONSerialization.h"
#include "MJExtension/MJExtension.h"

namespace {

struct ErrorModel : NSObject {
    std::string errorcode;
    std::string message;
    static void mj_describe(MJKeyValues<ErrorModel>& map) {
        map.property("errorcode", &ErrorModel::errorcode).property("message", &ErrorModel::message);
    }
};

// The defaults differ from zero and the empty text, so a member left alone can be told from one
// that was cleared.
struct Envelope : NSObject {
    NSInteger code = 1000;
    std::string msg = "unset";
    PlistValue data;
    static void mj_describe(MJKeyValues<Envelope>& map) {
        map.property("code", &Envelope::code).property("msg", &Envelope::msg).property("data", &Envelope::data);
    }
};

// A subclass lists its base's properties by describing them on its own map.
struct Derived : Envelope {
    std::string userId;
    bool online = false;
    double rate = 0;
    std::shared_ptr<ErrorModel> error;
    std::vector<std::shared_ptr<ErrorModel>> history;
    std::vector<std::string> tags;
    static void mj_describe(MJKeyValues<Derived>& map) {
        // The third argument replaces the member's name as the key in both directions: "userID"
        // fills userId, and mj_keyValues writes "userID" again.
        map.inherit<Envelope>()
            .property("userId", &Derived::userId, "userID")
            .property("online", &Derived::online)
            .property("rate", &Derived::rate)
            .property("error", &Derived::error)
            .property("history", &Derived::history)
            .property("tags", &Derived::tags);
    }
};

TEST(MJExtension, LenientConversionsAndDefaults) {
    auto envelope = mj_objectWithKeyValues<Envelope>(PlistValue(NSDictionary{{"code", PlistValue("2301")}, {"data", PlistValue(7)}}));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->code, 2301);       // a numeric text fills a number
    EXPECT_EQ(envelope->msg, "unset");     // missing: the default stays
    EXPECT_EQ(envelope->data.intValue(), 7);

    auto numbers = mj_objectWithKeyValues<Envelope>(PlistValue(NSDictionary{{"msg", PlistValue(12.5)}, {"code", PlistValue()}}));
    EXPECT_EQ(numbers->msg, "12.5");       // a number fills a text with its decimal text
    EXPECT_EQ(numbers->code, 1000);        // null keeps the default

    auto wrongKind = mj_objectWithKeyValues<Envelope>(PlistValue(NSDictionary{{"code", PlistValue(NSArray{})}}));
    EXPECT_EQ(wrongKind->code, 1000);
    // A root that is no object gives a null pointer, unlike the wrong kind for a single member
    // above, which still gives a model.
    EXPECT_FALSE(mj_objectWithKeyValues<Envelope>(PlistValue("not json")));
    EXPECT_FALSE(mj_objectWithKeyValues<Envelope>(PlistValue(NSArray{})));
}

TEST(MJExtension, NestedModelsListsRenamedKeysAndJSONText) {
    std::string json = R"({"code":1000,"userID":42,"online":"true","rate":"0.5",
        "error":{"errorcode":"0","message":"ok"},
        "history":[{"errorcode":"1"},"junk",{"errorcode":"2"}],
        "tags":["a",3,"c"]})";
    auto reply = mj_objectWithKeyValues<Derived>(PlistValue(json));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->userId, "42");
    EXPECT_TRUE(reply->online);
    EXPECT_DOUBLE_EQ(reply->rate, 0.5);
    ASSERT_TRUE(reply->error);
    EXPECT_EQ(reply->error->message, "ok");
    ASSERT_EQ(reply->history.size(), 2u);  // the element that is no object is left out
    // "junk" takes no slot, so the element at input index 2 ends up at index 1.
    EXPECT_EQ(reply->history[1]->errorcode, "2");
    EXPECT_EQ(reply->tags, (std::vector<std::string>{"a", "3", "c"}));

    NSDictionary back = mj_keyValues(*reply);
    EXPECT_EQ(back["userID"].stringValue(), "42");
    EXPECT_EQ(back["error"]["message"].stringValue(), "ok");
    EXPECT_EQ(back["history"].count(), 2u);
    auto again = mj_objectWithKeyValues<Derived>(PlistValue(mj_JSONString(*reply)));
    EXPECT_EQ(again->history[0]->errorcode, "1");

    // The number 1 is dropped, but the empty object still makes a model with its defaults, hence
    // two of three.
    auto list = mj_objectArrayWithKeyValuesArray<ErrorModel>(PlistValue(R"([{"errorcode":"7"},1,{}])"));
    EXPECT_EQ(list.size(), 2u);
    ErrorModel existing;
    existing.message = "kept";
    // Filling an existing object touches just the keys that are present, so message survives while
    // the number 9 becomes the text "9".
    mj_setKeyValues(existing, PlistValue(NSDictionary{{"errorcode", PlistValue(9)}}));
    EXPECT_EQ(existing.errorcode, "9");
    EXPECT_EQ(existing.message, "kept");
}

}  // namespace
