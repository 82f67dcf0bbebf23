#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "AVFoundation/AVCaptureDevice.h"
#include "Foundation/NSDispatch.h"

namespace {

class AVCaptureDeviceTest : public testing::Test {
protected:
    void SetUp() override { AVCaptureDevice::resetForTesting(); }
    void TearDown() override {
        NSDispatchWaitForBackgroundWork();
        AVCaptureDevice::resetForTesting();
    }
};

struct Answers {
    std::mutex mutex;
    std::vector<bool> granted;
    std::vector<std::thread::id> threads;
    auto handler() {
        return [this](bool answer) {
            std::lock_guard lock(mutex);
            granted.push_back(answer);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

TEST_F(AVCaptureDeviceTest, StatusIsNotDeterminedUntilSetAndKeptPerMediaType) {
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusNotDetermined);
    AVCaptureDevice::setAuthorizationStatus(AVMediaTypeVideo, AVAuthorizationStatusRestricted);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusRestricted);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusNotDetermined);
}

TEST_F(AVCaptureDeviceTest, PromptAnswerBecomesTheStatusAndTheHandlerRunsOffTheCallersThread) {
    for (bool answer : {true, false}) {
        AVCaptureDevice::resetForTesting();
        AVCaptureDevice::setPromptAnswer(AVMediaTypeVideo, answer);
        Answers answers;
        AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, answers.handler());
        NSDispatchWaitForBackgroundWork();
        ASSERT_EQ(answers.granted, std::vector<bool>{answer});
        EXPECT_NE(answers.threads[0], std::this_thread::get_id());
        EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo),
                  answer ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied);
        EXPECT_EQ(AVCaptureDevice::promptCount(AVMediaTypeVideo), 1);
    }
}

TEST_F(AVCaptureDeviceTest, APromptWithoutAnswerWaitsForAnswerPrompt) {
    AVCaptureDevice::setPromptAnswer(AVMediaTypeAudio, std::nullopt);
    Answers answers;
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, answers.handler());
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeAudio, answers.handler());
    NSDispatchWaitForBackgroundWork();
    EXPECT_TRUE(answers.granted.empty());
    EXPECT_EQ(AVCaptureDevice::pendingRequestCount(AVMediaTypeAudio), 2);
    EXPECT_EQ(AVCaptureDevice::promptCount(AVMediaTypeAudio), 1);

    AVCaptureDevice::answerPrompt(AVMediaTypeAudio, false);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(answers.granted, (std::vector<bool>{false, false}));
    EXPECT_EQ(AVCaptureDevice::pendingRequestCount(AVMediaTypeAudio), 0);
    AVCaptureDevice::answerPrompt(AVMediaTypeAudio, true);  // no prompt showing: nothing changes
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusDenied);
}

TEST_F(AVCaptureDeviceTest, AKnownStatusAnswersWithoutAPrompt) {
    struct Case {
        AVAuthorizationStatus status;
        bool granted;
    };
    for (auto c : {Case{AVAuthorizationStatusAuthorized, true}, Case{AVAuthorizationStatusDenied, false},
                   Case{AVAuthorizationStatusRestricted, false}}) {
        AVCaptureDevice::resetForTesting();
        AVCaptureDevice::setAuthorizationStatus(AVMediaTypeVideo, c.status);
        Answers answers;
        AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, answers.handler());
        NSDispatchWaitForBackgroundWork();
        EXPECT_EQ(answers.granted, std::vector<bool>{c.granted});
        EXPECT_EQ(AVCaptureDevice::promptCount(AVMediaTypeVideo), 0);
        EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), c.status);
    }
}

TEST_F(AVCaptureDeviceTest, ANilHandlerIsAllowed) {
    AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, nullptr);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusAuthorized);
}

}  // namespace
