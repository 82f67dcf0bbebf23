/*
 * Opens a media file through FFmpeg just long enough to learn its duration and whether it holds
 * video. An asset keeps only the URL and path at first; each question goes through load, which
 * opens a MediaFile, copies its facts into the mutable members and closes it on return.
 */
#include "AVFoundation/AVAsset.h"

#include <mutex>

#include "AVFoundation/AVMediaFile.h"
#include "Foundation/NSURL.h"

namespace AVMediaFileInternal {

MediaFile::MediaFile(const std::string& path) {
    if (path.empty()) return;
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });  // a bad file is an answer, not a log
    // Only ever a local file: a path that looks like another protocol ("pipe:", "concat:") stays a file name.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* format = nullptr;
    int opened = avformat_open_input(&format, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    // A failed open has already freed the context, so there is nothing to close; _format stays
    // unset.
    if (opened < 0) return;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        // The destructor closes only what _format holds, so this early return must close the input
        // itself.
        avformat_close_input(&format);
        return;
    }
    _format = format;
    _video = av_find_best_stream(_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (_video < 0) _video = -1;
}

MediaFile::~MediaFile() {
    if (_format) avformat_close_input(&_format);
}

}  // namespace AVMediaFileInternal

AVAsset::Ptr AVAsset::assetWithURL(const std::shared_ptr<NSURL>& url) {
    auto asset = NSAlloc<AVAsset>();
    asset->initWithURL(url);
    return asset;
}

void AVAsset::initWithURL(const std::shared_ptr<NSURL>& url) {
    _url = url;
    if (url && url->isFileURL()) _path = url->path();
}

void AVAsset::load() const {
    if (_loaded) return;
    // Set before the file is opened, so a failed read is remembered too and not tried again.
    _loaded = true;
    AVMediaFileInternal::MediaFile file(_path);
    if (!file.isOpen()) return;
    _readable = true;
    _video = file.videoStream() >= 0;
    AVFormatContext* format = file.format();
    AVStream* stream = file.stream();
    // Only a time base of 1/den maps exactly onto a CMTime: 25600 ticks of 1/12800 make 2 seconds.
    // Others, such as 1001/30000, fall back to the container's duration in microseconds.
    if (stream && stream->duration != AV_NOPTS_VALUE && stream->time_base.num == 1 && stream->time_base.den > 0) {
        _duration = CMTimeMake(stream->duration, stream->time_base.den);
    } else if (format->duration != AV_NOPTS_VALUE && format->duration >= 0) {
        _duration = CMTimeMake(format->duration, AV_TIME_BASE);
    }
}

CMTime AVAsset::duration() const {
    load();
    return _duration;
}

bool AVAsset::hasVideo() const {
    load();
    return _video;
}

bool AVAsset::isReadable() const {
    load();
    return _readable;
}

AVURLAsset::Ptr AVURLAsset::URLAssetWithURL(const std::shared_ptr<NSURL>& url) {
    auto asset = NSAlloc<AVURLAsset>();
    asset->initWithURL(url);
    return asset;
}
