/*
 * Checks how capture access requests are answered, both when the status is already decided and
 * while a prompt is held open. Handlers run on a background thread and collect their answers in a
 * shared, locked list. Tests therefore wait for the background work to finish before they read the
 * list or the device's static state.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSDispatch.h"

namespace {

class AVCaptureDevicePrompt : public testing::Test {
protected:
    void SetUp() override { AVCaptureDevice::resetAuthorizationForTesting(); }
    void TearDown() override {
        // The wait comes before the reset, so that a request still being answered cannot change
        // the status after it was cleared.
        NSDispatchWaitForBackgroundWork();
        AVCaptureDevice::resetAuthorizationForTesting();
    }
};

// The handlers keep a pointer to this object, so it must outlive the requests. Tests read the
// vectors without the lock, which is sound only after waiting for background work.
struct Answers {
    std::mutex mutex;
    std::vector<bool> granted;
    std::vector<std::thread::id> threads;
    std::function<void(bool)> handler() {
        return [this](bool answer) {
            std::lock_guard lock(mutex);
            granted.push_back(answer);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

TEST_F(AVCaptureDevicePrompt, AKnownStatusAnswersWithoutAPrompt) {
    struct Case {
        AVAuthorizationStatus status;
        bool granted;
    } cases[] = {{AVAuthorizationStatusAuthorized, true},
                 {AVAuthorizationStatusDenied, false},
                 {AVAuthorizationStatusRestricted, false}};
    for (auto c : cases) {
        AVCaptureDevice::resetAuthorizationForTesting();
        AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, c.status);
        Answers answers;
        AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, answers.handler());
        NSDispatchWaitForBackgroundWork();
        EXPECT_EQ(answers.granted, std::vector<bool>{c.granted}) << c.status;
        // Even a known status is answered off the caller's thread here, unlike the audio session's
        // permission request, which answers a decided status before it returns.
        EXPECT_NE(answers.threads.at(0), std::this_thread::get_id());
        EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeVideo), 0);
        EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), c.status);
    }
}

TEST_F(AVCaptureDevicePrompt, AWaitingPromptAnswersEveryRequestOnceWhenAnswered) {
    AVCaptureDevice::setPromptWaitsForTesting(AVMediaTypeAudio, true);
    Answers answers;
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, answers.handler());
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, answers.handler());
    // A request without a handler still waits and is counted, so three requests wait but only two
    // answers are collected later.
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, nullptr);
    NSDispatchWaitForBackgroundWork();
    // Background work is done and still nothing was answered: the requests hang on the prompt, not
    // on a slow thread.
    EXPECT_TRUE(answers.granted.empty());
    EXPECT_EQ(AVCaptureDevice::waitingRequestCountForTesting(AVMediaTypeAudio), 3);
    EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeAudio), 1);  // one prompt for all of them
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusNotDetermined);

    AVCaptureDevice::answerPromptForTesting(AVMediaTypeAudio, false);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(answers.granted, (std::vector<bool>{false, false}));
    EXPECT_EQ(AVCaptureDevice::waitingRequestCountForTesting(AVMediaTypeAudio), 0);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusDenied);

    // The opposite answer is given on purpose: had it any effect, the status would turn to
    // authorised or the list would grow.
    AVCaptureDevice::answerPromptForTesting(AVMediaTypeAudio, true);  // no prompt showing: nothing changes
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(answers.granted.size(), 2u);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusDenied);
}

}  // namespace
