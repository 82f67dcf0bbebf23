#pragma once
// Pictures kept in the folder "imageFold" of the documents folder. File names that would leave the
// folder ("/", "\\", "..", NUL or nothing) are refused.

#include <memory>
#include <optional>
#include <string>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"

class QZCImageHelper : public NSObject {
public:
    static std::shared_ptr<QZCImageHelper> shareQzcImageHelper();

    std::string getAppDocumentsPath() const;
    // documents + "/" + name, created when missing.
    std::string creatDirectoryAtDocumentPath(const std::string& name) const;
    // Redrawn at the size, through JPEG at the highest quality, written as PNG.
    bool saveImageDate(const NSData& data, const std::string& imageName, CGFloat width, CGFloat height) const;
    bool writeImageToLocal(const NSData& data, const std::string& imageName) const;
    void saveDataOfPathURLString(const std::string& path, const NSData& withData) const;
    std::optional<std::string> getImagePahtFromFold(const std::string& imageName) const;
    bool deleteLocalImageFromFold(const std::string& imageName) const;
    std::optional<NSData> getSaveDefaultImage(const std::string& imageName) const;
    void deleteAllScenePicture() const;

private:
    std::optional<std::string> pathInFold(const std::string& imageName) const;
};
