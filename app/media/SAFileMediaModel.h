#pragma once
// One file of the local album (a snapshot or a recording).

#include <memory>
#include <string>

#include "Foundation/NSObject.h"

#include "UIKit/Forward.h"

class SAFileMediaModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAFileMediaModel>;

    // The picture itself, or the video's thumbnail.
    const std::shared_ptr<UIImage>& image() const { return _image; }
    void setImage(std::shared_ptr<UIImage> image) { _image = std::move(image); }
    // Absolute path of the file.
    const std::string& localPath() const { return _localPath; }
    void setLocalPath(std::string path) { _localPath = std::move(path); }

private:
    std::shared_ptr<UIImage> _image;
    std::string _localPath;
};
