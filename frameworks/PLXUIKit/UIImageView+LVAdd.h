#pragma once
// Image view helpers: factories from image names, frames, stretchable images and frame lists;
// water-marking the shown image; converting between image and view coordinates for every content mode;
// letter images (the initials of a name on a colour, optionally in a circle); a mirrored reflection.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/NSAttributedString.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"

// Named after class and category: the view category of this library is also called LVAdd.
namespace UIImageViewLVAdd {

// Made with the named image and sized to it (no image: an empty view of no size).
UIImageView::Ptr lv_imageViewWithImageNamed(const std::string& imageName);
UIImageView::Ptr lv_imageViewWithFrame(CGRect frame);
// The named image made stretchable: caps of half its width and half its height, truncated.
UIImageView::Ptr lv_imageViewWithStretchableImage(const std::string& imageName, CGRect Frame);
void lv_setImageWithStretchableImage(const UIImageView::Ptr& imageView, const std::string& imageName);
// nil for an empty list. The named images in order become the animation images (names without an
// image are left out), the first of them the image; endless repetition, not started.
UIImageView::Ptr lv_imageViewWithImageArray(const std::vector<std::string>& imageArray, NSTimeInterval duration);

// Each replaces the view's image with the image drawn into the bounds (at screen scale) and the mark
// over it: an image in the rect, or the text in the rect or at the point in the font and colour.
void lv_setImage(const UIImageView::Ptr& imageView, const UIImage::Ptr& image, const UIImage::Ptr& waterMark,
                 CGRect rect);
void lv_setImage(const UIImageView::Ptr& imageView, const UIImage::Ptr& image, const std::string& markString,
                 CGRect rect, const UIColor::Ptr& color, const UIFont::Ptr& font);
void lv_setImage(const UIImageView::Ptr& imageView, const UIImage::Ptr& image, const std::string& markString,
                 CGPoint point, const UIColor::Ptr& color, const UIFont::Ptr& font);

// Between the shown image's coordinates (points of the image) and the view's, by the content mode.
// Without an image, or when the image or the view has no size, the point or rect comes back as it is.
CGPoint lv_convertPointFromImage(const UIImageView::Ptr& imageView, CGPoint imagePoint);
CGRect lv_convertRectFromImage(const UIImageView::Ptr& imageView, CGRect imageRect);
CGPoint lv_convertPointFromView(const UIImageView::Ptr& imageView, CGPoint viewPoint);
CGRect lv_convertRectFromView(const UIImageView::Ptr& imageView, CGRect viewRect);

// Letter images: the upper-case first characters of the first and last words (at most two) on the
// colour, or on a random one when nil. No attributes: the system font at 0.42 x the bounds width, white.
void lv_setImageWithString(const UIImageView::Ptr& imageView, const std::string& string);
void lv_setImageWithString(const UIImageView::Ptr& imageView, const std::string& string, const UIColor::Ptr& color);
void lv_setImageWithString(const UIImageView::Ptr& imageView, const std::string& string, const UIColor::Ptr& color,
                           bool isCircular);
void lv_setImageWithString(const UIImageView::Ptr& imageView, const std::string& string, const UIColor::Ptr& color,
                           bool isCircular, const std::optional<NSAttributes>& textAttributes);
// The attributes lv_fontForFontName(fontName) in white.
void lv_setImageWithString(const UIImageView::Ptr& imageView, const std::string& string, const UIColor::Ptr& color,
                           bool isCircular, const std::string& fontName);
// The named font (the system font for an empty name or one that is not installed) at 0.42 x the
// bounds width.
UIFont::Ptr lv_fontForFontName(const UIImageView::Ptr& imageView, const std::string& fontName);
// An opaque colour with each component between 0.1 and 0.84, from drand48.
UIColor::Ptr lv_letter_randomColor(const UIImageView::Ptr& imageView);
// The text centred on the bounds over the colour (clipped to the inscribed ellipse when circular).
UIImage::Ptr lv_imageSnapshotFromText(const UIImageView::Ptr& imageView, const std::string& text,
                                      const UIColor::Ptr& color, bool isCircular, const NSAttributes& textAttributes);

// Adds to the superview a flipped copy of the view 1 pt below it, fading out through a gradient mask,
// and turns on the view's clipping.
void lv_reflect(const UIImageView::Ptr& imageView);

}  // namespace UIImageViewLVAdd
