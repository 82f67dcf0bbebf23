#pragma once
// The QR pictures of the pages that show a code: Core Image's symbol of a text, scaled to a side without
// smoothing (each module a block of whole pixels, so scanners read sharp edges), and a recolouring that keeps
// the dark modules in one colour and lets the light ones through.

#include <memory>
#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/UIImage.h"

class CIImage;

namespace SAQRCodeTools {

// The symbol of the text's UTF-8 bytes at the correction level ("L", "M", "Q", "H"); nil for an empty text,
// one too long or an unknown level.
std::shared_ptr<CIImage> createQRForString(const std::string& text, const std::string& correctionLevel = "M");
// The image's integral extent scaled by min(size / width, size / height) into an 8-bit grey bitmap without
// alpha or interpolation, at scale 1; nil for a nil or empty image or a size below one pixel.
UIImage::Ptr createNonInterpolatedUIImageFormCIImage(const std::shared_ptr<CIImage>& image, CGFloat size);
// Pixels whose colour red x 65536 + green x 256 + blue is 0x999999 or more become transparent, the others
// the colour (0-255 a component), opaque; nil for a nil image.
UIImage::Ptr imageBlackToTransparent(const UIImage::Ptr& image, int red, int green, int blue);

// The two steps above at once, pixel for pixel the same picture: the symbol is drawn unsmoothed straight into
// the colour buffer that is then recoloured in place, without the grey bitmap between them.
UIImage::Ptr transparentCodeImage(const std::shared_ptr<CIImage>& image, CGFloat size, int red, int green, int blue);

}  // namespace SAQRCodeTools
