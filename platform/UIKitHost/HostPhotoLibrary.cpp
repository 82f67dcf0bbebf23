/*
 * Reads the picture files of one folder, turns them into PNGs and hands them to the photo library
 * in a single change. It works in passes: collect and sort the candidate names, check and decode
 * the files into memory, then submit them together and wait for the answer. Nothing is submitted
 * until the second pass is through, so one bad file leaves the library as it was.
 */
#include "UIKitHost/HostPhotoLibrary.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <set>
#include <vector>

#include "Foundation/NSData.h"
#include "Photos/PHPhotoLibrary.h"
#include "UIKit/UIImage.h"

namespace HostPhotoLibrary {

namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// from 0x80 up would be where char is signed.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string uppercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// A checked picture waiting for the change. The name keeps the source's extension while the bytes
// are PNG: "door.jpg" is held as "door.JPG" with PNG data.
struct Picture {
    std::string filename;
    NSData png;
};

}  // namespace

bool seedFromFolder(const std::string& folder, std::string& error, size_t* added) {
    if (added) *added = 0;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) {
        error = "cannot read the folder " + folder;
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        const auto dot = name.rfind('.');
        if (name.empty() || name[0] == '.' || dot == std::string::npos) continue;
        const std::string extension = lowercase(name.substr(dot + 1));
        if (extension == "png" || extension == "jpg" || extension == "jpeg" || extension == "gif") names.push_back(name);
    }
    ::closedir(directory);
    // readdir promises no order, so sorting makes it repeatable. The order is by byte: "B.png"
    // comes before "a.png".
    std::sort(names.begin(), names.end());
    // Counted on names alone, so links and pictures the library already holds count towards the
    // limit.
    if (names.size() > kMaxPictures) {
        error = folder + " holds more than " + std::to_string(kMaxPictures) + " pictures";
        return false;
    }

    std::set<std::string> present;
    for (const auto& asset : PHAsset::fetchAllAssets()) present.insert(asset->filename());
    std::vector<Picture> pictures;
    for (const auto& name : names) {
        const std::string path = folder + "/" + name;
        struct stat info {};
        // Only plain files: a link could lead anywhere.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        const auto dot = name.rfind('.');
        const std::string filename = name.substr(0, dot + 1) + uppercase(name.substr(dot + 1));
        // Tested before the file is opened, so a known picture is not decoded again. Names taken
        // in this run are in the set too: of "a.PNG" and "a.png" only the first is added.
        if (present.count(filename)) continue;
        if (info.st_size > kMaxPictureBytes) {
            error = "the picture " + path + " is larger than 32 MiB";
            return false;
        }
        auto data = NSData::dataWithContentsOfFile(path);
        auto image = data ? UIImage::imageWithData(*data) : nullptr;
        if (!image || !image->CGImage()) {
            error = path + " is no PNG, JPEG or GIF picture";
            return false;
        }
        if (image->CGImage()->width() > kMaxPictureSide || image->CGImage()->height() > kMaxPictureSide) {
            error = "the picture " + path + " is larger than 8192 pixels a side";
            return false;
        }
        // The library keeps PNGs; a GIF goes in as its first frame.
        auto png = UIImagePNGRepresentation(image);
        if (!png) {
            error = "the picture " + path + " cannot be stored";
            return false;
        }
        present.insert(filename);
        pictures.push_back({filename, *png});
    }
    if (pictures.empty()) return true;

    // Shared with the completion handler, which may still run after the wait below has given up
    // and this function has returned.
    auto outcome = std::make_shared<std::promise<std::optional<NSError>>>();
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges(
        [pictures] {
            for (const auto& picture : pictures) {
                PHAssetResourceCreationOptions options;
                options.originalFilename = picture.filename;
                PHAssetCreationRequest::creationRequestForAsset()->addResourceWithType(PHAssetResourceTypePhoto,
                                                                                      picture.png, &options);
            }
        },
        [outcome](bool, std::optional<NSError> failure) { outcome->set_value(failure); });
    auto future = outcome->get_future();
    // This thread is blocked here, so the completion has to arrive without the help of its run
    // loop.
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        error = "the photo library did not answer";
        return false;
    }
    if (auto failure = future.get()) {
        error = "the photo library refused the pictures: " + failure->localizedDescription();
        return false;
    }
    if (added) *added = pictures.size();
    return true;
}

}  // namespace HostPhotoLibrary
