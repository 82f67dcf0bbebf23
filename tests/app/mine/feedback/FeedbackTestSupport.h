#pragma once
// What the feedback submission, list and detail tests share: a fresh account per test on one local service,
// the request record of a path, pictures drawn in a colour, feedback stored through the service's own add
// path, the toast and the error HUD, and a picture of the window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSURLSession.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "PLXMacros/LVCGCommon.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"
#include "app/home/ScenePagesTestSupport.h"
#include "common/hud/STProgressHUD.h"
#include "support/Pixels.h"

namespace FeedbackTest {

using namespace SceneTest;

inline constexpr const char* kAddPath = "/v1/ums/feedback/add";
inline constexpr const char* kUrlPath = "/v1/ums/get_upload_file_url";
inline constexpr const char* kListPath = "/v1/ums/feedback/list";
inline constexpr const char* kInfoPath = "/v1/ums/feedback/info";
inline constexpr const char* kStoragePath = "/storage/object";

inline UIImage::Ptr drawnPicture(CGSize size, const UIColor::Ptr& colour = UIColor::redColor()) {
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    colour->setFill();
    UIRectFill(CGRectMake(0, 0, size.width, size.height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// A length on the 750-unit canvas of the screen's short side.
inline CGFloat su(CGFloat value) { return lvDesignUnit(value); }

inline ForcedReply httpStatus(const std::string& path, int status, int times = 1) {
    ForcedReply reply;
    reply.path = path;
    reply.httpStatus = status;
    reply.times = times;
    return reply;
}

inline ForcedReply delayed(const std::string& path, int delayMs) {
    ForcedReply reply;
    reply.path = path;
    reply.delayMs = delayMs;
    return reply;
}


class FeedbackPageTest : public ScenePageTest {
protected:
    void TearDown() override {
        STProgressHUD::dismiss();
        settle(3);
        ScenePageTest::TearDown();
    }
    // Neither client nor the shared session (the picture uploads) has a request out, and the main queue has
    // run dry twice in a row with that still so: a completion that starts the next request has run.
    bool idle() {
        const auto quiet = [] {
            return NimbravaTest::serviceClientsIdle() && NSURLSession::sharedSession()->tasks().empty();
        };
        for (int calm = 0; calm < 2;) {
            if (!waitFor(quiet, 20)) return false;
            loop->runUntilIdle();
            calm = quiet() ? calm + 1 : 0;
        }
        return true;
    }
    // Every record of the path, oldest first: {"method", "path", "query", "body", ...}.
    static std::vector<PlistValue> records(const std::string& path, const std::string& method = "") {
        std::vector<PlistValue> found;
        PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path && (method.empty() || all[i]["method"].stringValue() == method))
                found.push_back(all[i]);
        return found;
    }
    // The newest toast on the key window (its main label, else its details), else empty.
    static std::string toastText() {
        auto hud = MBProgressHUD::HUDForView(UIApplication::sharedApplication()->keyWindow());
        if (!hud) return std::string();
        return hud->label()->text().empty() ? hud->detailsLabel()->text() : hud->label()->text();
    }
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }
    // The toast and the error HUD gone, as a later step expects fresh ones.
    void clearMessages() {
        STProgressHUD::dismiss();
        settle(3);
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }
    // Stores a feedback through the service's own path, as an earlier submission left it.
    void storeFeedback(const std::string& type, const std::string& problem, const std::string& pictures = "") {
        NSDictionary body{{"type", type}, {"problem", problem}, {"appType", "IOS"}, {"appName", "NIMBRAVA"},
                          {"appVersion", "1.0"}};
        if (!pictures.empty()) body["pictures"] = pictures;
        PlistValue reply = post(kAddPath, PlistValue(body));
        ASSERT_EQ(reply["code"].longLongValue(), 1000) << reply.description();
    }
};

}  // namespace FeedbackTest
