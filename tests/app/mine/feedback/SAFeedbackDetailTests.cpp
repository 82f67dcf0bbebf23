// The feedback detail against the local service: the type, acknowledgement and text, the pictures stacked
// in the order their downloads finish (made with forced delays), a missing and a zero-width picture taking
// no room, a refused detail keeping the texts, and the round trip of a submitted JPEG.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Foundation/NSURL.h"
#include "PLXMacros/LVCGCommon.h"
#include "SDWebImage/SDImageCache.h"
#include "messages/model/SAMessageTools.h"
#include "mine/feedback/SAFeedbackDetailViewController.h"
#include "mine/feedback/SAFeedbackViewModel.h"
#include "network/requests/SAMineModuleRequest.h"
#include "shell/SABaseViewController.h"
#include "app/mine/feedback/FeedbackTestSupport.h"

using namespace FeedbackTest;

namespace {

// Drives the detail page through a navigation stack and compares its labels, image views and
// scroll size with values worked out from the page width. The helpers form a chain: upload stores
// a picture and yields its file name, the test files a feedback naming it, newest reads that
// feedback back as a model, and openDetail pushes a page for the model. Forced replies have to be
// queued before openDetail, since bringing the page up starts its requests. Tests about pictures
// then wait on the image views' frames through picturesSettled.
class FeedbackDetailTest : public FeedbackPageTest {
protected:
    void SetUp() override {
        FeedbackPageTest::SetUp();
        // The image cache is shared by the whole process: a picture left by an earlier test could
        // be shown without a request and upset the request counts and orders checked here.
        SDImageCache::sharedImageCache()->clearMemory();
    }
    // Uploads the picture as the form does and answers its stored name.
    std::string upload(const UIImage::Ptr& image) {
        // Storing takes two steps: the service first hands out an address together with a file
        // name, then the picture goes to that address. A feedback lists the file name, not the
        // address.
        PlistValue address = post(kUrlPath, PlistValue::dictionary({{"businessType", 0}, {"fileSuffix", "jpg"}}));
        EXPECT_EQ(address["code"].longLongValue(), 1000);
        bool done = false;
        std::optional<NSError> failure;
        SAMineModuleRequest::uploadPhotoWithUrl(address["data"]["url"].stringValue(), image,
                                                [&](const std::optional<PlistValue>&, const std::optional<NSError>& e) {
                                                    // The error is written before the flag, so the wait
                                                    // below ends with the final result in place.
                                                    failure = e;
                                                    done = true;
                                                });
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        EXPECT_FALSE(failure);
        return address["data"]["fileName"].stringValue();
    }
    // Asks for page 1 and takes its first item, which is the newest feedback, so the caller must
    // have stored one beforehand.
    SAFeedbackListModel::Ptr newest() {
        PlistValue reply = post(kListPath, PlistValue::dictionary({{"pageStart", 1}, {"pageSize", 10}}));
        auto model = SAFeedbackListModel::fromKeyValues(reply["data"]["items"][0]);
        EXPECT_TRUE(model);
        return model;
    }
    // With wait set, returns once the service and its clients are idle and the layout has settled.
    // Tests that delay or watch downloads pass false and wait on the picture frames themselves.
    SAFeedbackDetailViewController::Ptr openDetail(const SAFeedbackListModel::Ptr& model, bool wait = true) {
        show(NSNew<SABaseViewController>());
        auto detail = NSNew<SAFeedbackDetailViewController>();
        // The model goes in before the push, because the layout that follows brings up the view
        // whose labels are filled from it.
        detail->setFeedbackModel(model);
        navigation->pushViewController(detail, false);
        window->layoutIfNeeded();
        if (wait) {
            EXPECT_TRUE(idle());
            EXPECT_TRUE(waitFor([] { return NimbravaTest::serviceClientsIdle(); }, 20));
            settle();
        }
        return detail;
    }
    // Counts the image views that have a height. A view whose picture is still loading or never
    // came has none, so a page with four names of which one is missing settles at 3. The match is
    // exact: more pictures than expected also let the wait run out and answer false.
    bool picturesSettled(const SAFeedbackDetailViewController::Ptr& detail, size_t placed) {
        return waitFor([&] {
            return size_t(std::count_if(detail->imageViews().begin(), detail->imageViews().end(),
                                        [](const UIImageView::Ptr& view) { return view->frame().size.height > 0; })) == placed;
        }, 20);
    }
};

TEST_F(FeedbackDetailTest, TheTextsStandOneBelowTheOther) {
    struct Case {
        const char* type;
        const char* key;
    };
    // The empty type is the fallback case and gets the same title as OTHER. The list's rows word
    // OTHER with another key, other_que, so the two pages have to be changed separately.
    for (const Case& c : {Case{"SUGGESTION", "new_p_su"}, Case{"EXPERIENCE", "experience_problems"},
                          Case{"EXCEPTION", "Abnormal_function"}, Case{"OTHER", "Feedback"}, Case{"", "Feedback"}}) {
        SCOPED_TRACE(c.type);
        auto model = std::make_shared<SAFeedbackListModel>();
        model->type = c.type;
        model->problem = "A long description of what went wrong, long enough to need a second line on the page.";
        model->feedbackId = "999999";
        auto detail = openDetail(model);
        EXPECT_EQ(detail->typeLabel()->text(), localized(c.key));
        EXPECT_EQ(detail->acceptLabel()->text(), localized("our_has_accept"));
        EXPECT_EQ(detail->contentLabel()->text(), model->problem);
        const CGFloat width = detail->view()->bounds().size.width;
        EXPECT_EQ(detail->typeLabel()->frame(), CGRectMake(su(30), su(54), width, su(40)));
        const CGRect accept = detail->acceptLabel()->frame(), content = detail->contentLabel()->frame();
        // The type label's top, its height and a gap add up to the accept label's top. The content
        // then hangs from the accept label's actual bottom, so it follows whatever height that
        // label took.
        EXPECT_DOUBLE_EQ(accept.origin.y, su(54) + su(40) + su(20));
        EXPECT_DOUBLE_EQ(content.origin.y, CGRectGetMaxY(accept) + su(20));
        EXPECT_DOUBLE_EQ(content.size.width, width - su(60));
        // Only a lower bound, since the exact height depends on how the text wraps at this width.
        EXPECT_GT(content.size.height, 20) << "as high as its text";
        EXPECT_EQ(detail->title(), localized("Feedback"));
        // An unknown feedback: the service refuses it and the texts stay without pictures.
        EXPECT_FALSE(hudText().empty());
        EXPECT_TRUE(detail->imageViews().empty());
        // Without this the next round's message check could be met by this round's message.
        clearMessages();
        navigation->setViewControllers({}, false);
    }
}

// Each delay goes to one download in order of arrival, so the finish order is the reverse of
// arrival wherever the missing name falls. If it arrives second it uses up the 800, and the other
// three get 1200, 400 and none, still finishing last to first.
TEST_F(FeedbackDetailTest, PicturesStackInTheOrderTheirDownloadsFinish) {
    // Three heights to tell them apart, and a name never stored.
    const std::map<std::string, CGSize> sizes{{upload(drawnPicture(CGSizeMake(40, 20), UIColor::redColor())), CGSizeMake(40, 20)},
                                              {upload(drawnPicture(CGSizeMake(40, 40), UIColor::greenColor())), CGSizeMake(40, 40)},
                                              {upload(drawnPicture(CGSizeMake(40, 80), UIColor::blueColor())), CGSizeMake(40, 80)}};
    std::string names;
    for (const auto& [name, size] : sizes) names += (names.empty() ? "" : ",") + name;
    storeFeedback("OTHER", "three pictures and a missing one", names + ",feedback_never_stored.jpg");
    auto model = newest();
    cloud().reset();
    // The first download to arrive finishes last.
    cloud().force(delayed(kStoragePath, 1200));
    cloud().force(delayed(kStoragePath, 800));
    cloud().force(delayed(kStoragePath, 400));
    auto detail = openDetail(model, false);
    ASSERT_TRUE(picturesSettled(detail, 3));
    settle();
    ASSERT_EQ(detail->imageViews().size(), 4u);
    std::vector<std::string> arrived;
    for (const auto& record : records(kStoragePath, "GET")) {
        const std::string stored = record["query"]["name"].stringValue();
        // Keeps what follows the last slash, as the feedback lists bare file names. Without a
        // slash rfind gives npos, npos + 1 wraps to 0 and the whole name stays.
        arrived.push_back(stored.substr(stored.rfind('/') + 1));
    }
    ASSERT_EQ(arrived.size(), 4u);
    // Finish order: the reverse of arrival among the three that exist.
    std::vector<std::string> finished;
    // Arrivals b, missing, a, c give the finish order c, a, b.
    for (auto it = arrived.rbegin(); it != arrived.rend(); ++it)
        if (sizes.count(*it)) finished.push_back(*it);
    ASSERT_EQ(finished.size(), 3u);
    const CGFloat width = detail->view()->bounds().size.width - su(60);
    const CGFloat textBottom = CGRectGetMaxY(detail->contentLabel()->frame());
    CGFloat y = textBottom;
    // An image view does not tell which file it shows, so its height identifies the picture. The
    // key is a floating-point number matched exactly, so the height below has to be computed in
    // the same order of operations as on the page.
    std::map<CGFloat, CGFloat> placedYByHeight;
    for (const auto& view : detail->imageViews())
        if (view->frame().size.height > 0) placedYByHeight[view->frame().size.height] = view->frame().origin.y;
    for (const auto& name : finished) {
        SCOPED_TRACE(name);
        const CGSize size = sizes.at(name);
        const CGFloat height = width * size.height / size.width;
        ASSERT_TRUE(placedYByHeight.count(height));
        EXPECT_DOUBLE_EQ(placedYByHeight[height], y);
        // The first picture starts right at the text's bottom, and each one adds its height and a
        // gap, the last one too. picY therefore counts from the text's bottom and includes a
        // trailing gap.
        y += height + su(20);
    }
    EXPECT_DOUBLE_EQ(detail->picY(), y - textBottom);
    EXPECT_EQ(detail->myScrollView()->contentSize(),
              CGSizeMake(detail->view()->bounds().size.width, detail->picY() + textBottom + 80));
    for (const auto& view : detail->imageViews()) {
        EXPECT_EQ(view->contentMode(), UIViewContentModeScaleAspectFill);
        if (!view->image()) EXPECT_EQ(view->frame(), CGRectZero) << "the missing picture takes no room";
    }
    picture("feedback_detail_pictures.png");
}

TEST_F(FeedbackDetailTest, APictureWithoutWidthTakesNoRoom) {
    auto model = std::make_shared<SAFeedbackListModel>();
    model->feedbackId = "1";
    auto detail = openDetail(model);
    clearMessages();
    const std::string address = cloud().baseURL() + "/storage/object?name=zero";
    // A cached picture is handed over at once: one of no size.
    SDImageCache::sharedImageCache()->storeImageToMemory(NSAlloc<UIImage>(), address);
    detail->creatImageView(address);
    ASSERT_EQ(detail->imageViews().size(), 1u);
    EXPECT_EQ(detail->imageViews()[0]->frame(), CGRectZero);
    EXPECT_DOUBLE_EQ(detail->picY(), 0);
}

TEST_F(FeedbackDetailTest, ARefusedDetailShowsItsText) {
    struct Case {
        ForcedReply fault;
        std::string hud;
    };
    storeFeedback("SUGGESTION", "kept text");
    auto model = newest();
    const std::string withText = SAMessageTools::getCodeMessageWithCode(1004);
    // A known code shows the app's own text, an unknown one the service's msg. The third reply
    // reports success but carries a text where a list belongs. An empty hud leaves the message
    // unchecked.
    for (const Case& c : {Case{refusedUndone(kInfoPath, 1004), withText},
                          Case{withBody(kInfoPath, R"({"code":4321,"msg":"service says no","data":null})"), "service says no"},
                          Case{withBody(kInfoPath, R"({"code":1000,"data":{"pictures":"not a list"}})"), ""},
                          Case{httpStatus(kInfoPath, 500), ""}}) {
        cloud().reset();
        cloud().force(c.fault);
        auto detail = openDetail(model);
        // The text comes from the list's model, so it does not depend on the detail reply.
        EXPECT_EQ(detail->contentLabel()->text(), "kept text");
        EXPECT_TRUE(detail->imageViews().empty());
        if (!c.hud.empty()) EXPECT_EQ(hudText(), c.hud);
        EXPECT_FALSE(spinnerShows());
        clearMessages();
        navigation->setViewControllers({}, false);
    }
}

TEST_F(FeedbackDetailTest, ASubmittedPictureShowsOnTheDetailPage) {
    auto viewModel = SAFeedbackViewModel::make();
    viewModel->setOpinion(std::string("round trip"));
    viewModel->selectedPhotos()->push_back(drawnPicture(CGSizeMake(64, 48), UIColor::blueColor()));
    // Shared with the block, which can then still write to it if it runs late.
    auto answers = std::make_shared<std::vector<bool>>();
    viewModel->submitBlock([answers](bool ok) { answers->push_back(ok); });
    ASSERT_TRUE(idle());
    ASSERT_EQ(*answers, std::vector<bool>{true});
    auto model = newest();
    EXPECT_EQ(model->problem, "round trip");
    auto detail = openDetail(model, false);
    ASSERT_TRUE(picturesSettled(detail, 1));
    const auto& image = detail->imageViews()[0]->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(64, 48));
    // The centre of the 64 by 48 picture. JPEG is lossy, so the channels are held to limits
    // instead of exact values.
    const NimbravaTest::Pixel middle = NimbravaTest::pixelAt(image, 32, 24);
    EXPECT_LT(middle.r, 30);
    EXPECT_LT(middle.g, 30);
    EXPECT_GT(middle.b, 220) << "the blue that was sent";
    const CGFloat width = detail->view()->bounds().size.width - su(60);
    EXPECT_DOUBLE_EQ(detail->imageViews()[0]->frame().size.height, width * 48 / 64);
    const auto stored = records(kStoragePath, "GET");
    ASSERT_FALSE(stored.empty());
    EXPECT_NE(stored[0]["query"]["name"].stringValue().find(".jpg"), std::string::npos);
}

}  // namespace
