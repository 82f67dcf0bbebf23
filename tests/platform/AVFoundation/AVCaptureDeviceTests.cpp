/*
 * Checks the simulated permission prompt when it answers by itself: a request made while the
 * status is undecided shows the prompt, and its answer becomes the status for that media type
 * alone. Requests complete in the background, so results are read after a wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSDispatch.h"

namespace {

class AVCaptureDeviceTest : public testing::Test {
protected:
    void SetUp() override { AVCaptureDevice::resetAuthorizationForTesting(); }
    void TearDown() override { AVCaptureDevice::resetAuthorizationForTesting(); }
};

TEST_F(AVCaptureDeviceTest, PromptAnswersOnAnotherThreadAndDecidesTheStatus) {
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusNotDetermined);
    AVCaptureDevice::setPromptAnswerForTesting(AVMediaTypeAudio, false);
    std::atomic<int> calls{0};
    std::atomic<bool> answer{true};
    // `answeredOn` starts as the caller's own id and `answer` as true, the opposite of what is
    // expected, so a handler that never ran would fail the checks. The id is not atomic; it is
    // read only after the background work has ended.
    std::thread::id caller = std::this_thread::get_id(), answeredOn = caller;
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, [&](bool granted) {
        answer = granted;
        answeredOn = std::this_thread::get_id();
        ++calls;
    });
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(answer);
    EXPECT_NE(answeredOn, caller);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusDenied);
    EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeAudio), 1);
    // The camera is asked about on its own.
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusNotDetermined);

    // Decided: no second prompt, the answer follows the status.
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeAudio, AVAuthorizationStatusAuthorized);
    // The status set by hand replaces the earlier denial, so this handler gets true. The prompt
    // count stays at the 1 from the first request.
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, [&](bool granted) {
        answer = granted;
        ++calls;
    });
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(answer);
    EXPECT_EQ(AVCaptureDevice::promptCountForTesting(AVMediaTypeAudio), 1);
}

TEST_F(AVCaptureDeviceTest, PromptIsGrantedUntilATestSaysOtherwise) {
    // No answer is set beforehand, so this relies on the reset in `SetUp` to undo a refusal chosen
    // by another test.
    std::atomic<bool> answer{false};
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [&](bool granted) { answer = granted; });
    NSDispatchWaitForBackgroundWork();
    EXPECT_TRUE(answer);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusAuthorized);
}

}  // namespace
