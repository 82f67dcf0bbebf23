/*
 * Puts serializer input through table rows and compares the strings, bodies, headers and error
 * codes that come back. On the request side, parameters become a query or a body according to the
 * HTTP method, and headers set on a serializer are carried into what it builds. On the response
 * side, a hand-made reply and its bytes go straight to a reader, so nothing is sent over a
 * network. Both sides report failure in two ways at once: an empty result, and an NSError filled
 * in through the pointer passed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLError.h"
#include "Foundation/NSURLResponse.h"
#include "Network/AFURLRequestSerialization.h"
#include "Network/AFURLResponseSerialization.h"

namespace {

// The spelled-out parameter type lets the tables write nested braces inline, with strings, numbers
// and bools turning into PlistValue on the way.
PlistValue dictionary(std::initializer_list<std::pair<const std::string, PlistValue>> items) {
    return PlistValue::dictionary(items);
}

TEST(AFHTTPRequestSerializer, QueryTextsSortKeysNestAndEscape) {
    struct Case {
        PlistValue parameters;
        std::string query;
    };
    // Keys come out sorted whatever order they were written in, so b, a gives a=...&b=... and
    // "none" comes before "on". Brackets added for nesting stay plain, while "&" and "=" inside a
    // key are escaped. A null value leaves the key alone without "=", true becomes 1, and a
    // non-ASCII character is escaped byte by byte, three UTF-8 bytes giving three escapes.
    const std::vector<Case> cases{
        {dictionary({{"b", 2}, {"a", "x y"}}), "a=x%20y&b=2"},
        {dictionary({{"user", dictionary({{"name", "Li"}, {"age", 3}})}}), "user[age]=3&user[name]=Li"},
        {dictionary({{"ids", PlistValue::array({1, 2})}}), "ids[]=1&ids[]=2"},
        // Delimiters of the query in a value or key are escaped; "/" and "?" may stay.
        {dictionary({{"q", "a&b=c#d+e/f?g"}}), "q=a%26b%3Dc%23d%2Be/f?g"},
        {dictionary({{"k&=", "v"}}), "k%26%3D=v"},
        {dictionary({{"t", "\xE4\xB8\xAD"}}), "t=%E4%B8%AD"},
        {dictionary({{"on", true}, {"none", PlistValue()}}), "none&on=1"},
        {dictionary({}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(AFHTTPRequestSerializer::queryStringFromParameters(c.parameters), c.query);
    }
}

TEST(AFHTTPRequestSerializer, ParametersGoIntoTheAddressOrTheBodyByMethod) {
    auto json = AFJSONRequestSerializer::serializer();
    auto form = AFHTTPRequestSerializer::serializer();
    const PlistValue parameters = dictionary({{"a", 1}, {"b", "two"}});
    struct Case {
        std::shared_ptr<AFHTTPRequestSerializer> serializer;
        std::string method, url, body, type;
    };
    // The method picks the place and the serializer picks the body format: the JSON serializer
    // still writes a plain query for GET, HEAD and DELETE. Lower-case "head" shows that letter
    // case does not matter. Content-Type is expected only where there is a body, so the query rows
    // have it empty.
    const std::vector<Case> cases{
        {json, "GET", "https://h/p?a=1&b=two", "", ""},
        {json, "head", "https://h/p?a=1&b=two", "", ""},
        {json, "DELETE", "https://h/p?a=1&b=two", "", ""},
        {json, "POST", "https://h/p", "{\"a\":1,\"b\":\"two\"}", "application/json"},
        {json, "PUT", "https://h/p", "{\"a\":1,\"b\":\"two\"}", "application/json"},
        {json, "PATCH", "https://h/p", "{\"a\":1,\"b\":\"two\"}", "application/json"},
        {form, "POST", "https://h/p", "a=1&b=two", "application/x-www-form-urlencoded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        NSError error;
        auto request = c.serializer->requestWithMethod(c.method, "https://h/p", parameters, &error);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->URL()->absoluteString(), c.url);
        EXPECT_EQ(request->HTTPBody().string(), c.body);
        EXPECT_EQ(request->valueForHTTPHeaderField("Content-Type"), c.type);
    }
    // A query already there is kept, and a fragment stays last.
    auto request = json->requestWithMethod("GET", "https://h/p?x=0#top", parameters, nullptr);
    // The address already has a "?", so the new pairs are joined with "&": x=0, then a=1, then
    // b=two, all ahead of #top.
    EXPECT_EQ(request->URL()->absoluteString(), "https://h/p?x=0&a=1&b=two#top");
    // No parameters, no body and no query.
    request = json->requestWithMethod("POST", "https://h/p", PlistValue(), nullptr);
    EXPECT_EQ(request->HTTPBody().length(), 0u);
    // Methods of the caller's choosing.
    json->setHTTPMethodsEncodingParametersInURI({"GET"});
    // DELETE went into the query in the table above. With GET as the sole method in the set it now
    // gets a JSON body and the address stays bare, so the setter replaces the set and does not add
    // to it.
    request = json->requestWithMethod("DELETE", "https://h/p", parameters, nullptr);
    EXPECT_EQ(request->URL()->absoluteString(), "https://h/p");
    EXPECT_EQ(request->HTTPBody().string(), "{\"a\":1,\"b\":\"two\"}");
}

TEST(AFHTTPRequestSerializer, HeaderFieldsStayUntilRemovedAndEveryRequestCarriesThem) {
    auto serializer = AFJSONRequestSerializer::serializer();
    serializer->setValueForHTTPHeaderField("Bearer one", "Authorization");
    serializer->setValueForHTTPHeaderField("x", "X-App");
    serializer->setTimeoutInterval(12);
    // Two rounds, because building a request must not use up or alter the headers and timeout held
    // by the serializer.
    for (int i = 0; i < 2; ++i) {
        auto request = serializer->requestWithMethod("GET", "https://h/p", PlistValue(), nullptr);
        EXPECT_EQ(request->valueForHTTPHeaderField("authorization"), "Bearer one");
        EXPECT_EQ(request->valueForHTTPHeaderField("X-App"), "x");
        EXPECT_EQ(request->timeoutInterval(), 12);
    }
    // Header names match without regard to case, so this overwrites the first token. The count
    // stays 2, where a case-sensitive map would hold 3.
    serializer->setValueForHTTPHeaderField("Bearer two", "AUTHORIZATION");
    EXPECT_EQ(serializer->HTTPRequestHeaders().size(), 2u);
    EXPECT_EQ(serializer->valueForHTTPHeaderField("Authorization"), "Bearer two");
    // An empty value removes the field and does not send it empty. X-App alone is left, hence the
    // count of 1 below, which also shows that a GET without parameters gets no Content-Type.
    serializer->setValueForHTTPHeaderField("", "Authorization");
    auto request = serializer->requestWithMethod("GET", "https://h/p", PlistValue(), nullptr);
    EXPECT_EQ(request->valueForHTTPHeaderField("Authorization"), "");
    EXPECT_EQ(request->allHTTPHeaderFields().size(), 1u);
}

TEST(AFHTTPRequestSerializer, WhatCannotBeBuiltIsAnError) {
    auto serializer = AFJSONRequestSerializer::serializer();
    NSError error;
    EXPECT_FALSE(serializer->requestWithMethod("GET", "not a url", PlistValue(), &error));
    EXPECT_EQ(error.code, NSURLErrorBadURL);
    // Cleared so that the checks below see just what the second call wrote, not the leftover
    // bad-URL error.
    error = {};
    // JSON has no way to write NaN, so the failure comes from encoding the body and carries the
    // Cocoa domain, not a URL error.
    EXPECT_FALSE(serializer->requestWithMethod("POST", "https://h/p", dictionary({{"x", std::nan("")}}), &error));
    EXPECT_EQ(error.domain, NSCocoaErrorDomain);
    EXPECT_EQ(error.code, NSPropertyListWriteInvalidError);
}

std::shared_ptr<NSURLResponse> reply(long status, const std::string& type) {
    auto response = NSAlloc<NSHTTPURLResponse>();
    NSDictionary fields;
    // An empty type leaves the header out altogether; the 204 row relies on this to stand for a
    // reply that names no type.
    if (!type.empty()) fields["Content-Type"] = type;
    response->initWithURL(NSURL::URLWithString("https://h/p"), status, fields);
    return response;
}

TEST(AFJSONResponseSerializer, OnlyGoodJSONRepliesPass) {
    auto reader = AFJSONResponseSerializer::serializer();
    struct Case {
        std::string name;
        long status;
        std::string type, body, domain;
        long code;
    };
    // 100000 open brackets must end as a corrupt-data error and not run a recursive parser out of
    // stack.
    const std::string deep(100000, '[');
    // A row with code 0 must pass. Parameters after the type, such as charset, do not spoil the
    // match, and an empty 204 passes without any type. A bare 12 is refused although it is a JSON
    // value, because the top level has to be an object or array. A status outside the accepted
    // range fails even with a well-formed body, 302 just like 500.
    const std::vector<Case> cases{
        {"an object", 200, "application/json; charset=utf-8", "{\"code\":0}", "", 0},
        {"text/json", 201, "text/json", "[1]", "", 0},
        {"empty", 204, "", "", "", 0},
        {"not JSON", 200, "application/json", "<html>", NSCocoaErrorDomain, NSPropertyListReadCorruptError},
        {"truncated", 200, "application/json", "{\"a\":[1,2", NSCocoaErrorDomain, NSPropertyListReadCorruptError},
        {"too deep", 200, "application/json", deep, NSCocoaErrorDomain, NSPropertyListReadCorruptError},
        {"a bare number", 200, "application/json", "12", NSCocoaErrorDomain, NSPropertyListReadCorruptError},
        {"wrong type", 200, "text/html", "{\"code\":0}", AFURLResponseSerializationErrorDomain,
         NSURLErrorCannotDecodeContentData},
        {"error status", 500, "application/json", "{\"code\":9}", AFURLResponseSerializationErrorDomain,
         NSURLErrorBadServerResponse},
        {"redirect status", 302, "application/json", "{}", AFURLResponseSerializationErrorDomain,
         NSURLErrorBadServerResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NSError error;
        const NSData body = NSData::dataWithString(c.body);
        PlistValue object = reader->responseObjectForResponse(reply(c.status, c.type), body, &error);
        EXPECT_EQ(error.domain, c.domain);
        EXPECT_EQ(error.code, c.code);
        // A failed read gives no object, but the error still carries the status and the raw bytes,
        // so a caller can get at the {"code":9} sent with a 500.
        if (c.code) {
            EXPECT_TRUE(object.isNull());
            EXPECT_EQ(error.userInfo[AFNetworkingOperationFailingURLResponseStatusKey].integerValue(), c.status);
            EXPECT_EQ(error.userInfo[AFNetworkingOperationFailingURLResponseDataErrorKey].dataValue().string(), c.body);
        }
    }
    NSError error;
    EXPECT_EQ(reader->responseObjectForResponse(reply(200, "application/json"), NSData::dataWithString("{\"code\":7}"),
                                                &error)["code"].integerValue(),
              7);
}

TEST(AFHTTPResponseSerializer, ThePlainReaderGivesTheBytesAndMatchesTypeFamilies) {
    auto reader = AFHTTPResponseSerializer::serializer();
    NSError error;
    EXPECT_EQ(reader->responseObjectForResponse(reply(200, "text/html"), NSData::dataWithString("<p>"), &error)
                  .dataValue()
                  .string(),
              "<p>");
    // A successful read leaves the caller's error as it was, so an empty domain means success.
    EXPECT_TRUE(error.domain.empty());
    reader->setAcceptableContentTypes({"image/*"});
    EXPECT_TRUE(reader->validateResponse(reply(200, "image/png"), NSData::dataWithString("x"), nullptr));
    EXPECT_FALSE(reader->validateResponse(reply(200, "text/plain"), NSData::dataWithString("x"), &error));
    EXPECT_EQ(error.code, NSURLErrorCannotDecodeContentData);
    EXPECT_FALSE(reader->validateResponse(reply(404, "image/png"), NSData(), nullptr));
}

}  // namespace
