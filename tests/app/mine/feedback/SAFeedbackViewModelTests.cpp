// The feedback submission against the local service: the description check, the body without and with
// pictures, all uploads started at once, the file names in the order the uploads finished (made with the
// service's forced delays), each failure row, a refused upload, and a second submission uploading again.

#include <gtest/gtest.h>

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "UIKit/UIImage.h"
#include "common/tools/XQFastMethod.h"
#include "mine/feedback/SAFeedbackViewModel.h"
#include "app/mine/feedback/FeedbackTestSupport.h"

using namespace FeedbackTest;

namespace {

// Submits feedbacks through the view model, without the form page, and checks what reached the
// service. Each picture first asks for an address and is then sent to storage with a PUT; the
// feedback itself is added only after all uploads have succeeded. The block is called once the add
// request has been answered or has failed, so an empty list of answers means the submission
// stopped earlier. Replies to be forced or held must be set up before the submission, and putNames
// and joined rebuild the pictures text that the add request is compared with.
class FeedbackSubmitTest : public FeedbackPageTest {
protected:
    // Passing no text leaves the opinion unset, which is a different case from an empty one.
    SAFeedbackViewModel::Ptr model(const std::optional<std::string>& text, int pictures = 0) {
        auto viewModel = SAFeedbackViewModel::make();
        viewModel->setOpinion(text);
        const UIColor::Ptr colours[] = {UIColor::redColor(), UIColor::greenColor(), UIColor::blueColor()};
        // The colours repeat after three, so a fourth picture would be red again.
        for (int i = 0; i < pictures; ++i) viewModel->selectedPhotos()->push_back(drawnPicture(CGSizeMake(40, 30), colours[i % 3]));
        return viewModel;
    }
    // Submits and waits until the service is idle; the block's answers in order.
    std::vector<bool> submit(const SAFeedbackViewModel::Ptr& viewModel) {
        // A list and not a single flag, so that no call, one call and a repeated call can be told
        // apart. The block shares ownership and can still write if it runs late.
        auto answers = std::make_shared<std::vector<bool>>();
        viewModel->submitBlock([answers](bool ok) { answers->push_back(ok); });
        EXPECT_TRUE(idle());
        settle();
        return *answers;
    }
    // The file names the storage PUTs carried, in the order they arrived.
    static std::vector<std::string> putNames() {
        std::vector<std::string> names;
        for (const auto& record : records(kStoragePath, "PUT")) {
            std::string stored = record["query"]["name"].stringValue();
            // Drops the folder part, because the feedback lists bare file names.
            names.push_back(stored.substr(stored.rfind('/') + 1));
        }
        return names;
    }
    // The format of the pictures field: a.jpg and b.jpg become "a.jpg,b.jpg", with no space, and
    // an empty list becomes an empty text.
    static std::string joined(const std::vector<std::string>& names) {
        std::string text;
        for (const auto& name : names) text += (text.empty() ? "" : ",") + name;
        return text;
    }
};

TEST_F(FeedbackSubmitTest, TheTypeWordsFollowTheRows) {
    struct Case {
        NSInteger type;
        const char* word;
    };
    // Types count from 1. A number outside 1 to 4, here 0 and 9, falls back to OTHER.
    for (const Case& c : {Case{1, "SUGGESTION"}, Case{2, "EXPERIENCE"}, Case{3, "EXCEPTION"}, Case{4, "OTHER"},
                          Case{0, "OTHER"}, Case{9, "OTHER"}})
        EXPECT_EQ(SAFeedbackViewModel::typeWord(c.type), c.word) << c.type;
    auto viewModel = SAFeedbackViewModel::make();
    EXPECT_EQ(viewModel->type(), 1);
    EXPECT_EQ(viewModel->picMax(), 3);
    EXPECT_EQ(viewModel->ideaContentMax(), 200);
    EXPECT_FALSE(viewModel->opinion());
    EXPECT_TRUE(viewModel->selectedPhotos()->empty());
    EXPECT_TRUE(viewModel->uploadArray().empty());
    EXPECT_EQ(viewModel->uploadViewModel(), viewModel->uploadViewModel()) << "made once";
    // In the order of the types 1 to 4, so type 1 belongs to index 0. Reordering one without the
    // other would send the wrong word.
    const std::vector<std::string> names{localized("Feedback_New_Feature_Suggestion"), localized("Feedback_Experience_Problem"),
                                         localized("Feedback_Dysfunction"), localized("Feedback_Other")};
    EXPECT_EQ(viewModel->typeArray(), names);
}

TEST_F(FeedbackSubmitTest, AnEmptyDescriptionSendsNothing) {
    for (const auto& text : {std::optional<std::string>(), std::optional<std::string>("")}) {
        cloud().reset();
        // A picture is selected on purpose: no request at all proves that the text is checked
        // before any upload starts.
        auto viewModel = model(text, 1);
        EXPECT_TRUE(submit(viewModel).empty()) << "the block is not called";
        EXPECT_EQ(toastText(), localized("Feedback_Input_Content"));
        EXPECT_EQ(cloud().requests().count(), 0u);
        EXPECT_TRUE(viewModel->uploadArray().empty());
        clearMessages();
    }
}

TEST_F(FeedbackSubmitTest, WithoutPicturesOneRequestOfFiveKeys) {
    // Spaces only count as a description.
    auto viewModel = model(std::string("   "));
    EXPECT_EQ(submit(viewModel), std::vector<bool>{true});
    // Counts requests of every kind, so no upload address was asked for either.
    ASSERT_EQ(cloud().requests().count(), 1u);
    const auto sentBodies = sent(kAddPath);
    ASSERT_EQ(sentBodies.size(), 1u);
    const PlistValue& body = sentBodies[0];
    EXPECT_EQ(body.count(), 5u) << body.description();
    EXPECT_EQ(body["type"].stringValue(), "SUGGESTION");
    EXPECT_EQ(body["problem"].stringValue(), "   ");
    EXPECT_EQ(body["appType"].stringValue(), "IOS");
    EXPECT_EQ(body["appName"].stringValue(), "NIMBRAVA");
    EXPECT_EQ(body["appVersion"].stringValue(), XQFastMethod::currentVersion());
    // A key that is not there reads as null as well. Together with the count of five this shows
    // that the key is left out, not sent empty.
    EXPECT_TRUE(body["pictures"].isNull());
    EXPECT_FALSE(spinnerShows());
}

TEST_F(FeedbackSubmitTest, ThreePicturesStartAtOnceAndAreNamedInFinishOrder) {
    auto viewModel = model(std::string("The picture freezes"), 3);
    viewModel->setType(3);
    // The addresses are held until all three have been asked for: none waits for another.
    cloud().hold(kUrlPath);
    // The first PUT to arrive finishes last, the last first.
    cloud().force(delayed(kStoragePath, 900));
    cloud().force(delayed(kStoragePath, 450));
    cloud().force(delayed(kStoragePath, 0));
    auto answers = std::make_shared<std::vector<bool>>();
    viewModel->submitBlock([answers](bool ok) { answers->push_back(ok); });
    // Checked straight after the call, before any waiting: the spinner is up by the time
    // submitBlock returns.
    EXPECT_TRUE(spinnerShows());
    // With the replies held, an upload that waited for another could never ask for its address,
    // and the count would stop at 1.
    ASSERT_TRUE(waitFor([] { return records(kUrlPath).size() == 3; }, 20));
    EXPECT_TRUE(records(kStoragePath).empty());
    EXPECT_EQ(cloud().release(kUrlPath), 3);
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(*answers, std::vector<bool>{true});
    for (const auto& body : sent(kUrlPath)) {
        EXPECT_EQ(body.count(), 2u);
        EXPECT_EQ(body["businessType"].integerValue(), 0);
        EXPECT_TRUE(body["businessType"].isNumber());
        EXPECT_EQ(body["fileSuffix"].stringValue(), "jpg") << "the bytes are JPEG";
    }
    ASSERT_EQ(records(kStoragePath, "PUT").size(), 3u);
    // putNames gives the order of arrival, and the delays turn it round: arrivals x, y, z finish
    // as z, y, x, and the feedback must list them that way.
    std::vector<std::string> finished = putNames();
    std::reverse(finished.begin(), finished.end());
    const auto added = sent(kAddPath);
    ASSERT_EQ(added.size(), 1u);
    // The five keys of a feedback without pictures, plus pictures.
    EXPECT_EQ(added[0].count(), 6u);
    EXPECT_EQ(added[0]["type"].stringValue(), "EXCEPTION");
    EXPECT_EQ(added[0]["pictures"].stringValue(), joined(finished));
    ASSERT_EQ(viewModel->uploadArray().size(), 3u);
    // By now the array holds file names in place of pictures; std::get would throw if the element
    // were still an image.
    EXPECT_EQ(std::get<std::string>(viewModel->uploadArray()[0]), finished[0]);
    EXPECT_FALSE(spinnerShows());
}

// A camera-sized picture full of detail: its JPEG is far past the few kilobytes a server takes as a form body,
// so the upload must say what its bytes are.
TEST_F(FeedbackSubmitTest, APhotoSizedPictureIsStored) {
    const CGSize size = CGSizeMake(1920, 1080);
    // Opaque and at scale 1, so the picture has exactly 1920 by 1080 pixels whatever the screen's
    // scale.
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    // Draws 640 stripes, each 3 wide and 540 high. Their tops lie between 0 and 539, so the lowest
    // one ends at 1079, still inside the picture. The multipliers make neighbouring colours jump,
    // from 0, 0, 0 at x = 0 to 111, 17, 159 at x = 3, and such sharp edges compress badly as JPEG.
    for (int x = 0; x < 1920; x += 3) {
        UIColor::colorWithRed(CGFloat((x * 37) % 256) / 255, CGFloat((x * 91) % 256) / 255, CGFloat((x * 53) % 256) / 255, 1)->setFill();
        UIRectFill(CGRectMake(x, (x * 7) % 540, 3, 540));
    }
    // Must be taken before the context ends. The local name hides the picture helper for the rest
    // of this test.
    auto picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto viewModel = model(std::string("A whole photo"));
    viewModel->selectedPhotos()->push_back(picture);
    EXPECT_EQ(submit(viewModel), std::vector<bool>{true});
    const auto puts = records(kStoragePath, "PUT");
    ASSERT_EQ(puts.size(), 1u);
    const auto added = sent(kAddPath);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]["pictures"].stringValue(), putNames().at(0));
}

TEST_F(FeedbackSubmitTest, EachFailureStopsWhereItShould) {
    struct Case {
        const char* name;
        ForcedReply fault;
        // What the user sees: a toast, the error HUD, or nothing (empty).
        std::string toast, hud;
        // How far the submission got: address requests, PUTs, and whether the add request reached
        // the service, even if it was then refused.
        size_t addresses, puts;
        bool added;
        std::vector<bool> answers;
    };
    const std::string refusal = R"({"code":4321,"msg":"refused here","data":null})";
    // The rows follow the path of a submission with one picture. A failure before the add request
    // gives no answer at all, a failed add gives false. Only texts that are filled in are
    // compared, and "*" accepts any text that is not empty.
    const std::vector<Case> cases{
        {"address refused", withBody(kUrlPath, refusal), "refused here", "", 1, 0, false, {}},
        {"address garbled", withBody(kUrlPath, R"({"code":1000,"data":{"url":7}})"), localized("Feedback_Upload_Fail"), "", 1, 0, false, {}},
        {"address request failed", httpStatus(kUrlPath, 500), "", "", 1, 0, false, {}},
        {"upload refused (403)", httpStatus(kStoragePath, 403), "", localized("Feedback_Upload_Fail"), 1, 1, false, {}},
        {"upload refused (500)", httpStatus(kStoragePath, 500), "", localized("Feedback_Upload_Fail"), 1, 1, false, {}},
        {"upload dropped", dropped(kStoragePath), "", "*", 1, 1, false, {}},
        {"feedback refused", withBody(kAddPath, refusal), "refused here", "", 1, 1, true, {false}},
        {"feedback garbled", withBody(kAddPath, "not json"), "", "", 1, 1, true, {false}},
        {"feedback failed", httpStatus(kAddPath, 500), "", "", 1, 1, true, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        cloud().force(c.fault);
        auto viewModel = model(std::string("fault"), 1);
        EXPECT_EQ(submit(viewModel), c.answers);
        EXPECT_FALSE(spinnerShows()) << "the spinner is dismissed";
        EXPECT_EQ(records(kUrlPath).size(), c.addresses);
        // A lower bound, which leaves room for an upload that is sent more than once; the address
        // requests above are counted exactly.
        EXPECT_GE(records(kStoragePath, "PUT").size(), c.puts);
        EXPECT_EQ(!records(kAddPath).empty(), c.added);
        if (!c.toast.empty()) EXPECT_EQ(toastText(), c.toast);
        if (c.hud == "*")
            EXPECT_FALSE(hudText().empty());
        else if (!c.hud.empty())
            EXPECT_EQ(hudText(), c.hud);
        EXPECT_EQ(viewModel->opinion(), std::optional<std::string>("fault")) << "the form keeps its text";
        EXPECT_EQ(viewModel->selectedPhotos()->size(), 1u) << "and its pictures";
        std::string file = std::string("feedback_submit_") + c.name + ".png";
        // Makes the case name usable as a file name: "upload refused (403)" ends up as
        // feedback_submit_upload_refused__403_.png.
        std::replace_if(file.begin(), file.end(), [](char ch) { return ch == ' ' || ch == '(' || ch == ')'; }, '_');
        picture(file);
        clearMessages();
    }
}

TEST_F(FeedbackSubmitTest, OneFailedUploadOfThreeSendsNoFeedbackAndTheNextSubmitUploadsAllAgain) {
    auto viewModel = model(std::string("three"), 3);
    // One forced reply serves one request, so the first PUT to arrive is refused and the other two
    // are stored. All three are still sent, as a failure does not call the others back.
    cloud().force(httpStatus(kStoragePath, 403));
    EXPECT_TRUE(submit(viewModel).empty());
    EXPECT_EQ(hudText(), localized("Feedback_Upload_Fail"));
    EXPECT_EQ(records(kStoragePath, "PUT").size(), 3u);
    EXPECT_TRUE(records(kAddPath).empty());
    clearMessages();
    cloud().reset();
    EXPECT_EQ(submit(viewModel), std::vector<bool>{true});
    // Three again, not one: the two pictures that were stored the first time are not reused.
    EXPECT_EQ(records(kUrlPath).size(), 3u);
    EXPECT_EQ(records(kStoragePath, "PUT").size(), 3u);
    ASSERT_EQ(sent(kAddPath).size(), 1u);
    std::vector<std::string> names = putNames();
    std::string pictures = sent(kAddPath)[0]["pictures"].stringValue();
    // No delays are forced here, so the finish order is open and each name is looked for anywhere
    // in the text.
    for (const auto& name : names) EXPECT_NE(pictures.find(name), std::string::npos) << name;
}

TEST_F(FeedbackSubmitTest, AfterARefusedFeedbackTheNextSubmitUploadsThePicturesAgain) {
    auto viewModel = model(std::string("again"), 2);
    cloud().force(withBody(kAddPath, R"({"code":4321,"msg":"refused here","data":null})"));
    EXPECT_EQ(submit(viewModel), std::vector<bool>{false});
    // The array now holds names instead of pictures, so the next submission has to start from
    // selectedPhotos, which still has the images.
    ASSERT_EQ(viewModel->uploadArray().size(), 2u);
    EXPECT_TRUE(std::holds_alternative<std::string>(viewModel->uploadArray()[0])) << "the file names of that upload";
    const std::string first = sent(kAddPath)[0]["pictures"].stringValue();
    clearMessages();
    cloud().reset();
    EXPECT_EQ(submit(viewModel), std::vector<bool>{true});
    // Counted since the reset, so these are the second submission's own requests.
    EXPECT_EQ(records(kUrlPath).size(), 2u);
    EXPECT_EQ(records(kStoragePath, "PUT").size(), 2u);
    ASSERT_EQ(sent(kAddPath).size(), 1u);
    EXPECT_NE(sent(kAddPath)[0]["pictures"].stringValue(), first) << "fresh names, not the old ones";
}

TEST_F(FeedbackSubmitTest, AnElementThatIsNoPictureFailsItsUpload) {
    auto uploader = SAFeedbackUploadViewModel::make();
    // Each report keeps the success flag and the number of names, so both the calls and their
    // contents can be compared.
    std::vector<std::pair<bool, size_t>> reports;
    uploader->uploadImages({SAFeedbackUploadViewModel::UploadItem(std::string("not a picture")),
                            SAFeedbackUploadViewModel::UploadItem(UIImage::Ptr())},
                           [&](bool ok, const std::vector<std::string>& names) { reports.emplace_back(ok, names.size()); });
    EXPECT_TRUE(idle());
    // Every item that fails reports by itself, with no names: a text and a null image make two
    // calls, not one for the whole batch. Neither gets as far as asking for an address.
    EXPECT_EQ(reports, (std::vector<std::pair<bool, size_t>>{{false, 0}, {false, 0}}));
    EXPECT_EQ(cloud().requests().count(), 0u);
}

}  // namespace
