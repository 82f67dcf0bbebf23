#pragma once
// Uploads the pictures of one feedback: each picture gets a pre-signed address from the device service and is
// PUT there; all pictures start at once. The file names of one upload live in that upload's blocks, in the
// order the uploads finished, so the object keeps no state between uploads.

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Foundation/NSObject.h"
#include "UIKit/UIImage.h"

class SAFeedbackUploadViewModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAFeedbackUploadViewModel>;
    // One element of the array handed in: a picture, or something else, which fails that picture.
    using UploadItem = std::variant<UIImage::Ptr, std::string>;
    using Callback = std::function<void(bool success, const std::vector<std::string>& fileNames)>;
    using UrlBlock = std::function<void(bool success, const std::string& url, const std::string& fileName)>;

    static Ptr make();

    // Suffix asked for each address: the bytes put are JPEG, and the storage serves by suffix.
    static constexpr const char* kFileSuffix = "jpg";

    // Success once, with every file name, when all pictures arrived; failure once per failing picture.
    void uploadImages(const std::vector<UploadItem>& images, Callback callback);
    // One picture of the array; keys is the upload's shared list of file names.
    void uploadImages(const std::vector<UploadItem>& images, size_t index,
                      const std::shared_ptr<std::vector<std::string>>& keys, Callback completed);
    void fetchUrlBlock(UrlBlock block);
};
