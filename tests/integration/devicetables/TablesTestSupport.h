#pragma once
// What a request-table test does with one operation against the local cloud service, once for every table: the
// client pointed at a fresh service and signed in as the demo account; a reply that must reach the success block
// with its code, or the fail block alone; each fault of a path as the caller sees it; what the service heard last
// at a path (or the body at exactly one); a picture of one colour, its PUT to a pre-signed address and a plain
// download.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "Foundation/NSURL.h"
#include "Foundation/NSURLSession.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "network/requests/SAMineModuleRequest.h"
#include "support/LocalCloud.h"

namespace NimbravaTest {

// A picture of one colour, as the uploads' tests put it.
inline UIImage::Ptr filledPicture(CGFloat width, CGFloat height, const UIColor::Ptr& colour) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), true, 1);
    colour->setFill();
    UIRectFill(CGRectMake(0, 0, width, height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

class ServiceTablesTest : public ServiceClientTest {
protected:
    using Operation = std::function<void(const NSDictionary&, SARequestSuccess, SARequestFail)>;

    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud.baseURL(), cloud.caFile(), cloud.realm(), cloud.tenantId(), cloud.clientId());
        signInWithPassword(cloud.demoAccount(), cloud.demoPassword(), cloud.clientId(), cloud.tenantId());
    }
    // The whole reply of one operation, which must come to the success block with `code`.
    PlistValue send(const Operation& operation, const NSDictionary& parame, long code = 1000) {
        Answers answers;
        operation(parame, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
        EXPECT_EQ(answers.reply["code"].integerValue(), code) << answers.reply.description();
        return answers.reply;
    }
    // The operation must come to its fail block (and only there).
    void expectFailure(const Operation& operation, const NSDictionary& parame, const std::string& fault) {
        Answers answers;
        operation(parame, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        EXPECT_EQ(answers.failures, 1) << fault << ": " << answers.reply.description();
        EXPECT_EQ(answers.successes, 0) << fault;
    }
    // The path's faults as its caller sees them: refused with a forced code (which reaches the success block as
    // the service's answer), dropped, malformed and answered with an HTTP error (each the fail block's); then it
    // is answered again. `path` is the end of the path the service is told to fault.
    void expectEachFault(const Operation& operation, const NSDictionary& parame, const std::string& path) {
        cloud.force({.path = path, .code = 1004});
        send(operation, parame, 1004);
        // A dropped GET is sent once more on a fresh connection (as the URL loading does): both dropped.
        cloud.force({.path = path, .drop = true, .times = 2});
        expectFailure(operation, parame, "dropped");
        cloud.reset();
        cloud.force({.path = path, .body = std::string(R"({"code":1000,"data":)")});
        expectFailure(operation, parame, "malformed");
        cloud.force({.path = path, .httpStatus = 502});
        expectFailure(operation, parame, "HTTP 502");
        send(operation, parame);
    }
    // The last request the service heard with that method at a path ending so ({"method", "path", "query",
    // "headers", "body"}).
    PlistValue lastRequest(const std::string& method, const std::string& path) {
        const PlistValue all = cloud.requests();
        for (size_t i = all.count(); i-- > 0;)
            if (all[i]["method"].stringValue() == method && all[i]["path"].stringValue().ends_with(path)) return all[i];
        ADD_FAILURE() << "the service heard no " << method << " at " << path;
        return {};
    }
    // The body of the last request the service heard at exactly that path, whatever its method.
    PlistValue lastBody(const std::string& path) {
        const PlistValue all = cloud.requests();
        for (size_t i = all.count(); i-- > 0;)
            if (all[i]["path"].stringValue() == path) return all[i]["body"];
        ADD_FAILURE() << "the service heard nothing at " << path;
        return {};
    }
    // The picture's PUT to a pre-signed address as the avatar and the licence go: nothing, or the error the
    // finish block got.
    std::optional<NSError> putPicture(const std::string& url, const UIImage::Ptr& picture) {
        bool done = false;
        std::optional<NSError> failure;
        SAMineModuleRequest::uploadAvatarUrlWithUrl(url, picture,
                                                    [&](const std::optional<NSData>&, const std::optional<NSError>& e) {
                                                        failure = e;
                                                        done = true;
                                                    });
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        return failure;
    }
    // The bytes at the address and the reply's status.
    std::pair<long, std::string> download(const std::string& url) {
        bool done = false;
        long status = 0;
        std::string bytes;
        NSURLSession::sharedSession()
            ->dataTaskWithRequest(
                NSMutableURLRequest::requestWithURL(NSURL::URLWithString(url)),
                [&](const NSData& data, const std::shared_ptr<NSURLResponse>& response, const std::optional<NSError>&) {
                    if (auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response)) status = http->statusCode();
                    bytes = data.string();
                    done = true;
                })
            ->resume();
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        return {status, bytes};
    }

    LocalCloud cloud;
};

}  // namespace NimbravaTest
