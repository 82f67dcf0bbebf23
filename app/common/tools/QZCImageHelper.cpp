/*
 * Stores, finds and deletes pictures by name in one folder below the documents folder. The methods
 * that take an image name get their path from pathInFold, which checks the name and creates the
 * folder, so even a lookup or a delete can create it. The two image writers remove the old file
 * first, decode the data and end in writePNG. Nothing is cached in memory: each answer comes from
 * the file system.
 */
#include "common/tools/QZCImageHelper.h"

#include <mutex>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "common/tools/SAPathComponent.h"

namespace {

// False when there is no image, when it cannot be encoded or when the write fails, so callers may
// pass the result of a decode unchecked.
bool writePNG(const std::shared_ptr<UIImage>& image, const std::string& path) {
    auto png = image ? UIImagePNGRepresentation(image) : std::nullopt;
    return png && NimbravaWriteFileAtomically(path, png->string());
}

}  // namespace

std::shared_ptr<QZCImageHelper> QZCImageHelper::shareQzcImageHelper() {
    static std::once_flag once;
    static std::shared_ptr<QZCImageHelper> shared;
    std::call_once(once, [] { shared = NSNew<QZCImageHelper>(); });
    return shared;
}

std::string QZCImageHelper::getAppDocumentsPath() const { return lvPathDocument(); }

std::string QZCImageHelper::creatDirectoryAtDocumentPath(const std::string& name) const {
    std::string path = getAppDocumentsPath() + "/" + name;
    auto files = NSFileManager::defaultManager();
    if (!files->fileExistsAtPath(path)) files->createDirectoryAtPath(path, true);
    return path;
}

std::optional<std::string> QZCImageHelper::pathInFold(const std::string& imageName) const {
    // The check comes before the folder is made, so a refused name leaves the disk untouched.
    if (!SAIsSafePathComponent(imageName)) return std::nullopt;
    return creatDirectoryAtDocumentPath("imageFold") + "/" + imageName;
}

bool QZCImageHelper::saveImageDate(const NSData& data, const std::string& imageName, CGFloat width,
                                   CGFloat height) const {
    auto path = pathInFold(imageName);
    if (!path) return false;
    // The old picture goes before the new data is decoded, so after a failed call no file is left
    // under this name.
    NSFileManager::defaultManager()->removeItemAtPath(*path);
    auto image = UIImage::imageWithData(data);
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
    if (!image || !(width > 0) || !(height > 0)) return false;
    // Scale 1 makes one point one pixel: 200 by 100 gives a picture of 200 by 100 pixels on any
    // screen.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), false, 1);
    image->drawInRect(CGRectMake(0, 0, width, height));
    auto redrawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto jpeg = redrawn ? UIImageJPEGRepresentation(redrawn, 1.0) : std::nullopt;
    return jpeg && writePNG(UIImage::imageWithData(*jpeg), *path);
}

bool QZCImageHelper::writeImageToLocal(const NSData& data, const std::string& imageName) const {
    auto path = pathInFold(imageName);
    if (!path) return false;
    NSFileManager::defaultManager()->removeItemAtPath(*path);
    // Empty data amounts to a delete and counts as success.
    if (data.isEmpty()) return true;
    return writePNG(UIImage::imageWithData(data), *path);
}

void QZCImageHelper::saveDataOfPathURLString(const std::string& path, const NSData& withData) const {
    // Unlike writeImageToLocal, empty data leaves the existing file alone. The path is used as
    // given, outside the name check, and the bytes are written without being decoded.
    if (withData.isEmpty() || path.empty()) return;
    NSFileManager::defaultManager()->removeItemAtPath(path);
    NimbravaWriteFileAtomically(path, withData.string());
}

std::optional<std::string> QZCImageHelper::getImagePahtFromFold(const std::string& imageName) const {
    auto path = pathInFold(imageName);
    if (!path || !NSFileManager::defaultManager()->fileExistsAtPath(*path)) return std::nullopt;
    return path;
}

bool QZCImageHelper::deleteLocalImageFromFold(const std::string& imageName) const {
    auto path = pathInFold(imageName);
    return path && NSFileManager::defaultManager()->removeItemAtPath(*path);
}

std::optional<NSData> QZCImageHelper::getSaveDefaultImage(const std::string& imageName) const {
    auto path = getImagePahtFromFold(imageName);
    return path ? NSData::dataWithContentsOfFile(*path) : std::nullopt;
}

void QZCImageHelper::deleteAllScenePicture() const {
    // Removes the folder itself; the next call of pathInFold with an accepted name creates it
    // again.
    NSFileManager::defaultManager()->removeItemAtPath(getAppDocumentsPath() + "/imageFold");
}
