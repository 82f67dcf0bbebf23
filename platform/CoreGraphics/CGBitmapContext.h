#pragma once
// Bitmap contexts as the platform makes them: y points up (origin bottom left), so an image drawn with
// CGContextDrawImage lands upright in memory, rows top first.
//
// Layouts taken (8 bits a component): device RGB in 32 bits with premultiplied alpha or a skipped
// byte, first or last, byte order default (big), 32 big or 32 little; device grey in 8 bits without
// alpha; alpha only in 8 bits with a nullptr space. Anything else (non-premultiplied alpha, 16-bit
// orders, floats), a row size too small for the width, or a refused size gives nullptr.
//
// The pixels are `data` when given (the caller keeps it alive and owns it) or a buffer the context
// owns, zeroed. When the layout is Cairo's own (premultiplied first or skip first in host order, row
// size a multiple of 4, or alpha only) the buffer is the surface's memory. Otherwise the context draws
// into its own surface and copies the buffer in before and out after every painting function, so the
// buffer always holds what was drawn and what the caller wrote into it between calls counts.

#include <memory>

#include "CoreGraphics/CGContext.h"

// bytesPerRow 0: the context chooses (width * bytes a pixel, rounded up to a multiple of 4).
std::shared_ptr<CGContext> CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                                 size_t bytesPerRow, const CGColorSpaceRef& space, uint32_t bitmapInfo);

// For contexts of CGBitmapContextCreate; makeBitmap contexts answer from their surface; others 0 / nullptr.
void* CGBitmapContextGetData(CGContextRef c);
size_t CGBitmapContextGetWidth(CGContextRef c);
size_t CGBitmapContextGetHeight(CGContextRef c);
size_t CGBitmapContextGetBytesPerRow(CGContextRef c);
size_t CGBitmapContextGetBitsPerComponent(CGContextRef c);
size_t CGBitmapContextGetBitsPerPixel(CGContextRef c);
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef c);
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c);
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef c);
// A copy of the pixels as an image of the context's kind (grey contexts give grey images).
CGImageRef CGBitmapContextCreateImage(CGContextRef c);
