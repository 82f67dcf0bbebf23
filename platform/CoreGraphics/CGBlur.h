#pragma once
// Box blurs for shadows and frosted views (our own helpers, not platform functions). Separable: each
// pass runs a box of 2 * radius + 1 pixels along the rows, then along the columns; three passes come
// close to a Gaussian. Premultiplied pixels blur correctly as they are.

#include <cstddef>
#include <cstdint>

#include "CoreGraphics/CGImage.h"

enum class CGBlurEdge {
    Transparent,  // pixels beyond the edge count as 0 (shadows)
    Extend,       // the edge pixel repeats (pictures)
};

// Blurs bytes in place: channels 1 (A8) or 4 (32-bit pixels), rows bytesPerRow apart.
void CGBoxBlurBytes(uint8_t* bytes, size_t width, size_t height, size_t bytesPerRow, int channels, int radius,
                    int passes = 3, CGBlurEdge edge = CGBlurEdge::Transparent);
// Blurs an ARGB32, RGB24 or A8 image surface in place.
void CGBoxBlurSurface(cairo_surface_t* surface, int radius, int passes = 3, CGBlurEdge edge = CGBlurEdge::Transparent);
// A blurred copy of an image (its storage kept), or the image itself for radius 0 or no passes.
CGImageRef CGImageCreateByBoxBlurring(const CGImageRef& image, int radius, int passes = 3,
                                      CGBlurEdge edge = CGBlurEdge::Extend);
// The box radius whose passes come closest to a Gaussian of the standard deviation (pixels).
int CGBoxBlurRadiusForSigma(double sigma, int passes = 3);
