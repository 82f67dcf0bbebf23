#pragma once
// What the alarm tests against the local cloud share: the home tests' service and signed-in account, alarms
// raised on its cloud camera, requests sent through the message request table and waited for, and the
// encrypted picture objects fetched as the image downloader fetches them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Foundation/NSURL.h"
#include "Foundation/NSURLResponse.h"
#include "Foundation/NSURLSession.h"
#include "app/home/HomeServiceTest.h"
#include "network/requests/SAMessageRequest.h"

namespace NimbravaTest {

using AlarmOperation = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);

class AlarmServiceTest : public HomeServiceTest {
protected:
    // Sends one request of the table and waits for its answer.
    Answers send(AlarmOperation operation, const NSDictionary& body) {
        Answers answers;
        operation(body, answers.success(), answers.fail());
        EXPECT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        return answers;
    }
    // A new alarm of the cloud camera; its id.
    int64_t raise(const std::string& category = "MOTION_DETECTION", const std::string& picture = {}) {
        return cloud->raiseAlarm({kCloudCamera, 0, category, {}, 30, picture})["id"].integerValue();
    }
    // The camera's messages of a category, newest first.
    PlistValue listOf(const std::string& category, int pageSize = 100) {
        return send(SAMessageRequest::getMsgWarnListWithParame,
                    {{"alarmCategories", NSArray{category}},
                     {"pageSize", pageSize},
                     {"devices", NSArray{NSDictionary{{"deviceSn", kCloudCamera}, {"channelId", 0}}}}})
            .reply["data"]["items"];
    }
    // GET of an address over the service's TLS; the status and the bytes.
    std::pair<long, NSData> fetch(const std::string& url) {
        auto configuration = NSURLSessionConfiguration::defaultSessionConfiguration();
        configuration->trustedCertificatesFile = cloud->caFile();
        auto session = NSURLSession::sessionWithConfiguration(configuration);
        bool done = false;
        long status = 0;
        NSData bytes;
        auto task = session->dataTaskWithRequest(
            NSMutableURLRequest::requestWithURL(NSURL::URLWithString(url)),
            [&](const NSData& data, const std::shared_ptr<NSURLResponse>& response, const std::optional<NSError>&) {
                if (auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response)) status = long(http->statusCode());
                bytes = data;
                done = true;
            });
        task->resume();
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        session->invalidateAndCancel();
        return {status, bytes};
    }
};

}  // namespace NimbravaTest
