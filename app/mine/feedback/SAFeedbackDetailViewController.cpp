/*
 * Builds the page from the model it was given, then asks the server for that feedback's pictures.
 * viewDidLoad runs creatUI before loadFeedback, because the pictures go into the scroll view and
 * are placed by the content label's frame. Each address in the reply goes to creatImageView, and a
 * finished download comes back through placePicture, which moves _picY down. The callbacks hold
 * the page weakly, so a reply that comes after the page has gone changes nothing.
 */
#include "mine/feedback/SAFeedbackDetailViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSURL.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "SDWebImage/UIImageView+WebCache.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/STProgressHUD.h"
#include "messages/model/SAMessageTools.h"
#include "network/SABaseModel.h"
#include "network/requests/SAMineModuleRequest.h"

namespace {

// Zero lines means no line limit, so the text wraps and placeLabel can measure its full height.
UILabel::Ptr detailLabel(const char* colour, const std::string& text) {
    auto label = NSNew<UILabel>();
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(LVColor::lv_colorWithHexString(colour));
    label->setNumberOfLines(0);
    label->setText(text);
    return label;
}

// The label x 30 units, top at y, the given width, as high as its text.
void placeLabel(const UILabel::Ptr& label, CGFloat y, CGFloat width) {
    // The huge height leaves only the width as a limit, so the fitted height covers every wrapped
    // line.
    const CGSize fitted = label->sizeThatFits(CGSizeMake(width, 1e9));
    label->setFrame(CGRectMake(lvDesignUnit(30), y, width, fitted.height));
}

}  // namespace

SAFeedbackDetailViewController::~SAFeedbackDetailViewController() = default;

void SAFeedbackDetailViewController::viewDidLoad() {
    BasicViewController::viewDidLoad();
    creatUI();
    loadFeedback();
}

void SAFeedbackDetailViewController::viewWillAppear(bool animated) {
    BasicViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

// Places the labels from top to bottom, each one starting from the bottom edge of the one before,
// so their order here matters.
void SAFeedbackDetailViewController::creatUI() {
    setTitle(NSLocalizedString("Feedback", ""));
    const CGFloat width = view()->bounds().size.width;
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _myScrollView = NSNew<UIScrollView>();
    _myScrollView->setFrame(view()->bounds());
    _myScrollView->setBackgroundColor(UIColor::whiteColor());
    _myScrollView->setAccessibilityIdentifier("feedbackDetail");
    view()->addSubview(_myScrollView);
    auto band = UIView::viewWithFrame(CGRectMake(0, 0, width, lvDesignUnit(20)));
    band->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _myScrollView->addSubview(band);

    // Without a model the type is empty, which detailTypeKey turns into the "Feedback" key, and
    // the content stays empty.
    const std::string type = _feedbackModel ? _feedbackModel->type : "";
    _typeLabel = detailLabel("#191F25", NSLocalizedString(SAFeedbackListModel::detailTypeKey(type), ""));
    // The type has a fixed height instead of a measured one, so it is held to one line.
    _typeLabel->setNumberOfLines(1);
    _typeLabel->setFrame(CGRectMake(lvDesignUnit(30), lvDesignUnit(54), width, lvDesignUnit(40)));
    _acceptLabel = detailLabel("#999999", NSLocalizedString("our_has_accept", ""));
    placeLabel(_acceptLabel, CGRectGetMaxY(_typeLabel->frame()) + lvDesignUnit(20), width - lvDesignUnit(60));
    _contentLabel = detailLabel("#191F25", _feedbackModel ? _feedbackModel->problem : "");
    placeLabel(_contentLabel, CGRectGetMaxY(_acceptLabel->frame()) + lvDesignUnit(20), width - lvDesignUnit(60));
    for (const auto& label : {_typeLabel, _acceptLabel, _contentLabel}) _myScrollView->addSubview(label);
}

void SAFeedbackDetailViewController::loadFeedback() {
    STProgressHUD::show();
    auto weak = NSWeak<SAFeedbackDetailViewController>(this);
    SAMineModuleRequest::getFeedbackInfoWithParame(
        NSDictionary{{"feedbackId", _feedbackModel ? _feedbackModel->feedbackId : ""}},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Comes before the page check, so the progress display goes away even when the page is
            // already gone.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!model || model->code() != 1000) {
                // The text for the code comes first, then the server's own message if that is
                // empty. A reply that gives no model shows the network error text.
                std::string text = model ? SAMessageTools::getCodeMessageWithCode(model->code()) : "";
                if (text.empty()) text = model ? model->msg() : NSLocalizedString("network_error_again", "");
                STProgressHUD::saas_otherShowErrorWithStatus(text);
                return;
            }
            const PlistValue& pictures = model->data()["pictures"];
            // A reply without a picture list is not an error: the page just keeps its text.
            if (!pictures.isArray()) return;
            for (const auto& address : pictures.arrayValue())
                if (address.isString()) page->creatImageView(address.stringValue());
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

// The view is added at once but gets its frame only in placePicture, when the image has arrived
// and its proportions are known.
void SAFeedbackDetailViewController::creatImageView(const std::string& address) {
    auto imageView = NSNew<UIImageView>();
    imageView->setContentMode(UIViewContentModeScaleAspectFill);
    imageView->setClipsToBounds(true);
    _myScrollView->addSubview(imageView);
    _imageViews.push_back(imageView);
    auto weak = NSWeak<SAFeedbackDetailViewController>(this);
    // The completion block holds the view weakly too, so a running download does not keep it
    // alive.
    std::weak_ptr<UIImageView> weakView = imageView;
    UIImageViewWebCache::sd_setImageWithURL(
        imageView, NSURL::URLWithString(address),
        [weak, weakView](const UIImage::Ptr& image, const std::optional<NSError>&, SDImageCacheType,
                         const std::shared_ptr<NSURL>&) {
            auto page = weak.lock();
            auto view = weakView.lock();
            if (page && view && image) page->placePicture(view, image);
        });
}

void SAFeedbackDetailViewController::placePicture(const UIImageView::Ptr& imageView, const UIImage::Ptr& image) {
    const CGSize size = image->size();
    // Without a width the height has nothing to scale by: such a picture takes no room.
    if (size.width <= 0 || size.height <= 0) return;
    const CGFloat viewWidth = view()->bounds().size.width;
    const CGFloat width = viewWidth - lvDesignUnit(60);
    // Keeps the picture's proportions at the full text width: a 400 x 300 picture shown 300 wide
    // becomes 225 high.
    const CGFloat height = width * size.height / size.width;
    const CGFloat textBottom = CGRectGetMaxY(_contentLabel->frame());
    // _picY is the next free offset below the text, not a position in the scroll view. It starts
    // at 0, so the first picture placed begins right at the text's bottom edge.
    imageView->setFrame(CGRectMake(lvDesignUnit(30), textBottom + _picY, width, height));
    _picY += height + lvDesignUnit(20);
    // Grows with each placed picture. _picY already includes the gap after the last one, and 80
    // more points stay free below it.
    _myScrollView->setContentSize(CGSizeMake(viewWidth, _picY + textBottom + 80));
}
