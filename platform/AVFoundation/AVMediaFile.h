#pragma once
// Private to AVFoundation: one opened media file over FFmpeg (container and its best video stream).

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace AVMediaFileInternal {

class MediaFile {
public:
    // Opens and probes the file; isOpen() tells whether that worked.
    explicit MediaFile(const std::string& path);
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    bool isOpen() const { return _format != nullptr; }
    AVFormatContext* format() const { return _format; }
    // -1 when the file has no video stream.
    int videoStream() const { return _video; }
    AVStream* stream() const { return _video >= 0 ? _format->streams[_video] : nullptr; }

private:
    AVFormatContext* _format = nullptr;
    int _video = -1;
};

}  // namespace AVMediaFileInternal
