/*
 * Turns a method, an address, stored header fields and parameters into a mutable request. The text
 * form of requestWithMethod hands over to the NSURL form, which sets method, timeout and headers
 * and then sends the parameters one of two ways: into the address as a query, or into the body
 * through the virtual writeBody, which the JSON class overrides. Query and form body both come
 * from queryStringFromParameters. Headers must be on the request before writeBody runs, since it
 * fills in Content-Type where none is set.
 */
#include "Network/AFURLRequestSerialization.h"

#include <algorithm>
#include <cctype>

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLError.h"

namespace {

// The query's allowed characters less the delimiters of its parts ("?" and "/" may stay).
const NSCharacterSet& queryValueAllowed() {
    // Built once, on first use. With the delimiters taken out a value cannot end its own pair:
    // "a&b=c" is written as "a%26b%3Dc".
    static const NSCharacterSet allowed = [] {
        NSCharacterSet set = NSCharacterSet::URLQueryAllowedCharacterSet();
        set.removeCharactersInString(":#[]@!$&'()*+,;=");
        return set;
    }();
    return allowed;
}

std::string escaped(std::string_view text) {
    return NSString::stringByAddingPercentEncodingWithAllowedCharacters(text, queryValueAllowed());
}

std::string uppercased(std::string text) {
    // toupper is undefined for a negative char, which a byte above 0x7F is where char is signed,
    // hence the cast.
    for (auto& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Looks at the top level alone: {"a": {}} is not empty here although it yields no pairs, which is
// why requestWithMethod also tests the finished query.
bool isEmptyParameters(const PlistValue& parameters) {
    return parameters.isNull() || ((parameters.isDictionary() || parameters.isArray()) && parameters.count() == 0);
}

// field is already escaped; nested names add their brackets unescaped.
void appendPairs(const std::string& field, const PlistValue& value, std::vector<std::string>& pairs) {
    // Walks the value depth first, carrying the name built so far: {"a": {"b": [1, 2]}} passes
    // through "a", "a[b]" and "a[b][]" and pushes "a[b][]=1" and "a[b][]=2". An empty dictionary
    // or array pushes nothing.
    if (value.isDictionary()) {
        for (const auto& [key, inner] : value.dictionaryValue())  // an ordered map: keys sorted
            appendPairs(field.empty() ? escaped(key) : field + "[" + escaped(key) + "]", inner, pairs);
    } else if (value.isArray()) {
        for (const auto& inner : value.arrayValue()) appendPairs(field + "[]", inner, pairs);
    } else if (value.isNull()) {
        // A null under a name becomes the bare name without "="; a null at the top has no name and
        // adds nothing.
        if (!field.empty()) pairs.push_back(field);
    } else if (field.empty()) {
        pairs.push_back(escaped(value.stringValue()));
    } else {
        pairs.push_back(field + "=" + escaped(value.stringValue()));
    }
}

// Callers may pass no error pointer; the nil result alone then tells of the problem.
void setError(NSError* error, NSError value) {
    if (error) *error = std::move(value);
}

}  // namespace

std::shared_ptr<AFHTTPRequestSerializer> AFHTTPRequestSerializer::serializer() { return NSAlloc<AFHTTPRequestSerializer>(); }

void AFHTTPRequestSerializer::setValueForHTTPHeaderField(const std::string& value, const std::string& field) {
    NSHTTPHeaderFields::setValueForField(_headers, value, field);
}

std::string AFHTTPRequestSerializer::valueForHTTPHeaderField(const std::string& field) const {
    return NSHTTPHeaderFields::valueForField(_headers, field);
}

std::string AFHTTPRequestSerializer::queryStringFromParameters(const PlistValue& parameters) {
    std::vector<std::string> pairs;
    appendPairs("", parameters, pairs);
    std::string query;
    for (const auto& pair : pairs) {
        if (!query.empty()) query += '&';
        query += pair;
    }
    return query;
}

std::shared_ptr<NSMutableURLRequest> AFHTTPRequestSerializer::requestWithMethod(const std::string& method,
                                                                                const std::string& URLString,
                                                                                const PlistValue& parameters,
                                                                                NSError* error) const {
    return requestWithMethod(method, NSURL::URLWithString(URLString), parameters, error);
}

std::shared_ptr<NSMutableURLRequest> AFHTTPRequestSerializer::requestWithMethod(const std::string& method,
                                                                                std::shared_ptr<NSURL> url,
                                                                                const PlistValue& parameters,
                                                                                NSError* error) const {
    if (!url || url->scheme().empty() || method.empty()) {
        setError(error, NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorBadURL,
                                                 {{NSLocalizedDescriptionKey, "bad URL"}}));
        return nullptr;
    }
    auto request = NSMutableURLRequest::requestWithURL(url);
    request->setHTTPMethod(uppercased(method));
    request->setTimeoutInterval(_timeoutInterval);
    for (const auto& [field, value] : _headers) request->setValueForHTTPHeaderField(value, field);
    if (isEmptyParameters(parameters)) return request;
    // The method was upper-cased above, so "get" finds "GET"; entries of the set must be in upper
    // case to match.
    if (_methodsInURI.count(request->HTTPMethod())) {
        const std::string query = queryStringFromParameters(parameters);
        if (query.empty()) return request;
        std::string text = url->absoluteString();
        // The query has to go before the fragment: "/p?x=1#top" with a=2 becomes "/p?x=1&a=2#top".
        // Without a '#', substr(0, npos) keeps the whole text.
        const size_t hash = text.find('#');
        const std::string fragment = hash == std::string::npos ? "" : text.substr(hash);
        text = text.substr(0, hash);
        text += (text.find('?') == std::string::npos ? "?" : "&") + query + fragment;
        auto withQuery = NSURL::URLWithString(text);
        if (!withQuery) {
            setError(error, NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorBadURL,
                                                     {{NSLocalizedDescriptionKey, "bad URL"}}));
            return nullptr;
        }
        request->setURL(withQuery);
        return request;
    }
    if (!writeBody(*request, parameters, error)) return nullptr;
    return request;
}

// Has no way to fail, so the error argument goes unused. A Content-Type already among the
// builder's headers is kept.
bool AFHTTPRequestSerializer::writeBody(NSMutableURLRequest& request, const PlistValue& parameters, NSError*) const {
    if (request.valueForHTTPHeaderField("Content-Type").empty())
        request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request.setHTTPBody(NSData::dataWithString(queryStringFromParameters(parameters)));
    return true;
}

std::shared_ptr<AFJSONRequestSerializer> AFJSONRequestSerializer::serializer() { return NSAlloc<AFJSONRequestSerializer>(); }

bool AFJSONRequestSerializer::writeBody(NSMutableURLRequest& request, const PlistValue& parameters, NSError* error) const {
    // Encoding comes first, so a failure returns with the request's headers and body untouched.
    auto body = NSJSONSerialization::dataWithJSONObject(parameters, 0, error);
    if (!body) return false;
    if (request.valueForHTTPHeaderField("Content-Type").empty())
        request.setValueForHTTPHeaderField("application/json", "Content-Type");
    request.setHTTPBody(std::move(*body));
    return true;
}
