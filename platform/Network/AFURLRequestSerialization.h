#pragma once
// Request builders: method, URL, header fields and parameters to a request. The plain builder writes
// parameters as a query for the methods of HTTPMethodsEncodingParametersInURI and as a form body
// otherwise; the JSON builder writes the body as JSON ("application/json") instead.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSURLSession.h"
#include "Foundation/PlistValue.h"

class AFHTTPRequestSerializer : public NSObject {
public:
    static std::shared_ptr<AFHTTPRequestSerializer> serializer();

    // Header fields every request of this builder carries, until set again; an empty value removes one.
    const std::vector<std::pair<std::string, std::string>>& HTTPRequestHeaders() const { return _headers; }
    void setValueForHTTPHeaderField(const std::string& value, const std::string& field);
    std::string valueForHTTPHeaderField(const std::string& field) const;
    // Seconds; 60 unless set.
    NSTimeInterval timeoutInterval() const { return _timeoutInterval; }
    void setTimeoutInterval(NSTimeInterval seconds) { _timeoutInterval = seconds; }
    // "GET", "HEAD", "DELETE" unless set.
    const std::set<std::string>& HTTPMethodsEncodingParametersInURI() const { return _methodsInURI; }
    void setHTTPMethodsEncodingParametersInURI(std::set<std::string> methods) { _methodsInURI = std::move(methods); }

    // Nil with *error set when the URL is not valid or the parameters cannot be written. Null or empty
    // parameters add nothing.
    std::shared_ptr<NSMutableURLRequest> requestWithMethod(const std::string& method, const std::string& URLString,
                                                           const PlistValue& parameters, NSError* error) const;
    // The same for an address already read (the session manager's, against its base URL).
    std::shared_ptr<NSMutableURLRequest> requestWithMethod(const std::string& method, std::shared_ptr<NSURL> url,
                                                           const PlistValue& parameters, NSError* error) const;

    // The query text of parameters: keys sorted, nested dictionaries as a[b]=v, arrays as a[]=v, values
    // percent-encoded.
    static std::string queryStringFromParameters(const PlistValue& parameters);

protected:
    // Writes the body of a method that does not put its parameters into the URI.
    virtual bool writeBody(NSMutableURLRequest& request, const PlistValue& parameters, NSError* error) const;

private:
    std::vector<std::pair<std::string, std::string>> _headers;
    NSTimeInterval _timeoutInterval = 60;
    std::set<std::string> _methodsInURI{"GET", "HEAD", "DELETE"};
};

class AFJSONRequestSerializer : public AFHTTPRequestSerializer {
public:
    static std::shared_ptr<AFJSONRequestSerializer> serializer();

protected:
    bool writeBody(NSMutableURLRequest& request, const PlistValue& parameters, NSError* error) const override;
};
