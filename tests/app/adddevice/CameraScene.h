/*
 * Draws pictures in an image context that stand in for camera frames, so scanning can be tested
 * without a camera. One function paints the scene around a given code; the other makes the QR code
 * from a text and passes it on.
 */
#pragma once

#include <string>

#include "PLXUIKit/UIImage+LVImage.h"
#include "UIKit/UIGraphics.h"

namespace NimbravaTest {

// A camera's view of a code: a grey scene with the code on a white label.
inline UIImage::Ptr cameraScene(const UIImage::Ptr& code, CGSize size = {640, 480}) {
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    UIColor::colorWithWhite(0.45, 1)->setFill();
    UIRectFill(CGRectMake(0, 0, size.width, size.height));
    // A null code leaves the plain grey scene, a frame with nothing to find.
    if (code) {
        const CGSize side = code->size();
        UIColor::whiteColor()->setFill();
        // A margin of 20 on each side: a 260 by 260 code gets a 300 by 300 label from (120, 60).
        UIRectFill(CGRectMake(140 - 20, 80 - 20, side.width + 40, side.height + 40));
        code->drawInRect(CGRectMake(140, 80, side.width, side.height));
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

inline UIImage::Ptr qrCameraScene(const std::string& text) {
    return cameraScene(LVImage::lv_QRCodeImageWithString(text, 260, CGColorCreateGenericRGB(0, 0, 0, 1),
                                                         CGColorCreateGenericRGB(1, 1, 1, 1)));
}

}  // namespace NimbravaTest
