#pragma once
// One file of the local album (a snapshot or a recording).

#include <memory>
#include <optional>
#include <string>

#include "Foundation/Forward.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"

#include "UIKit/Forward.h"

class SAFileMediaModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAFileMediaModel>;

    // Selected in the album's edit mode.
    bool selectState() const { return _selectState; }
    void setSelectState(bool selectState) { _selectState = selectState; }
    // Kept for the viewers; the album does not set it.
    bool delSelectState() const { return _delSelectState; }
    void setDelSelectState(bool delSelectState) { _delSelectState = delSelectState; }
    // A video's length in whole seconds.
    int durtion() const { return _durtion; }
    void setDurtion(int durtion) { _durtion = durtion; }
    // The album does not set the next five; they stay empty unless a viewer fills them.
    const std::optional<NSDate>& dateCreateImageDate() const { return _dateCreateImageDate; }
    void setDateCreateImageDate(std::optional<NSDate> date) { _dateCreateImageDate = std::move(date); }
    const std::shared_ptr<NSURL>& videoUrl() const { return _videoUrl; }
    void setVideoUrl(std::shared_ptr<NSURL> videoUrl) { _videoUrl = std::move(videoUrl); }
    const std::string& imgBigPath() const { return _imgBigPath; }
    void setImgBigPath(std::string imgBigPath) { _imgBigPath = std::move(imgBigPath); }
    const std::shared_ptr<UIImage>& ImgBig() const { return _ImgBig; }
    void setImgBig(std::shared_ptr<UIImage> ImgBig) { _ImgBig = std::move(ImgBig); }
    const std::string& ImgSmall() const { return _ImgSmall; }
    void setImgSmall(std::string ImgSmall) { _ImgSmall = std::move(ImgSmall); }
    // The picture itself, or the video's frame at 0.1 s.
    const std::shared_ptr<UIImage>& image() const { return _image; }
    void setImage(std::shared_ptr<UIImage> image) { _image = std::move(image); }
    // Absolute path of the file.
    const std::string& localPath() const { return _localPath; }
    void setLocalPath(std::string path) { _localPath = std::move(path); }

private:
    bool _selectState = false;
    bool _delSelectState = false;
    int _durtion = 0;
    std::optional<NSDate> _dateCreateImageDate;
    std::shared_ptr<NSURL> _videoUrl;
    std::string _imgBigPath;
    std::shared_ptr<UIImage> _ImgBig;
    std::string _ImgSmall;
    std::shared_ptr<UIImage> _image;
    std::string _localPath;
};
