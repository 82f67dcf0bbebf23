#pragma once
// The state of the feedback form and its submission: the pictures are uploaded first (all at once), then
// the feedback is posted with their file names. Lives as long as the form; nothing is persisted.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Photos/PHPhotoLibrary.h"
#include "UIKit/UIImage.h"
#include "mine/feedback/SAFeedbackUploadViewModel.h"

class SAFeedbackViewModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAFeedbackViewModel>;
    using Photos = std::vector<UIImage::Ptr>;
    using Assets = std::vector<PHAsset::Ptr>;
    // Pictures before an upload, the uploaded file names after a successful one.
    using UploadItem = SAFeedbackUploadViewModel::UploadItem;
    using ResultBlock = std::function<void(bool success)>;

    static Ptr make();

    // 1 to 4: the form's type row + 1.
    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    NSInteger picMax() const { return _picMax; }
    void setPicMax(NSInteger picMax) { _picMax = picMax; }
    // The description limit in UTF-16 units.
    NSInteger ideaContentMax() const { return _ideaContentMax; }
    void setIdeaContentMax(NSInteger max) { _ideaContentMax = max; }
    // nil until the form stores a text.
    const std::optional<std::string>& opinion() const { return _opinion; }
    void setOpinion(const std::optional<std::string>& opinion) { _opinion = opinion; }

    // The strip's own array, shared, so its removals are seen here; created empty on first read.
    const std::shared_ptr<Photos>& selectedPhotos();
    void setSelectedPhotos(const std::shared_ptr<Photos>& photos) { _selectedPhotos = photos; }
    const std::shared_ptr<Assets>& selectedAssets();
    void setSelectedAssets(const std::shared_ptr<Assets>& assets) { _selectedAssets = assets; }
    std::vector<UploadItem>& uploadArray() { return _uploadArray; }
    void setUploadArray(const std::vector<UploadItem>& items) { _uploadArray = items; }
    void setUploadArray(const Photos& photos);

    // The four type names in row order, localised on every read.
    std::vector<std::string> typeArray() const;
    // The word sent as "type" for a type number: anything but 1 to 3 is "OTHER".
    static std::string typeWord(NSInteger type);
    const SAFeedbackUploadViewModel::Ptr& uploadViewModel();

    // Validates, uploads the pictures, then sends; block(YES) when the service accepted the feedback,
    // block(NO) when it refused or failed; not called for an empty description or a failed upload.
    void submitBlock(ResultBlock block);
    // Sends the feedback with the file names now in uploadArray.
    void fetchFeedback(ResultBlock block);

private:
    NSInteger _type = 1;
    NSInteger _picMax = 3;
    NSInteger _ideaContentMax = 200;
    std::optional<std::string> _opinion;
    std::shared_ptr<Photos> _selectedPhotos;
    std::shared_ptr<Assets> _selectedAssets;
    std::vector<UploadItem> _uploadArray;
    SAFeedbackUploadViewModel::Ptr _uploadViewModel;
};
