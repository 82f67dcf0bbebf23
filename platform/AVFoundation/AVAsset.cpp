#include "AVFoundation/AVAsset.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include "Foundation/NSURL.h"

namespace {

CMTime readDuration(const std::string& path) {
    if (path.empty()) return kCMTimeZero;
    AVFormatContext* format = nullptr;
    // Through the file protocol only: no path ever names another of FFmpeg's protocols.
    const std::string location = "file:" + path;
    if (avformat_open_input(&format, location.c_str(), nullptr, nullptr) != 0) return kCMTimeZero;
    CMTime duration = kCMTimeZero;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        int64_t micros = format->duration;
        if (micros == AV_NOPTS_VALUE) {  // some containers only know their streams' lengths
            micros = 0;
            for (unsigned i = 0; i < format->nb_streams; ++i) {
                const AVStream* stream = format->streams[i];
                if (stream->duration != AV_NOPTS_VALUE)
                    micros = std::max(micros, av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q));
            }
            if (micros == 0) micros = AV_NOPTS_VALUE;
        }
        if (micros != AV_NOPTS_VALUE && micros >= 0) duration = CMTimeMake(micros, AV_TIME_BASE);
    }
    avformat_close_input(&format);
    return duration;
}

}  // namespace

CMTime AVAsset::duration() const {
    if (!_duration) _duration = readDuration(_path);
    return *_duration;
}

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURL(const std::shared_ptr<NSURL>& URL, const NSDictionary& options) {
    if (!URL) return nullptr;
    auto asset = NSAlloc<AVURLAsset>();
    asset->initWithURL(URL, options);
    return asset;
}

void AVURLAsset::initWithURL(const std::shared_ptr<NSURL>& URL, const NSDictionary&) {
    _URL = URL;
    _path = URL && URL->isFileURL() ? URL->path() : std::string();
}
