#include "AVFoundation/AVPlayerItem.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <optional>
#include <thread>

#include "AVFoundation/AVAudioStream.h"
#include "AVFoundation/AVMediaFile.h"
#include "AVFoundation/AVPlayer.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace AVPlayerItemInternal {

namespace {

// Frames decoded ahead of the one shown; a few are enough to hide the decoder's uneven pace.
constexpr size_t kFramesAhead = 6;
// Longest real time the main thread waits for a frame; only a stuck decoder gets near it.
constexpr auto kFrameWait = std::chrono::seconds(10);
// Sound kept of one file: twenty minutes at the output's rate, the longest recording the album keeps.
constexpr size_t kMostSamples = 20 * 60 * AVAudioStreamOutput::kSampleRate;

struct DecodedFrame {
    int64_t pts = 0;
    CGImageRef image;
};

// The file as FFmpeg reads it. A file cut inside a box (a recording cut in the middle of a fragment) does not
// open as it is; it is read again up to the end of its last whole box, which plays.
class Source {
public:
    explicit Source(const std::string& path) : _file(std::make_unique<AVMediaFileInternal::MediaFile>(path)) {
        if (_file->isOpen()) {
            _format = _file->format();
            _video = _file->videoStream();
        } else if (!path.empty()) {
            _file.reset();
            openWholeBoxes(path);
        }
    }
    ~Source() {
        if (_own) avformat_close_input(&_own);
        if (_io) {
            av_freep(&_io->buffer);
            avio_context_free(&_io);
        }
        if (_bytes.file) std::fclose(_bytes.file);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    bool isOpen() const { return _format != nullptr; }
    AVFormatContext* format() const { return _format; }
    int videoStream() const { return _video; }
    AVStream* stream() const { return _video >= 0 ? _format->streams[_video] : nullptr; }

private:
    struct Bytes {
        std::FILE* file = nullptr;
        int64_t length = 0;
        int64_t at = 0;
    };
    static int readBytes(void* opaque, uint8_t* buffer, int size) {
        auto* bytes = static_cast<Bytes*>(opaque);
        int64_t room = std::min<int64_t>(size, bytes->length - bytes->at);
        if (room <= 0) return AVERROR_EOF;
        size_t got = std::fread(buffer, 1, static_cast<size_t>(room), bytes->file);
        bytes->at += static_cast<int64_t>(got);
        return got > 0 ? static_cast<int>(got) : AVERROR_EOF;
    }
    static int64_t seekBytes(void* opaque, int64_t offset, int whence) {
        auto* bytes = static_cast<Bytes*>(opaque);
        if (whence & AVSEEK_SIZE) return bytes->length;
        int64_t base = (whence & 3) == SEEK_CUR ? bytes->at : (whence & 3) == SEEK_END ? bytes->length : 0;
        int64_t target = base + offset;
        if (target < 0 || target > bytes->length || std::fseek(bytes->file, static_cast<long>(target), SEEK_SET) != 0)
            return -1;
        bytes->at = target;
        return target;
    }
    // Bytes up to the end of the last whole top-level box (ISO media files); 0 when there is no whole box.
    static int64_t wholeBoxes(std::FILE* file, int64_t size) {
        int64_t at = 0;
        while (at + 8 <= size) {
            uint8_t head[16];
            if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 || std::fread(head, 1, 8, file) != 8) break;
            uint64_t box = uint64_t(head[0]) << 24 | uint64_t(head[1]) << 16 | uint64_t(head[2]) << 8 | head[3];
            if (box == 1) {
                if (std::fread(head + 8, 1, 8, file) != 8) break;
                box = 0;
                for (int i = 8; i < 16; ++i) box = box << 8 | head[i];
            } else if (box == 0) {
                box = static_cast<uint64_t>(size - at);  // to the end of the file
            }
            if (box < 8 || static_cast<int64_t>(box) > size - at) break;
            at += static_cast<int64_t>(box);
        }
        return at;
    }
    void openWholeBoxes(const std::string& path) {
        _bytes.file = std::fopen(path.c_str(), "rb");
        if (!_bytes.file || std::fseek(_bytes.file, 0, SEEK_END) != 0) return;
        int64_t size = std::ftell(_bytes.file);
        _bytes.length = wholeBoxes(_bytes.file, size);
        if (_bytes.length <= 0 || _bytes.length >= size || std::fseek(_bytes.file, 0, SEEK_SET) != 0) return;
        constexpr int kBuffer = 64 * 1024;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kBuffer));
        _io = buffer ? avio_alloc_context(buffer, kBuffer, 0, &_bytes, readBytes, nullptr, seekBytes) : nullptr;
        if (!_io) {
            av_free(buffer);
            return;
        }
        _own = avformat_alloc_context();
        if (!_own) return;
        _own->pb = _io;
        _own->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&_own, nullptr, av_find_input_format("mp4"), nullptr) < 0) return;  // frees _own
        if (avformat_find_stream_info(_own, nullptr) < 0) {
            avformat_close_input(&_own);
            return;
        }
        _format = _own;
        _video = av_find_best_stream(_own, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (_video < 0) _video = -1;
    }

    std::unique_ptr<AVMediaFileInternal::MediaFile> _file;
    Bytes _bytes;
    AVIOContext* _io = nullptr;
    AVFormatContext* _own = nullptr;
    AVFormatContext* _format = nullptr;
    int _video = -1;
};

}  // namespace

// The item's file, opened and decoded on the thread it owns. Everything below the mutex is shared with
// the main thread; the FFmpeg contexts belong to the thread alone.
struct Decoder {
    explicit Decoder(std::string path) : path(std::move(path)) {}
    ~Decoder() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
    }

    // Opened: ok, error and what the scan found; called on the thread, once.
    struct Opening {
        bool ok = false;
        NSError error;
        double duration = 0;
        int width = 0, height = 0;
        bool sound = false;
        std::vector<double> frameTimes, keyFrameTimes;
    };
    void begin(std::function<void(Opening)> opened) {
        thread = std::thread([this, opened = std::move(opened)] { run(opened); });
    }

    // Main thread: the frame shown at the pts (see AVPlayerItem::copyFrameAtTime).
    bool frameAt(int64_t wanted, DecodedFrame* out);
    // Any thread: decode from the frame at the pts on, dropping what was decoded.
    void seek(int64_t wanted) {
        {
            std::lock_guard lock(mutex);
            request(wanted);
        }
        wake.notify_all();
    }
    // Under the mutex. What the thread queued for an earlier request is dropped as it arrives.
    void request(int64_t wanted) {
        seekTo = wanted;
        ++requested;
        frames.clear();
        ended = false;
    }
    // Under the mutex: the queue holds the answer to the latest request.
    bool current() const { return seekTo == INT64_MIN && serving == requested; }

    // The pts of the frame shown at a time: the last frame not after it, else the first.
    int64_t frameFor(double seconds) const {
        auto it = std::upper_bound(framePts.begin(), framePts.end(), ptsOf(seconds));
        if (it == framePts.begin()) return framePts.empty() ? 0 : framePts.front();
        return *(it - 1);
    }
    int64_t ptsOf(double seconds) const {
        // A little over, so a time computed to land on a frame never falls a rounding short of it.
        return startPts + static_cast<int64_t>(std::floor(seconds * timeBase.den / timeBase.num + 1e-3));
    }
    double secondsOf(int64_t pts) const { return static_cast<double>(pts - startPts) * timeBase.num / timeBase.den; }

    const std::string path;
    std::thread thread;

    // Fixed once opened (the main thread reads them only after the opening was posted).
    AVRational timeBase{1, 1};
    int64_t startPts = 0;
    std::vector<int64_t> framePts, keyPts;  // sorted
    std::vector<int16_t> samples;           // the whole sound at the output's rate

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<DecodedFrame> frames;  // decoded ahead, in order
    std::optional<DecodedFrame> shown;
    int64_t seekTo = INT64_MIN;  // a seek waiting for the thread
    uint64_t requested = 0;      // seeks asked for
    uint64_t serving = 0;        // the seek whose frames the thread decodes
    bool ended = false;          // the thread reached the end of the file since the last seek
    bool stopping = false;
    int preferredWidth = 0, preferredHeight = 0;
    std::atomic<uint64_t> decoded{0}, seeks{0};

private:
    void run(const std::function<void(Opening)>& opened);
    Opening open();
    void decodeLoop();
    bool decodeUntilFrame(int64_t wanted, uint64_t generation);
    void take(int64_t discardBefore, uint64_t generation);
    bool readOne(uint64_t generation);
    CGImageRef convert(const AVFrame& frame);
    void decodeSound(AVPacket* packet);

    std::unique_ptr<Source> file;
    AVCodecContext* codec = nullptr;
    AVCodecContext* soundCodec = nullptr;
    SwrContext* resampler = nullptr;
    SwsContext* scaler = nullptr;
    int soundStream = -1;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    int64_t discardBefore = INT64_MIN;
};

void Decoder::run(const std::function<void(Opening)>& opened) {
    picture = av_frame_alloc();
    packet = av_packet_alloc();
    Opening opening = open();
    bool ok = opening.ok;
    opened(std::move(opening));
    if (ok) decodeLoop();
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&soundCodec);
    swr_free(&resampler);
    file.reset();
}

Decoder::Opening Decoder::open() {
    Opening result;
    result.error = NSError::errorWithDomain(AVFoundationErrorDomain, AVErrorFileFormatNotRecognized);
    file = std::make_unique<Source>(path);
    if (!file->isOpen() || file->videoStream() < 0) return result;
    AVStream* stream = file->stream();
    timeBase = stream->time_base;
    if (timeBase.num <= 0 || timeBase.den <= 0) return result;
    result.error = NSError::errorWithDomain(AVFoundationErrorDomain, AVErrorDecodeFailed);
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder || !(codec = avcodec_alloc_context3(decoder)) ||
        avcodec_parameters_to_context(codec, stream->codecpar) < 0 || avcodec_open2(codec, decoder, nullptr) < 0)
        return result;

    // The sound, whole, at the output's rate: small beside the pictures and never waited for.
    soundStream = av_find_best_stream(file->format(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (soundStream >= 0) {
        AVCodecParameters* parameters = file->format()->streams[soundStream]->codecpar;
        const AVCodec* soundDecoder = avcodec_find_decoder(parameters->codec_id);
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (!soundDecoder || !(soundCodec = avcodec_alloc_context3(soundDecoder)) ||
            avcodec_parameters_to_context(soundCodec, parameters) < 0 ||
            avcodec_open2(soundCodec, soundDecoder, nullptr) < 0 ||
            swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_S16, AVAudioStreamOutput::kSampleRate,
                                &soundCodec->ch_layout, soundCodec->sample_fmt, soundCodec->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(resampler) < 0) {
            avcodec_free_context(&soundCodec);
            swr_free(&resampler);
            soundStream = -1;
        }
    }

    // One pass over the packets: the frames' times, the key frames and the real end (a file cut short ends
    // where its packets do, whatever its header says), the sound decoded on the way.
    int64_t end = INT64_MIN;
    while (av_read_frame(file->format(), packet) >= 0) {
        // A sample the edit list leaves out is decoded for the ones after it but never shown.
        // So is one cut by the end of the file.
        if (packet->stream_index == file->videoStream() && !(packet->flags & (AV_PKT_FLAG_DISCARD | AV_PKT_FLAG_CORRUPT))) {
            int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (pts != AV_NOPTS_VALUE) {
                framePts.push_back(pts);
                if (packet->flags & AV_PKT_FLAG_KEY) keyPts.push_back(pts);
                end = std::max(end, pts + std::max<int64_t>(packet->duration, 0));
            }
        } else if (packet->stream_index == soundStream) {
            decodeSound(packet);
        }
        av_packet_unref(packet);
    }
    if (soundCodec) {
        avcodec_send_packet(soundCodec, nullptr);
        decodeSound(nullptr);
    }
    if (framePts.empty()) return result;
    std::sort(framePts.begin(), framePts.end());
    std::sort(keyPts.begin(), keyPts.end());
    if (keyPts.empty()) keyPts.push_back(framePts.front());
    // Position 0 shows the first picture, also where the muxer moved the pictures for the sound's priming.
    startPts = framePts.front();
    if (end <= framePts.back()) {
        // No packet durations: one more frame's time, as the gap before the last frame.
        int64_t step = framePts.size() > 1 ? framePts.back() - framePts[framePts.size() - 2] : 0;
        end = framePts.back() + step;
    }

    // Readable only when its first picture decodes: an MP4 of noise opens and plays nothing.
    if (!decodeUntilFrame(framePts.front(), 0)) return result;
    result.ok = true;
    result.duration = secondsOf(end);
    result.width = codec->width;
    result.height = codec->height;
    result.sound = soundStream >= 0 && !samples.empty();
    for (int64_t pts : framePts) result.frameTimes.push_back(secondsOf(pts));
    for (int64_t pts : keyPts) result.keyFrameTimes.push_back(secondsOf(pts));
    return result;
}

void Decoder::decodeSound(AVPacket* soundPacket) {
    if (soundPacket && avcodec_send_packet(soundCodec, soundPacket) < 0) return;
    AVFrame* frame = av_frame_alloc();
    while (avcodec_receive_frame(soundCodec, frame) == 0) {
        if (samples.size() < kMostSamples) {
            int room = swr_get_out_samples(resampler, frame->nb_samples);
            if (room > 0) {
                size_t at = samples.size();
                samples.resize(at + room);
                uint8_t* out[1] = {reinterpret_cast<uint8_t*>(samples.data() + at)};
                int made = swr_convert(resampler, out, room, const_cast<const uint8_t**>(frame->extended_data),
                                       frame->nb_samples);
                samples.resize(at + std::max(made, 0));
            }
        }
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
}

// Seeks the file back to the key frame before the pts and decodes forward until the frame at it is
// queued (or the file ends). False when no frame decoded at all.
bool Decoder::decodeUntilFrame(int64_t wanted, uint64_t generation) {
    ++seeks;
    if (av_seek_frame(file->format(), file->videoStream(), wanted, AVSEEK_FLAG_BACKWARD) < 0)
        avformat_seek_file(file->format(), -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
    avcodec_flush_buffers(codec);
    discardBefore = wanted;
    while (true) {
        {
            std::lock_guard lock(mutex);
            if (stopping || generation != requested || !frames.empty() || ended) return !frames.empty();
        }
        readOne(generation);
    }
}

// One packet read and decoded; at the end of the file the codec gives out what it holds. False at the end.
bool Decoder::readOne(uint64_t generation) {
    if (av_read_frame(file->format(), packet) < 0) {
        avcodec_send_packet(codec, nullptr);
        take(discardBefore, generation);
        std::lock_guard lock(mutex);
        if (generation == requested) ended = true;
        wake.notify_all();
        return false;
    }
    if (packet->stream_index == file->videoStream() && avcodec_send_packet(codec, packet) >= 0)
        take(discardBefore, generation);
    av_packet_unref(packet);
    return true;
}

// Queues the frames the codec has ready, dropping those before the one wanted, and all of them once a
// newer seek was asked for.
void Decoder::take(int64_t before, uint64_t generation) {
    while (avcodec_receive_frame(codec, picture) == 0) {
        int64_t pts = picture->best_effort_timestamp != AV_NOPTS_VALUE ? picture->best_effort_timestamp : picture->pts;
        ++decoded;
        if (pts == AV_NOPTS_VALUE) pts = before;
        if (pts >= before) {
            CGImageRef image = convert(*picture);
            std::lock_guard lock(mutex);
            if (image && generation == requested) frames.push_back({pts, std::move(image)});
        }
        av_frame_unref(picture);
    }
    wake.notify_all();
}

CGImageRef Decoder::convert(const AVFrame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return nullptr;
    int width = frame.width, height = frame.height;
    {
        std::lock_guard lock(mutex);
        if (preferredWidth > 0 && preferredHeight > 0) {
            double fit = std::min(static_cast<double>(preferredWidth) / width, static_cast<double>(preferredHeight) / height);
            width = std::max(1, static_cast<int>(std::lround(width * fit)));
            height = std::max(1, static_cast<int>(std::lround(height * fit)));
        }
    }
    scaler = sws_getCachedContext(scaler, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), width,
                                  height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    uint8_t* planes[4] = {cairo_image_surface_get_data(surface), nullptr, nullptr, nullptr};
    int strides[4] = {cairo_image_surface_get_stride(surface), 0, 0, 0};
    int rows = sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
    cairo_surface_mark_dirty(surface);
    CGImageRef image = rows == height ? CGImage::makeWithSurface(surface, CGImage::Storage::RGB) : nullptr;
    cairo_surface_destroy(surface);
    return image;
}

void Decoder::decodeLoop() {
    uint64_t generation = 0;
    while (true) {
        int64_t wanted = INT64_MIN;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || seekTo != INT64_MIN || (!ended && frames.size() < kFramesAhead); });
            if (stopping) return;
            if (seekTo != INT64_MIN) {
                std::swap(wanted, seekTo);
                generation = serving = requested;
                frames.clear();
                ended = false;
            }
        }
        if (wanted != INT64_MIN)
            decodeUntilFrame(wanted, generation);
        else
            readOne(generation);
    }
}

bool Decoder::frameAt(int64_t wanted, DecodedFrame* out) {
    std::unique_lock lock(mutex);
    if (shown && shown->pts == wanted) {
        *out = *shown;
        return true;
    }
    // Behind what the thread has passed, or beyond the next key frame: a jump is quicker than decoding on.
    if (current()) {
        int64_t decodedUpTo = !frames.empty() ? frames.back().pts : shown ? shown->pts : INT64_MIN;
        int64_t oldest = !frames.empty() ? frames.front().pts : decodedUpTo;
        auto key = std::upper_bound(keyPts.begin(), keyPts.end(), decodedUpTo);
        bool behind = decodedUpTo == INT64_MIN || wanted < oldest;
        bool far = key != keyPts.end() && *key <= wanted && wanted > decodedUpTo;
        if (behind || far) {
            request(wanted);
            wake.notify_all();
        }
    } else if (seekTo == INT64_MIN || seekTo != wanted) {
        request(wanted);
        wake.notify_all();
    }
    auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    while (true) {
        if (current()) {
            while (!frames.empty() && frames.front().pts <= wanted) {
                shown = std::move(frames.front());
                frames.pop_front();
                wake.notify_all();
            }
            bool past = !frames.empty() && frames.front().pts > wanted;
            if ((shown && shown->pts == wanted) || past || ended) break;
        }
        if (wake.wait_until(lock, deadline) == std::cv_status::timeout) break;
    }
    if (!shown && !frames.empty()) shown = frames.front();
    if (!shown) return false;
    *out = *shown;
    return true;
}

}  // namespace AVPlayerItemInternal

using AVPlayerItemInternal::Decoder;

AVPlayerItem::Ptr AVPlayerItem::playerItemWithURL(const std::shared_ptr<NSURL>& url) {
    auto item = NSAlloc<AVPlayerItem>();
    item->initWithURL(url);
    return item;
}

AVPlayerItem::Ptr AVPlayerItem::playerItemWithAsset(const AVAsset::Ptr& asset) {
    auto item = NSAlloc<AVPlayerItem>();
    item->initWithAsset(asset);
    return item;
}

void AVPlayerItem::initWithURL(const std::shared_ptr<NSURL>& url) { initWithAsset(AVURLAsset::URLAssetWithURL(url)); }

void AVPlayerItem::initWithAsset(const AVAsset::Ptr& asset) { _asset = asset; }

AVPlayerItem::~AVPlayerItem() = default;

CMTime AVPlayerItem::duration() const {
    return _status == AVPlayerItemStatusReadyToPlay ? _duration : kAVPlayerItemIndefiniteTime;
}

CMTime AVPlayerItem::currentTime() const {
    auto holder = player();
    return holder ? holder->currentTime() : CMTimeMakeWithSeconds(_leftAt, 600);
}

uint64_t AVPlayerItem::addObserverForKeyPath(const std::string& keyPath, StatusObserver observer) {
    if (keyPath != "status" || !observer) return 0;
    std::lock_guard lock(_observerMutex);
    uint64_t token = _nextToken++;
    _observers.emplace(token, std::move(observer));
    return token;
}

void AVPlayerItem::removeObserver(uint64_t token) {
    std::lock_guard lock(_observerMutex);
    _observers.erase(token);
}

size_t AVPlayerItem::observerCount() const {
    std::lock_guard lock(_observerMutex);
    return _observers.size();
}

void AVPlayerItem::attach(const std::shared_ptr<AVPlayer>& holder) {
    _player = holder;
    if (_decoder || _status != AVPlayerItemStatusUnknown) return;
    const std::string& path = _asset ? _asset->path() : std::string();
    _decoder = std::make_shared<Decoder>(path);
    // Announced, so a test's wait for background work covers the opening and its answer waits on the main queue.
    NSDispatchBeginOutsideWork();
    _decoder->begin([weak = NSWeak<AVPlayerItem>(this)](Decoder::Opening opening) {
        NSRunLoop::mainRunLoop()->performBlock([weak, opening = std::move(opening)]() mutable {
            auto item = weak.lock();
            if (!item) return;
            if (opening.ok) {
                item->_duration = CMTimeMakeWithSeconds(opening.duration, 600);
                item->_presentationSize = CGSizeMake(opening.width, opening.height);
                item->_hasAudio = opening.sound;
                item->_frameTimes = std::move(opening.frameTimes);
                item->_keyFrameTimes = std::move(opening.keyFrameTimes);
            }
            item->opened(opening.ok, std::move(opening.error));
        });
        NSDispatchEndOutsideWork();
    });
}

void AVPlayerItem::detach(const AVPlayer* holder) {
    auto current = _player.lock();
    if (current.get() != holder) return;
    _leftAt = CMTimeGetSeconds(holder->currentTime());
    _player.reset();
}

void AVPlayerItem::opened(bool ok, NSError error) {
    if (!ok) {
        _error = std::move(error);
        _decoder.reset();  // nothing more to read
        setStatus(AVPlayerItemStatusFailed);
        return;
    }
    // The player moves on before the observers hear it, so they find it ready as well.
    _status = AVPlayerItemStatusReadyToPlay;
    if (auto holder = player()) holder->itemBecameReady(this);
    setStatus(AVPlayerItemStatusReadyToPlay, true);
}

void AVPlayerItem::setStatus(AVPlayerItemStatus status, bool force) {
    if (_status == status && !force) return;
    _status = status;
    std::vector<StatusObserver> observers;
    {
        std::lock_guard lock(_observerMutex);
        for (auto& [token, observer] : _observers) observers.push_back(observer);
    }
    auto keep = self<AVPlayerItem>();  // an observer may drop the last owner of the item
    for (auto& observer : observers) observer(status);
}

CGImageRef AVPlayerItem::copyFrameAtTime(CMTime time, CMTime* frameTime) {
    if (frameTime) *frameTime = kCMTimeInvalid;
    if (_status != AVPlayerItemStatusReadyToPlay || !_decoder) return nullptr;
    double seconds = std::clamp(CMTimeGetSeconds(time), 0.0, CMTimeGetSeconds(_duration));
    AVPlayerItemInternal::DecodedFrame frame;
    if (!_decoder->frameAt(_decoder->frameFor(seconds), &frame)) return nullptr;
    if (frameTime) *frameTime = CMTimeMakeWithSeconds(_decoder->secondsOf(frame.pts), 600);
    return frame.image;
}

void AVPlayerItem::setPreferredFrameSize(CGSize pixels) {
    if (!_decoder) return;
    std::lock_guard lock(_decoder->mutex);
    _decoder->preferredWidth = std::max(0, static_cast<int>(std::lround(pixels.width)));
    _decoder->preferredHeight = std::max(0, static_cast<int>(std::lround(pixels.height)));
}

uint64_t AVPlayerItem::decodedFrameCount() const { return _decoder ? _decoder->decoded.load() : 0; }

uint64_t AVPlayerItem::decoderSeekCount() const { return _decoder ? _decoder->seeks.load() : 0; }

void AVPlayerItem::seekDecoder(double seconds) {
    if (_status == AVPlayerItemStatusReadyToPlay && _decoder) {
        int64_t wanted = _decoder->frameFor(seconds);
        {
            std::lock_guard lock(_decoder->mutex);
            if (_decoder->shown && _decoder->shown->pts == wanted) return;
            if (_decoder->current())
                for (auto& frame : _decoder->frames)
                    if (frame.pts == wanted) return;
        }
        _decoder->seek(wanted);
    }
}

void AVPlayerItem::playSound(double from, double to, float volume, const std::string& source) {
    if (!_hasAudio || !_decoder || to <= from) return;
    const auto& samples = _decoder->samples;
    size_t first = static_cast<size_t>(std::max(0.0, std::floor(from * AVAudioStreamOutput::kSampleRate)));
    size_t last = std::min(samples.size(), static_cast<size_t>(std::floor(to * AVAudioStreamOutput::kSampleRate)));
    if (last <= first) return;
    std::vector<int16_t> scaled(samples.begin() + first, samples.begin() + last);
    float gain = std::clamp(volume, 0.0f, 1.0f);
    for (auto& sample : scaled) sample = static_cast<int16_t>(std::lround(sample * gain));
    AVAudioStreamOutput::play(source, scaled.data(), scaled.size());
}
