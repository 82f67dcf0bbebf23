#pragma once
// The image crop view: shows a picture (aspect fit, centred, in a zooming scroll view) under a crop
// frame that the user moves by dragging inside it, resizes by dragging a corner handle and, with
// needScaleCrop, by pinching; the area outside the frame is dimmed. A fixed aspect ratio (width /
// height, 0: free) holds through every change; the frame stays within the picture as shown, held
// cropAreaCornerLineWidth inside its edges while cornerBorderInImage is set, and never smaller than
// minSpace on a side. currentCroppedImage cuts the frame's part out of the picture at its own pixels.
//
// The frame starts, at every layout and every new picture, as the largest rectangle of the aspect
// ratio within the picture as shown, scaled by initialScaleFactor about the picture's centre. The
// looks (line colours and widths, corner handle size, mid-line markers and cross lines) apply at the
// next draw. Main thread only.

#include <memory>

#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

class TKCropAreaView;

class TKImageView : public UIView, public UIScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<TKImageView>;

    void initWithFrame(CGRect frame) override;

    // The picture to crop (nil: nothing shown, nothing cropped).
    const UIImage::Ptr& toCropImage() const { return _toCropImage; }
    void setToCropImage(UIImage::Ptr image);

    bool showMidLines() const { return _showMidLines; }
    void setShowMidLines(bool show);
    bool needScaleCrop() const { return _needScaleCrop; }
    void setNeedScaleCrop(bool need);
    bool showCrossLines() const { return _showCrossLines; }
    void setShowCrossLines(bool show);
    bool cornerBorderInImage() const { return _cornerBorderInImage; }
    void setCornerBorderInImage(bool inImage);
    // The touch area of each corner handle.
    CGFloat cropAreaCornerWidth() const { return _cropAreaCornerWidth; }
    void setCropAreaCornerWidth(CGFloat width);
    CGFloat cropAreaCornerHeight() const { return _cropAreaCornerHeight; }
    void setCropAreaCornerHeight(CGFloat height);
    CGFloat minSpace() const { return _minSpace; }
    void setMinSpace(CGFloat space) { _minSpace = space; }
    UIColor::Ptr cropAreaCornerLineColor() const { return _cropAreaCornerLineColor; }
    void setCropAreaCornerLineColor(UIColor::Ptr color);
    CGFloat cropAreaCornerLineWidth() const { return _cropAreaCornerLineWidth; }
    void setCropAreaCornerLineWidth(CGFloat width);
    UIColor::Ptr cropAreaBorderLineColor() const { return _cropAreaBorderLineColor; }
    void setCropAreaBorderLineColor(UIColor::Ptr color);
    CGFloat cropAreaBorderLineWidth() const { return _cropAreaBorderLineWidth; }
    void setCropAreaBorderLineWidth(CGFloat width);
    CGFloat cropAreaMidLineWidth() const { return _cropAreaMidLineWidth; }
    void setCropAreaMidLineWidth(CGFloat width);
    CGFloat cropAreaMidLineHeight() const { return _cropAreaMidLineHeight; }
    void setCropAreaMidLineHeight(CGFloat height);
    UIColor::Ptr cropAreaMidLineColor() const { return _cropAreaMidLineColor; }
    void setCropAreaMidLineColor(UIColor::Ptr color);
    UIColor::Ptr cropAreaCrossLineColor() const { return _cropAreaCrossLineColor; }
    void setCropAreaCrossLineColor(UIColor::Ptr color);
    CGFloat cropAreaCrossLineWidth() const { return _cropAreaCrossLineWidth; }
    void setCropAreaCrossLineWidth(CGFloat width);
    // 0...1 of the largest frame that fits.
    CGFloat initialScaleFactor() const { return _initialScaleFactor; }
    void setInitialScaleFactor(CGFloat factor);
    // Width / height; 0 leaves the frame free.
    CGFloat cropAspectRatio() const { return _cropAspectRatio; }
    void setCropAspectRatio(CGFloat ratio);

    // The picture's part under the frame, upright, at the picture's scale; nil without a picture with
    // pixels or before the view has a size.
    UIImage::Ptr currentCroppedImage();

    // Where the frame and the picture stand, in the view's coordinates.
    CGRect cropAreaFrame() const { return _cropFrame; }
    void setCropAreaFrame(CGRect frame);
    CGRect imageFrame() const;
    const std::shared_ptr<UIScrollView>& scrollView() const { return _scrollView; }
    const std::shared_ptr<UIImageView>& imageView() const { return _imageView; }

    void layoutSubviews() override;
    UIView::Ptr viewForZoomingInScrollView(UIScrollView&) override { return _imageView; }

private:
    friend class TKCropAreaView;
    enum class Drag { None, Move, TopLeft, TopRight, BottomLeft, BottomRight };

    void resetCropFrame();
    void layoutPicture();
    CGRect limits() const;
    CGRect fitted(CGRect frame) const;
    void handlePan(UIPanGestureRecognizer& pan);
    void handlePinch(UIPinchGestureRecognizer& pinch);
    CGRect resized(CGRect from, Drag corner, CGPoint translation) const;
    void redraw();

    UIImage::Ptr _toCropImage;
    UIImage::Ptr _upright;  // the picture with its orientation drawn in
    std::shared_ptr<UIScrollView> _scrollView;
    std::shared_ptr<UIImageView> _imageView;
    std::shared_ptr<TKCropAreaView> _cropAreaView;
    std::shared_ptr<UIPinchGestureRecognizer> _pinch;
    CGRect _cropFrame = CGRectZero;
    CGSize _laidOutSize = CGSizeZero;
    Drag _drag = Drag::None;
    CGRect _dragStart = CGRectZero;

    bool _showMidLines = true;
    bool _needScaleCrop = true;
    bool _showCrossLines = true;
    bool _cornerBorderInImage = false;
    CGFloat _cropAreaCornerWidth = 20;
    CGFloat _cropAreaCornerHeight = 20;
    CGFloat _minSpace = 20;
    UIColor::Ptr _cropAreaCornerLineColor = UIColor::whiteColor();
    CGFloat _cropAreaCornerLineWidth = 3;
    UIColor::Ptr _cropAreaBorderLineColor = UIColor::whiteColor();
    CGFloat _cropAreaBorderLineWidth = 1;
    CGFloat _cropAreaMidLineWidth = 20;
    CGFloat _cropAreaMidLineHeight = 3;
    UIColor::Ptr _cropAreaMidLineColor = UIColor::whiteColor();
    UIColor::Ptr _cropAreaCrossLineColor = UIColor::whiteColor();
    CGFloat _cropAreaCrossLineWidth = 1;
    CGFloat _initialScaleFactor = 0.8;
    CGFloat _cropAspectRatio = 0;
};
