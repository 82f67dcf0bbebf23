/*
 * Draws a downward arrow, puts a spinner on the same centre, and swaps or turns them as the
 * refresh state changes. initWithFrame builds both views once the base has made its labels, and
 * layoutSubviews then places them left of the texts from the base's text width. setState passes a
 * change on to the base first and then picks the visuals from the new state and, for idle, the one
 * just left.
 */
#include "MJRefresh/MJRefreshNormalHeader.h"

#include <cmath>

#include "CoreGraphics/CGContext.h"
#include "UIKit/UIGraphicsImageRenderer.h"

MJRefreshNormalHeader::Ptr MJRefreshNormalHeader::headerWithRefreshingBlock(RefreshingBlock block) {
    auto header = NSNew<MJRefreshNormalHeader>();
    header->setRefreshingBlock(std::move(block));
    return header;
}

UIImage::Ptr MJRefreshNormalHeader::arrowImage() {
    static const UIImage::Ptr image = [] {
        auto renderer = UIGraphicsImageRenderer::rendererWithSize(CGSizeMake(15, 40));
        return renderer->imageWithActions([](UIGraphicsImageRendererContext& context) {
            CGContextRef cg = context.CGContext();
            CGContextSetRGBStrokeColor(cg, 0.45, 0.45, 0.45, 1);
            CGContextSetLineWidth(cg, 2);
            CGContextSetLineCap(cg, kCGLineCapRound);
            CGContextMoveToPoint(cg, 7.5, 2);
            CGContextAddLineToPoint(cg, 7.5, 37);
            CGContextMoveToPoint(cg, 2, 31);
            CGContextAddLineToPoint(cg, 7.5, 37);
            CGContextAddLineToPoint(cg, 13, 31);
            CGContextStrokePath(cg);
        });
    }();
    return image;
}

void MJRefreshNormalHeader::initWithFrame(CGRect frame) {
    MJRefreshStateHeader::initWithFrame(frame);
    _arrowView = NSNew<UIImageView>();
    _arrowView->setImage(arrowImage());
    addSubview(_arrowView);
    _loadingView = UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyleGray);
    // Stopping then also hides the spinner, so setState only has to start and stop it.
    _loadingView->setHidesWhenStopped(true);
    addSubview(_loadingView);
}

void MJRefreshNormalHeader::layoutSubviews() {
    MJRefreshStateHeader::layoutSubviews();
    const CGSize size = bounds().size;
    CGFloat centreX = size.width / 2;
    // The texts are centred, so half their width reaches their left edge: 320 wide with 120 of
    // text and an inset of 25 gives 160 - (60 + 25) = 75. The inset runs to the arrow's centre,
    // not its edge. With the state label hidden, the arrow stays in the middle.
    if (!stateLabel()->isHidden()) centreX -= textWidth() / 2 + labelLeftInset();
    const CGPoint centre = CGPointMake(centreX, size.height / 2);
    const CGSize arrow = arrowImage() ? arrowImage()->size() : CGSizeZero;
    // Bounds and centre are set instead of the frame because UIKit leaves the frame undefined
    // while a view has a transform, and the arrow is turned while pulling.
    _arrowView->setBounds(CGRectMake(0, 0, arrow.width, arrow.height));
    _arrowView->setCenter(centre);
    _loadingView->setCenter(centre);
}

void MJRefreshNormalHeader::setState(MJRefreshState newState) {
    // Taken before the base call, as the idle case below needs to know which state was left.
    const MJRefreshState oldState = state();
    if (newState == oldState) return;
    MJRefreshStateHeader::setState(newState);
    switch (newState) {
    case MJRefreshStateIdle:
        _loadingView->stopAnimating();
        _arrowView->setHidden(false);
        if (oldState == MJRefreshStatePulling) {
            UIView::animateWithDuration(MJRefreshFastAnimationDuration,
                                        [this] { _arrowView->setTransform(CGAffineTransformIdentity); });
        } else {
            // Coming from refreshing, the arrow was hidden but still turned, so it is reset at
            // once instead of being seen to spin.
            _arrowView->setTransform(CGAffineTransformIdentity);
        }
        break;
    case MJRefreshStatePulling:
        _loadingView->stopAnimating();
        _arrowView->setHidden(false);
        UIView::animateWithDuration(MJRefreshFastAnimationDuration, [this] {
            // Just short of a half turn, so the arrow turns the same way back.
            _arrowView->setTransform(CGAffineTransformMakeRotation(0.000001 - M_PI));
        });
        break;
    case MJRefreshStateRefreshing:
        _arrowView->setHidden(true);
        _loadingView->startAnimating();
        break;
    default:
        break;
    }
}
