/*
 * Wraps the shared code reader as a QR detector, turning each code it finds into a feature in Core
 * Image coordinates.
 */
#include "CoreImage/CIDetector.h"

#include "CoreImage/CICodeReader.h"

CIDetector::Ptr CIDetector::detectorOfType(const std::string& type, const CIContext::Ptr&, const Options& options) {
    if (type != CIDetectorTypeQRCode) return nullptr;
    auto detector = NSNew<CIDetector>();
    // The accuracy text is stored unchecked; without the option the default stays.
    if (auto found = options.find(CIDetectorAccuracy); found != options.end()) detector->_accuracy = found->second;
    return detector;
}

std::vector<CIQRCodeFeature::Ptr> CIDetector::featuresInImage(const CIImage::Ptr& image) const {
    std::vector<CIQRCodeFeature::Ptr> features;
    if (!image || !image->bitmap()) return features;
    const CGRect extent = image->extent();
    // The flip needs the bitmap's own height because the reader's boxes count its rows. With the
    // extent at y 0 and height 100, a box at row 10 that is 30 high gets y = 100 - 10 - 30 = 60.
    const double height = double(image->bitmap()->height());
    for (auto& code : CICodeReader::read(image->bitmap(), CICodeReader::QRCode)) {
        auto feature = NSNew<CIQRCodeFeature>();
        feature->setMessageString(std::move(code.text));
        // The bitmap's rows run top first; Core Image's y runs up from the extent's bottom.
        feature->setBounds(CGRectMake(extent.origin.x + code.bounds.origin.x,
                                      extent.origin.y + height - code.bounds.origin.y - code.bounds.size.height,
                                      code.bounds.size.width, code.bounds.size.height));
        features.push_back(std::move(feature));
    }
    return features;
}
