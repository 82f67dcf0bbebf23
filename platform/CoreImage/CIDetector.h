#pragma once
// Core Image's feature detector, the QR kind only: the QR codes in an image, each with its message
// (zxing-cpp reads them, CICodeReader.h). Any other type answers nil. Accuracy is taken and kept; both
// accuracies read the same way (the reader always tries hard).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreImage/CoreImage.h"

inline const std::string CIDetectorTypeQRCode = "CIDetectorTypeQRCode";
inline const std::string CIDetectorAccuracy = "CIDetectorAccuracy";
inline const std::string CIDetectorAccuracyHigh = "CIDetectorAccuracyHigh";
inline const std::string CIDetectorAccuracyLow = "CIDetectorAccuracyLow";

class CIFeature : public NSObject {
public:
    using Ptr = std::shared_ptr<CIFeature>;
    // Core Image coordinates (y up), in the image's pixels.
    CGRect bounds() const { return _bounds; }
    void setBounds(CGRect bounds) { _bounds = bounds; }

private:
    CGRect _bounds = CGRectZero;
};

class CIQRCodeFeature : public CIFeature {
public:
    using Ptr = std::shared_ptr<CIQRCodeFeature>;
    const std::string& messageString() const { return _message; }
    void setMessageString(std::string message) { _message = std::move(message); }

private:
    std::string _message;
};

class CIDetector : public NSObject {
public:
    using Ptr = std::shared_ptr<CIDetector>;
    using Options = std::map<std::string, std::string>;

    static Ptr detectorOfType(const std::string& type, const CIContext::Ptr& context, const Options& options);
    const std::string& accuracy() const { return _accuracy; }

    // The codes found; none for a nil image.
    std::vector<CIQRCodeFeature::Ptr> featuresInImage(const CIImage::Ptr& image) const;

private:
    std::string _accuracy = CIDetectorAccuracyLow;
};
