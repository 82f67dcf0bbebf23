// ToolBox: views, labels, the top view controller, navigation bars and images.

#include "common/tools/ToolBox.h"

#include <algorithm>

#include "CoreGraphics/CGContext.h"
#include "CoreImage/CoreImage.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CAMediaTimingFunction.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBlurEffect.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIVisualEffectView.h"
#include "UIKit/UIWindow.h"

namespace {

// Allocation and initialisation are separate steps here, as on the platform; this keeps the
// builders below from handing out a view that was never initialised.
template <class T> std::shared_ptr<T> viewWithFrame(CGRect frame) {
    auto view = NSAlloc<T>();
    view->initWithFrame(frame);
    return view;
}

// The label's text as an attributed text with the attributes on the first occurrence of the part;
// the other characters carry nothing, so they draw in the label's own font and colour.
void applyToFirstOccurrence(const std::shared_ptr<UILabel>& label, const std::string& part, const NSAttributes& attributes) {
    // The attributed text starts afresh from the plain text and is set even when the part isn't
    // found, so attributes from an earlier call are lost. With "25 of 25" and the part "25", the
    // range is location 0, length 2, and the second 25 stays plain.
    if (!label) return;
    NSMutableAttributedString text(label->text());
    // An empty part counts as not found without a search, so the result doesn't hang on how the
    // search treats an empty string.
    NSRange range = part.empty() ? NSMakeRange(NSNotFound, 0) : NSString::rangeOfString(label->text(), part);
    if (range.location != NSNotFound) text.addAttributes(attributes, range);
    label->setAttributedText(text);
}

// The view's layer drawn into a new image context of the size and scale.
std::shared_ptr<UIImage> renderLayer(const std::shared_ptr<UIView>& view, CGSize size, bool opaque, CGFloat scale,
                                     std::optional<CGRect> clip = std::nullopt) {
    // Tested before the context is opened, since a context without an area gives no image to
    // return.
    if (!view || size.width <= 0 || size.height <= 0) return nullptr;
    // The context goes on a stack that UIKit shares, so every way out after this line must pass
    // UIGraphicsEndImageContext. An early return in between would leave later drawing in the wrong
    // context.
    UIGraphicsBeginImageContextWithOptions(size, opaque, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    // The clip has to be set before the layer draws. It limits what is painted, not the size of
    // the image, and is given in the view's own coordinates.
    if (clip) CGContextClipToRect(context, *clip);
    view->layer()->renderInContext(context);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

}  // namespace

// ---- Views and texts on screen ----

std::shared_ptr<UILabel> ToolBox::labelWithFrame(CGRect frame, const std::string& withText,
                                                 NSTextAlignment withTextAignment, const std::shared_ptr<UIColor>& withColor,
                                                 CGFloat withTextFont) {
    auto label = viewWithFrame<UILabel>(frame);
    label->setText(withText);
    label->setTextAlignment(withTextAignment);
    label->setTextColor(withColor);
    label->setFont(UIFont::systemFontOfSize(withTextFont));
    // Labels ignore touches by default; this lets a gesture recognizer added to the label fire.
    label->setUserInteractionEnabled(true);
    return label;
}

std::shared_ptr<UILabel> ToolBox::labelWithFrame(CGRect frame, const std::string& withText,
                                                 const std::shared_ptr<UIColor>& withColor, CGFloat withTextFont,
                                                 const std::shared_ptr<UIColor>& withValue, const std::string& rangeOfString) {
    auto label = viewWithFrame<UILabel>(frame);
    label->setText(withText);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setTextColor(withColor);
    label->setFont(UIFont::systemFontOfSize(withTextFont));
    label->setBackgroundColor(UIColor::clearColor());
    // This must follow setText, because setAttributedString reads the label's current text to find
    // the part. withValue is the colour of that part: for "3 items" and "3", only the digit gets
    // it, and the rest keeps withColor. A null withValue leaves the label plain.
    if (withValue) setAttributedString(label, rangeOfString, withValue);
    return label;
}

// Unlike labelWithFrame, this takes a finished font and leaves touches off, as labels have them by
// default.
std::shared_ptr<UILabel> ToolBox::creatLabelframe(CGRect frame, const std::string& title,
                                                  const std::shared_ptr<UIFont>& font,
                                                  const std::shared_ptr<UIColor>& textcolor, NSTextAlignment textAlignment) {
    auto label = viewWithFrame<UILabel>(frame);
    label->setText(title);
    label->setFont(font);
    label->setTextColor(textcolor);
    label->setTextAlignment(textAlignment);
    return label;
}

std::shared_ptr<UIButton> ToolBox::buttonWithFrame(CGRect frame, const std::string& title,
                                                   const std::shared_ptr<UIColor>& textColor,
                                                   const std::shared_ptr<UIFont>& textFont) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    // UIKit falls back to the normal state's title and colour for states that have none, so these
    // two calls also cover the highlighted and disabled looks.
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(textColor, UIControlStateNormal);
    button->titleLabel()->setFont(textFont);
    return button;
}

std::shared_ptr<UIView> ToolBox::creatView(CGRect frame, const std::shared_ptr<UIColor>& bgColor) {
    auto view = viewWithFrame<UIView>(frame);
    view->setBackgroundColor(bgColor);
    return view;
}

namespace {

// The set-up shared by both table builders; they differ only in style and in the footer that the
// plain one gets.
std::shared_ptr<UITableView> plainListTable(CGRect frame, UITableViewStyle style) {
    auto table = UITableView::tableViewWithFrame(frame, style);
    table->setBackgroundColor(UIColor::clearColor());
    table->setShowsVerticalScrollIndicator(false);
    table->setShowsHorizontalScrollIndicator(false);
    table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // An estimate of 0 turns estimation off, so the table works out its content size from the real
    // heights. With estimates, the content size and offset can jump while rows are loaded or
    // reloaded. The price is that all heights are asked for up front.
    table->setEstimatedRowHeight(0);
    table->setEstimatedSectionHeaderHeight(0);
    table->setEstimatedSectionFooterHeight(0);
    return table;
}

}  // namespace

std::shared_ptr<UITableView> ToolBox::tableViewWithFrame(CGRect frame) {
    auto table = plainListTable(frame, UITableViewStylePlain);
    setExtraCellLineHidden(table);
    return table;
}

// Needs no empty footer, because a grouped table doesn't fill the space below its last row with
// blank rows.
std::shared_ptr<UITableView> ToolBox::tableViewWithFrameOfGroup(CGRect frame) {
    return plainListTable(frame, UITableViewStyleGrouped);
}

// A plain table continues its separators over blank rows down to its bottom edge unless it has a
// footer view; an empty one is enough to stop that. Any footer the table already had is replaced,
// so set a real footer after this call or don't call it.
void ToolBox::setExtraCellLineHidden(const std::shared_ptr<UITableView>& tableView) {
    if (!tableView) return;
    auto footer = NSNew<UIView>();
    footer->setBackgroundColor(UIColor::clearColor());
    tableView->setTableFooterView(footer);
}

std::shared_ptr<UIImageView> ToolBox::imageViewWithFrame(CGRect frame, const std::string& withImageName) {
    auto imageView = viewWithFrame<UIImageView>(frame);
    imageView->setImage(UIImage::imageNamed(withImageName));
    // Image views have touches switched off by default, so a tap recognizer on one would otherwise
    // stay silent.
    imageView->setUserInteractionEnabled(true);
    imageView->setBackgroundColor(UIColor::clearColor());
    return imageView;
}

std::shared_ptr<UIImageView> ToolBox::imageViewWithFrame(CGRect frame, const std::string& withImageName,
                                                         CGFloat withCornerRadius,
                                                         const std::shared_ptr<UIColor>& withBorderColor,
                                                         CGFloat withBorderWidth) {
    // The shorter overload does the basic set-up; only the layer's border and corners are added
    // here.
    auto imageView = imageViewWithFrame(frame, withImageName);
    auto layer = imageView->layer();
    layer->setCornerRadius(withCornerRadius);
    // The corner radius alone rounds the background and border but not the picture, so the layer
    // must clip. This also cuts off subviews and any shadow that reach outside the bounds.
    layer->setMasksToBounds(true);
    // A null colour leaves the layer's default, opaque black, and the width below still applies.
    // Pass a width of 0 to have no border.
    if (withBorderColor) layer->setBorderColor(withBorderColor->CGColor());
    layer->setBorderWidth(withBorderWidth);
    return imageView;
}

std::shared_ptr<UIScrollView> ToolBox::scrollViewFrame(CGRect frame, CGSize contentSize, bool pageAble,
                                                       const std::shared_ptr<UIColor>& bgColor) {
    auto scrollView = viewWithFrame<UIScrollView>(frame);
    scrollView->setContentSize(contentSize);
    scrollView->setPagingEnabled(pageAble);
    scrollView->setBackgroundColor(bgColor);
    // The property exists only from iOS 11 on, hence the test. Never keeps the system from adding
    // safe area insets, so the content starts exactly at the frame's top edge.
    if (isIOS11()) scrollView->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
    return scrollView;
}

std::shared_ptr<UIVisualEffectView> ToolBox::effectViewWithFrame(CGRect frame) {
    auto effectView = UIVisualEffectView::viewWithEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyleLight));
    effectView->setFrame(frame);
    return effectView;
}

// Keeps the origin and sets only the size.
void ToolBox::setCellFrame(const std::shared_ptr<UIView>& view, CGFloat rowHeight) {
    if (!view) return;
    CGRect frame = view->frame();
    // The shorter side of the screen is the portrait width however the device is held: 812 by 375
    // gives 375, the same as 375 by 812.
    frame.size.width = std::min(lvScreenWidth(), lvScreenHeight());
    frame.size.height = rowHeight;
    view->setFrame(frame);
}

// A null colour or font is left out of the attributes, so the field's default stays for it.
void ToolBox::setTextField(const std::shared_ptr<UITextField>& textField, const std::shared_ptr<UIColor>& placehoderColor,
                           const std::shared_ptr<UIFont>& placehoderFont) {
    if (!textField) return;
    // Earlier systems reached the placeholder label's colour and font by key path; the attributed
    // placeholder gives the same picture on every version here.
    NSAttributes attributes;
    if (placehoderColor) attributes[NSForegroundColorAttributeName] = placehoderColor;
    if (placehoderFont) attributes[NSFontAttributeName] = placehoderFont;
    // The placeholder's text is read from the field at this moment, so it has to be set before
    // this call.
    textField->setAttributedPlaceholder(NSAttributedString(textField->placeholder(), attributes));
}

// Rounds the chosen corners with a shape mask, which, unlike a corner radius, can have different
// horizontal and vertical radii. The path is taken from the bounds as they are now and doesn't
// follow later resizing: call this after layout, and again when the size changes. A mask the layer
// already had is replaced.
void ToolBox::setBezierPathView(const std::shared_ptr<UIView>& view, UIRectCorner byRoundingCorners, CGSize cornerRadii) {
    if (!view) return;
    auto path = UIBezierPath::bezierPathWithRoundedRect(view->bounds(), byRoundingCorners, cornerRadii);
    auto mask = CAShapeLayer::layer();
    // A mask lies in the coordinates of the layer it masks, so it takes the view's bounds. The
    // frame would shift it by the view's origin.
    mask->setFrame(view->bounds());
    mask->setPath(path->CGPath());
    view->layer()->setMask(mask);
}

// Swings the view 10 points to either side. One way takes 0.08 s, the automatic way back makes it
// 0.16 s, and three rounds take 0.48 s. A layer at x 100 moves between 90 and 110.
void ToolBox::shakeAnimationForView(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    auto layer = view->layer();
    CGPoint position = layer->position();
    auto animation = CABasicAnimation::animationWithKeyPath("position");
    animation->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
    // Only the animation carries these positions; the layer's own position is never written, so
    // the view is back in its place when the animation ends.
    animation->setFromValue(CGPointMake(position.x - 10, position.y));
    animation->setToValue(CGPointMake(position.x + 10, position.y));
    animation->setAutoreverses(true);
    animation->setDuration(0.08);
    animation->setRepeatCount(3);
    layer->addAnimation(animation);
}

// Colours the first match only. A null colour gives empty attributes, which still resets the label
// to plain text and so clears an earlier highlight.
void ToolBox::setAttributedString(const std::shared_ptr<UILabel>& label, const std::string& withRangeOfString,
                                  const std::shared_ptr<UIColor>& withValue) {
    NSAttributes attributes;
    if (withValue) attributes[NSForegroundColorAttributeName] = withValue;
    applyToFirstOccurrence(label, withRangeOfString, attributes);
}

// Does for the font what setAttributedString does for the colour. The two don't add up: each
// rebuilds the text from the plain string, so the later call removes what the earlier one set.
void ToolBox::setAttributedLabel(const std::shared_ptr<UILabel>& label, const std::string& withRangeOfString,
                                 const std::shared_ptr<UIFont>& value) {
    NSAttributes attributes;
    if (value) attributes[NSFontAttributeName] = value;
    applyToFirstOccurrence(label, withRangeOfString, attributes);
}

// Strikes through the whole text; the overload with a string strikes only the first match of that
// string.
void ToolBox::setAttributedCenterLineLabel(const std::shared_ptr<UILabel>& label) {
    if (!label) return;
    NSMutableAttributedString text(label->text());
    // The length is asked of the attributed text, so the range is in the units that text counts in
    // and not in the bytes of a std::string.
    text.addAttribute(NSStrikethroughStyleAttributeName, NSUnderlineStyleSingle, NSMakeRange(0, text.length()));
    label->setAttributedText(text);
}

// For the label "Now 5, was 9" and the text "9", only the 9 is struck through. Without a match the
// label is set to its plain text.
void ToolBox::setAttributedCenterLineLabel(const std::shared_ptr<UILabel>& label, const std::string& text) {
    applyToFirstOccurrence(label, text, {{NSStrikethroughStyleAttributeName, NSUnderlineStyleSingle}});
}

// Puts 3 points between lines over the whole text. Like the setters above, it starts from the
// plain string, so a colour, font or strikethrough set on a part before this call is gone
// afterwards.
void ToolBox::setLineSpaceWithString(const std::shared_ptr<UILabel>& label) {
    if (!label) return;
    auto style = NSAlloc<NSMutableParagraphStyle>();
    style->setLineSpacing(3);
    NSMutableAttributedString text(label->text());
    text.addAttribute(NSParagraphStyleAttributeName, style, NSMakeRange(0, text.length()));
    label->setAttributedText(text);
}

// Measures with the plain system font and default line spacing. A label that went through
// setLineSpaceWithString needs more height than this. The result can be a fraction; round it up
// before using it as a frame height, or the last line may be cut.
CGFloat ToolBox::heightForString(const std::string& text, CGFloat width, CGFloat fontSize) {
    // The huge height stands for no limit, so only the width forces line breaks.
    // UsesLineFragmentOrigin is what makes the measurement cover several lines; without it the
    // text is measured as a single line.
    CGRect rect = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(width, 10000000),
                                                        NSStringDrawingUsesLineFragmentOrigin,
                                                        {{NSFontAttributeName, UIFont::systemFontOfSize(fontSize)}});
    return rect.size.height;
}

// Without a view controller to present on, the message is dropped silently.
void ToolBox::showAlertWithMes(const std::string& message) {
    auto presenter = findCurrentViewController();
    if (!presenter) return;
    // The message goes into the title, with nothing in the body, so it is drawn in the title's
    // style.
    auto alert = UIAlertController::alertControllerWithTitle(message, "", UIAlertControllerStyleAlert);
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("msg_filter_submit_btn", ""),
                                                    UIAlertActionStyleCancel, nullptr));
    presenter->presentViewController(alert, true);
}

// Walks from the root controller of the app's window down to the one the user sees. For a tab bar
// whose selected navigation controller shows a list that has presented a sheet, the answer is the
// sheet. It is null when there is no delegate, window or root, so callers must test it.
std::shared_ptr<UIViewController> ToolBox::findCurrentViewController() {
    auto delegate = lvAppDelegateInstance();
    auto window = delegate ? delegate->window() : nullptr;
    auto controller = window ? window->rootViewController() : nullptr;
    while (controller) {
        // Presented controllers come first because they cover the containers: a sheet shown by a
        // navigation controller lies above that controller's top page.
        if (auto presented = controller->presentedViewController()) {
            controller = presented;
        } else if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller);
                   navigation && navigation->topViewController()) {
            controller = navigation->topViewController();
        } else if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
            // A tab bar without a selection is itself the top (the platform looped on nil).
            auto selected = tabs->selectedViewController();
            if (!selected) break;
            controller = selected;
        } else {
            // Reached by a plain controller and also by a navigation controller whose stack is
            // empty; that controller is then the result.
            break;
        }
    }
    return controller;
}

CGFloat ToolBox::getStatusBarHeight() { return lvStatusBarHeight(); }

// ---- Navigation bar ----

void ToolBox::removeNavigationBarLine(const std::shared_ptr<UINavigationController>& navigationController) {
    if (!navigationController) return;
    auto bar = navigationController->navigationBar();
    // The bar uses a custom shadow image only together with a custom background image, so both are
    // set. The blank background image also takes away the bar's normal background.
    bar->setBackgroundImage(NSAlloc<UIImage>(), UIBarMetricsDefault);
    bar->setShadowImage(NSAlloc<UIImage>());
}

void ToolBox::changeNavTransparency(const std::shared_ptr<UINavigationController>& navigationController) {
    if (!navigationController) return;
    removeNavigationBarLine(navigationController);
    // With the blank background in place, a translucent bar lets the content beneath it show
    // through.
    navigationController->navigationBar()->setTranslucent(true);
}

// Hides the line by searching the bar's views and leaves its background alone, unlike
// removeNavigationBarLine. It relies on the line being an image view directly inside an image view
// of the bar; where the system builds the bar otherwise, nothing is hidden and no error is raised.
// The bar's subviews must already exist when this is called.
void ToolBox::hiddenNavgationBarBottomLine(const std::shared_ptr<UINavigationController>& navigationController) {
    if (!navigationController) return;
    for (auto& view : navigationController->navigationBar()->subviews()) {
        if (!std::dynamic_pointer_cast<UIImageView>(view)) continue;
        for (auto& inner : view->subviews())
            if (std::dynamic_pointer_cast<UIImageView>(inner)) inner->setHidden(true);
    }
}

// ---- Images ----

std::shared_ptr<UIImage> ToolBox::buttonImageFromColor(const std::shared_ptr<UIColor>& color, CGRect withFrame) {
    // Only the size of the frame counts. Keeping its origin would move the fill: a frame at (20,
    // 40) would leave the image's left and top edges unpainted.
    CGRect rect = CGRectMake(0, 0, withFrame.size.width, withFrame.size.height);
    if (!color || rect.size.width <= 0 || rect.size.height <= 0) return nullptr;
    UIGraphicsBeginImageContextWithOptions(rect.size, false, 1);
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetFillColorWithColor(context, color->CGColor());
    CGContextFillRect(context, rect);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Draws at scale 1 with a transparent background, so a view of 100 by 50 points gives 100 by 50
// pixels. getCurrentViewShot is the sharper, opaque counterpart.
std::shared_ptr<UIImage> ToolBox::imageFromView(const std::shared_ptr<UIView>& view) {
    return view ? renderLayer(view, view->frame().size, false, 1) : nullptr;
}

std::shared_ptr<UIImage> ToolBox::getImageFromURL(const std::string& url) {
    auto address = NSURL::URLWithString(url);
    // Only file URLs are read; a web address returns null without any network access. The read is
    // synchronous, so a large file holds up the calling thread.
    if (!address || !address->isFileURL()) return nullptr;
    auto data = NSData::dataWithContentsOfFile(address->path());
    return data ? UIImage::imageWithData(*data) : nullptr;
}

// blurName is the name of a Core Image filter, for example "CIGaussianBlur". A name Core Image
// doesn't know ends in null, as does an image that yields no input.
std::shared_ptr<UIImage> ToolBox::blurWithOriginalImage(const std::shared_ptr<UIImage>& image, const std::string& blurName,
                                                        CGFloat radius) {
    if (!image || blurName.empty()) return nullptr;
    auto filter = CIFilter::filterWithName(blurName);
    auto input = CIImage::imageWithCGImage(image->CGImage());
    if (!filter || !input) return nullptr;
    filter->setValue(input, kCIInputImageKey);
    // CIMedianFilter has no radius input, and setting a key that a filter lacks raises an
    // exception. A new filter without a radius needs the same exemption.
    if (blurName != "CIMedianFilter") filter->setValue(radius, kCIInputRadiusKey);
    auto output = filter->outputImage();
    if (!output) return nullptr;
    // The whole extent of the output is rendered. A blur spreads past the edges of its input, so
    // the result can be larger than the source image.
    CGImageRef picture = CIContext::context()->createCGImage(output, output->extent());
    return picture ? UIImage::imageWithCGImage(picture) : nullptr;
}

// Recolours an image by using it as a stencil: its shape and transparency are kept, its own
// colours are not.
std::shared_ptr<UIImage> ToolBox::imageRedrawWithColor(const std::shared_ptr<UIColor>& color,
                                                       const std::shared_ptr<UIImage>& image) {
    if (!color || !image) return nullptr;
    CGSize size = image->size();
    if (size.width <= 0 || size.height <= 0) return nullptr;
    CGRect rect = CGRectMake(0, 0, size.width, size.height);
    UIGraphicsBeginImageContextWithOptions(size, false, lvScreenScale());
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetFillColorWithColor(context, color->CGColor());
    CGContextFillRect(context, rect);
    // DestinationIn keeps what is already in the context, multiplied by the alpha of what is
    // drawn. The colour must therefore be filled in first: under an opaque pixel it stays whole,
    // under one with alpha 0.5 it is halved, and under a clear one it vanishes. The context has to
    // be non-opaque for this to show.
    image->drawInRect(rect, kCGBlendModeDestinationIn, 1);
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

// Scales the whole image to the given size and cuts nothing off. The proportions aren't kept: 200
// by 100 drawn into 50 by 50 is squeezed to half its width.
std::shared_ptr<UIImage> ToolBox::clipImage(const std::shared_ptr<UIImage>& image, CGSize scaleToSize) {
    if (!image || scaleToSize.width <= 0 || scaleToSize.height <= 0) return nullptr;
    // Scale 1 makes the size count in pixels, whatever the screen's scale.
    UIGraphicsBeginImageContextWithOptions(scaleToSize, false, 1);
    image->drawInRect(CGRectMake(0, 0, scaleToSize.width, scaleToSize.height));
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

// Draws the key window only, so content in other windows isn't in the picture.
std::shared_ptr<UIImage> ToolBox::getCurrentScreenShot() {
    auto window = lvKeyWindow();
    auto screen = UIScreen::mainScreen();
    return window ? renderLayer(window, screen->bounds().size, true, screen->scale()) : nullptr;
}

std::shared_ptr<UIImage> ToolBox::getCurrentViewShot(const std::shared_ptr<UIView>& view) {
    // Uses the screen's scale, so 100 by 50 points on a screen of scale 3 become 300 by 150
    // pixels. The opaque context has no alpha, so clear parts of the view don't stay clear.
    return view ? renderLayer(view, view->frame().size, true, UIScreen::mainScreen()->scale()) : nullptr;
}

// Captures the entire content, not just the visible part, by stretching the scroll view to its
// content size for the drawing. A frame of 375 by 600 with content of 375 by 2000 gives an image
// of 375 by 2000 points.
std::shared_ptr<UIImage> ToolBox::getCurrentScrollviewShot(const std::shared_ptr<UIScrollView>& scrollView) {
    if (!scrollView) return nullptr;
    CGPoint savedOffset = scrollView->contentOffset();
    CGRect savedFrame = scrollView->frame();
    CGSize content = scrollView->contentSize();
    // A scroll view's offset is the origin of its bounds, so it has to be zero for the drawing to
    // start at the top of the content.
    scrollView->setContentOffset(CGPointZero);
    scrollView->setFrame(CGRectMake(savedFrame.origin.x, savedFrame.origin.y, content.width, content.height));
    auto image = renderLayer(scrollView, content, true, UIScreen::mainScreen()->scale());
    // There is no return between the stretching and this point, so the view is restored even when
    // renderLayer gives null for empty content. The offset comes after the frame, because it is
    // meant for the original size and resizing may alter it.
    scrollView->setFrame(savedFrame);
    scrollView->setContentOffset(savedOffset);
    return image;
}

// The image keeps the full size of the view, and whatever lies outside atFrame is transparent. A
// 100 by 100 view with a 20 by 20 atFrame still gives 100 by 100 pixels, so the caller must crop
// if it wants just that part.
std::shared_ptr<UIImage> ToolBox::getCurrentInnerViewShot(const std::shared_ptr<UIView>& view, CGRect atFrame) {
    return view ? renderLayer(view, view->frame().size, false, 1, atFrame) : nullptr;
}

std::shared_ptr<UIImage> ToolBox::combine(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& otherImage,
                                          CGFloat otherRectY) {
    if (!image) return nullptr;
    CGSize size = image->size();
    if (size.width <= 0 || size.height <= 0) return nullptr;
    // The first image sets the size of the result. The context is opaque, so transparency in the
    // first image isn't carried over.
    UIGraphicsBeginImageContextWithOptions(size, true, UIScreen::mainScreen()->scale());
    image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    if (otherImage) {
        CGSize other = otherImage->size();
        // Centred across the width and drawn at its own size: 100 on a base of 300 starts at x
        // 100, and 400 on 300 starts at -50 and loses 50 on each side. What reaches below the
        // bottom edge is cut off too.
        otherImage->drawInRect(CGRectMake((size.width - other.width) / 2, otherRectY, other.width, other.height));
    }
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

// Tells the format from the leading bytes and doesn't decode anything, so an answer is no proof
// that the data holds a complete image. No value means empty data or an unknown signature.
std::optional<std::string> ToolBox::contentTypeForImageData(const NSData& data) {
    // Keeps the read of the first byte below within the data.
    if (data.length() == 0) return std::nullopt;
    auto bytes = static_cast<const unsigned char*>(data.bytes());
    switch (bytes[0]) {
        case 0x47: return "gif";
        case 0x49:
        case 0x4D: return "tiff";
        case 0x89: return "png";
        case 0xFF: return "jpeg";
        case 0x52: {
            // A RIFF container names its content in bytes 8 to 11, after the 4 letters "RIFF" and
            // a 4-byte size, so 12 bytes are needed to decide. The size isn't looked at. Other
            // RIFF content, such as WAVE sound, passes the first test, fails the second and gives
            // no value.
            if (data.length() < 12) return std::nullopt;
            std::string head(reinterpret_cast<const char*>(bytes), 12);
            if (head.starts_with("RIFF") && head.ends_with("WEBP")) return "webp";
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}
