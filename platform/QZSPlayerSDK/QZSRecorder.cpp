#include "QZSRecorder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "Foundation/NSPathUtilities.h"

namespace {

std::atomic<size_t> writeLimit{0};  // 0: none

// The parameter sets (SPS 7, PPS 8) of an Annex B unit, with their start codes, for the stream's header.
std::vector<uint8_t> parameterSets(const std::vector<uint8_t>& unit) {
    std::vector<uint8_t> sets;
    const size_t size = unit.size();
    size_t i = 0;
    auto nextStart = [&](size_t from, size_t* codeLength) -> size_t {
        for (size_t j = from; j + 3 <= size; ++j) {
            if (unit[j] == 0 && unit[j + 1] == 0 && unit[j + 2] == 1) {
                *codeLength = 3;
                return j;
            }
            if (j + 4 <= size && unit[j] == 0 && unit[j + 1] == 0 && unit[j + 2] == 0 && unit[j + 3] == 1) {
                *codeLength = 4;
                return j;
            }
        }
        *codeLength = 0;
        return size;
    };
    size_t codeLength = 0;
    i = nextStart(0, &codeLength);
    while (i < size) {
        const size_t body = i + codeLength;
        // The sets come before the pictures' slices: the rest of a large keyframe need not be read.
        if (body < size && (unit[body] & 0x1f) >= 1 && (unit[body] & 0x1f) <= 5) break;
        size_t nextLength = 0;
        const size_t end = nextStart(body, &nextLength);
        if (body < end) {
            const int type = unit[body] & 0x1f;
            if (type == 7 || type == 8) {
                static const uint8_t code[] = {0, 0, 0, 1};
                sets.insert(sets.end(), code, code + 4);
                sets.insert(sets.end(), unit.begin() + long(body), unit.begin() + long(end));
            }
        }
        i = end;
        codeLength = nextLength;
    }
    return sets;
}

}  // namespace

struct QZSRecorder::Muxer {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;  // reused by every write
    int file = -1;
    int64_t written = 0;  // the highest offset reached, for the test's limit
    bool noSpace = false;  // a write failed for want of room

    ~Muxer() {
        av_packet_free(&packet);
        if (format) avformat_free_context(format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    static int writePacket(void* opaque, uint8_t* data, int size) {
        auto* self = static_cast<Muxer*>(opaque);
        // Only a test's limit needs the offset: a seek per write is a system call the muxer does not need.
        if (const size_t limit = writeLimit.load()) {
            const off_t at = ::lseek(self->file, 0, SEEK_CUR);
            if (at >= 0 && size_t(at) + size_t(size) > limit) {
                self->noSpace = true;
                return AVERROR(ENOSPC);
            }
        }
        size_t done = 0;
        while (done < size_t(size)) {
            const ssize_t count = ::write(self->file, data + done, size_t(size) - done);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                self->noSpace = errno == ENOSPC || errno == EDQUOT;
                return AVERROR(errno ? errno : EIO);
            }
            done += size_t(count);
        }
        return size;
    }
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<Muxer*>(opaque);
        if (whence & AVSEEK_SIZE) {
            const off_t here = ::lseek(self->file, 0, SEEK_CUR);
            const off_t end = ::lseek(self->file, 0, SEEK_END);
            ::lseek(self->file, here, SEEK_SET);
            return end;
        }
        const off_t at = ::lseek(self->file, off_t(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : at;
    }
};

// The sound track's encoder: the device's PCM gathered into AAC frames.
struct QZSRecorder::Sound {
    static constexpr int kRate = 8000;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<float> waiting;  // samples not yet in a frame
    int64_t nextPts = -1;        // in samples, of the first waiting one

    ~Sound() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&encoder);
    }
};

void QZSRecorder::setWriteLimitForTesting(size_t bytes) { writeLimit = bytes; }

bool QZSRecorder::isPlainFileName(const std::string& name) { return NimbravaIsSafePathComponent(name); }

bool QZSRecorder::ranOutOfSpace() const { return _muxer && _muxer->noSpace; }

std::unique_ptr<QZSRecorder> QZSRecorder::open(const std::string& path, std::string* error) {
    return open(path, error, Options());
}

std::unique_ptr<QZSRecorder> QZSRecorder::open(const std::string& path, std::string* error, Options options) {
    struct stat existing {};
    const int found = ::lstat(path.c_str(), &existing) == 0 ? EEXIST : errno;
    if (found != ENOENT) {
        if (error) *error = std::strerror(found);
        return nullptr;
    }
    const std::string part = partPathOf(path);
    int file = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A file cut by the end of its process leaves its temporary file, which would refuse this name for good.
    if (file < 0 && errno == EEXIST && removeLeftover(part))
        file = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    // Held while the file is written, so another recorder sees it is not a leftover; the lock goes with the
    // process.
    ::flock(file, LOCK_EX | LOCK_NB);
    return std::unique_ptr<QZSRecorder>(new QZSRecorder(path, file, options));
}

bool QZSRecorder::removeLeftover(const std::string& part) {
    const int file = ::open(part.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        errno = EEXIST;
        return false;
    }
    struct stat found {};
    // Only a plain file nobody writes: one a recorder of this or another process still writes keeps its lock.
    const bool leftover = ::fstat(file, &found) == 0 && S_ISREG(found.st_mode) && ::flock(file, LOCK_EX | LOCK_NB) == 0;
    const bool removed = leftover && ::unlink(part.c_str()) == 0;
    ::close(file);
    errno = EEXIST;
    return removed;
}

QZSRecorder::QZSRecorder(std::string path, int file, Options options)
    : _options(options), _path(std::move(path)), _partPath(partPathOf(_path)), _file(file) {}

QZSRecorder::~QZSRecorder() {
    _muxer.reset();
    _sound.reset();
    if (_file >= 0) ::close(_file);
    if (!_finished) ::unlink(currentPath().c_str());
}

bool QZSRecorder::takeName() {
    if (_named) return true;
    // Never over a file that took the name since the recording began.
    if (::renameat2(AT_FDCWD, _partPath.c_str(), AT_FDCWD, _path.c_str(), RENAME_NOREPLACE) != 0) {
        // A file system without the flag: a hard link is refused over an existing name as well.
        if (errno != EINVAL && errno != ENOSYS) return false;
        if (::link(_partPath.c_str(), _path.c_str()) != 0) return false;
        ::unlink(_partPath.c_str());
    }
    _named = true;
    return true;
}

bool QZSRecorder::start(const std::vector<uint8_t>& keyframe, int width, int height) {
    const std::vector<uint8_t> sets = parameterSets(keyframe);
    if (sets.empty() || width <= 0 || height <= 0) return true;  // not yet: wait for one that has them
    auto muxer = std::make_unique<Muxer>();
    muxer->file = _file;
    if (avformat_alloc_output_context2(&muxer->format, nullptr, "mp4", nullptr) < 0 || !muxer->format) return false;
    constexpr int kBufferSize = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer) return false;
    muxer->io = avio_alloc_context(buffer, kBufferSize, 1, muxer.get(), nullptr, &Muxer::writePacket, &Muxer::seek);
    if (!muxer->io) {
        av_free(buffer);
        return false;
    }
    muxer->format->pb = muxer->io;
    muxer->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Written in whole buffers: the muxer would otherwise hand every picture to its own write.
    muxer->format->flush_packets = 0;
    muxer->stream = avformat_new_stream(muxer->format, nullptr);
    if (!muxer->stream) return false;
    AVCodecParameters* parameters = muxer->stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = AV_CODEC_ID_H264;
    parameters->width = width;
    parameters->height = height;
    parameters->extradata = static_cast<uint8_t*>(av_mallocz(sets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!parameters->extradata) return false;
    std::memcpy(parameters->extradata, sets.data(), sets.size());
    parameters->extradata_size = int(sets.size());
    muxer->stream->time_base = AVRational{1, 1'000'000};
    if (_options.sound) {
        // The AAC encoder tells its statistics at every close at the information level: not the SDK's log.
        static std::once_flag quiet;
        std::call_once(quiet, [] {
            if (av_log_get_level() > AV_LOG_WARNING) av_log_set_level(AV_LOG_WARNING);
        });
        auto sound = std::make_unique<Sound>();
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec || !(sound->encoder = avcodec_alloc_context3(codec))) return false;
        sound->encoder->sample_rate = Sound::kRate;
        sound->encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&sound->encoder->ch_layout, 1);
        sound->encoder->bit_rate = 24'000;
        sound->encoder->time_base = AVRational{1, Sound::kRate};
        if (muxer->format->oformat->flags & AVFMT_GLOBALHEADER) sound->encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(sound->encoder, codec, nullptr) < 0) return false;
        sound->stream = avformat_new_stream(muxer->format, nullptr);
        sound->frame = av_frame_alloc();
        sound->packet = av_packet_alloc();
        if (!sound->stream || !sound->frame || !sound->packet ||
            avcodec_parameters_from_context(sound->stream->codecpar, sound->encoder) < 0)
            return false;
        sound->stream->time_base = sound->encoder->time_base;
        _sound = std::move(sound);
    }
    AVDictionary* options = nullptr;
    // Fragments, each standing alone behind an empty header, so what is on the disk plays without an index
    // at the end; a download is one whole file, its index written at the end.
    if (_options.fragmented) av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    const int header = avformat_write_header(muxer->format, &options);
    av_dict_free(&options);
    if (header < 0) return false;
    _muxer = std::move(muxer);
    return true;
}

bool QZSRecorder::write(const std::vector<uint8_t>& unit, bool keyframe, uint64_t timestampMicroseconds, int width,
                        int height) {
    if (_failed || _finished) return false;
    if (!_muxer) {
        if (!keyframe) return true;
        if (!start(unit, width, height)) {
            _failed = true;
            return false;
        }
        if (!_muxer) return true;
        _firstTimestamp = timestampMicroseconds;
    }
    // Pictures keep their order: a clock that stands or goes back moves on by one frame time.
    int64_t pts = timestampMicroseconds >= _firstTimestamp ? int64_t(timestampMicroseconds - _firstTimestamp) : 0;
    if (pts <= _lastPts) pts = _lastPts + 40'000;
    if (!_muxer->packet) _muxer->packet = av_packet_alloc();
    AVPacket* packet = _muxer->packet;
    if (!packet || av_new_packet(packet, int(unit.size())) < 0) {
        _failed = true;
        return false;
    }
    std::memcpy(packet->data, unit.data(), unit.size());
    packet->stream_index = _muxer->stream->index;
    packet->pts = packet->dts = pts;
    packet->duration = 40'000;
    if (keyframe) packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(packet, AVRational{1, 1'000'000}, _muxer->stream->time_base);
    // The muxer takes the packet's data and leaves it blank for the next write.
    const int result = av_interleaved_write_frame(_muxer->format, packet);
    av_packet_unref(packet);
    // A keyframe after the first closed the fragment before it: on the disk, it plays.
    const bool fragmentDone = _options.fragmented && keyframe && _pictures > 0;
    if (fragmentDone && result >= 0) avio_flush(_muxer->io);
    if (result < 0 || _muxer->io->error < 0 || (fragmentDone && !takeName())) {
        _failed = true;
        return false;
    }
    _lastPts = pts;
    ++_pictures;
    return true;
}

bool QZSRecorder::drainSound() {
    Sound& sound = *_sound;
    while (avcodec_receive_packet(sound.encoder, sound.packet) >= 0) {
        sound.packet->stream_index = sound.stream->index;
        av_packet_rescale_ts(sound.packet, sound.encoder->time_base, sound.stream->time_base);
        const int result = av_interleaved_write_frame(_muxer->format, sound.packet);
        av_packet_unref(sound.packet);
        if (result < 0) return false;
    }
    return true;
}

bool QZSRecorder::writeSoundPackets(bool flush) {
    Sound& sound = *_sound;
    const int size = sound.encoder->frame_size > 0 ? sound.encoder->frame_size : 1024;
    while (int(sound.waiting.size()) >= size || (flush && !sound.waiting.empty())) {
        const int count = std::min<int>(size, int(sound.waiting.size()));
        AVFrame* frame = sound.frame;
        av_frame_unref(frame);
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = Sound::kRate;
        frame->nb_samples = size;
        if (av_channel_layout_copy(&frame->ch_layout, &sound.encoder->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0)
            return false;
        auto* samples = reinterpret_cast<float*>(frame->data[0]);
        std::copy(sound.waiting.begin(), sound.waiting.begin() + count, samples);
        std::fill(samples + count, samples + size, 0.0f);
        sound.waiting.erase(sound.waiting.begin(), sound.waiting.begin() + count);
        frame->pts = sound.nextPts;
        sound.nextPts += size;
        if (avcodec_send_frame(sound.encoder, frame) < 0 || !drainSound()) return false;
    }
    // A null frame flushes what the encoder still holds.
    return !flush || (avcodec_send_frame(sound.encoder, nullptr) >= 0 && drainSound());
}

bool QZSRecorder::writeSound(const std::vector<uint8_t>& pcm, uint64_t timestampMicroseconds) {
    if (!_sound || _failed || _finished || !_muxer || _pictures == 0) return !_failed;
    if (_sound->nextPts < 0) {
        // The track begins where its first sound lies against the first picture.
        const uint64_t offset = timestampMicroseconds > _firstTimestamp ? timestampMicroseconds - _firstTimestamp : 0;
        _sound->nextPts = int64_t(offset * Sound::kRate / 1'000'000);
    }
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
        _sound->waiting.push_back(float(int16_t(uint16_t(pcm[i]) | uint16_t(pcm[i + 1]) << 8)) / 32768.0f);
    if (!writeSoundPackets(false)) {
        _failed = true;
        return false;
    }
    return true;
}

bool QZSRecorder::finish() {
    if (_finished) return true;
    if (_failed || !_muxer || _pictures == 0) return false;
    if (_sound && _sound->nextPts >= 0 && !writeSoundPackets(true)) {
        _failed = true;
        return false;
    }
    const bool written = av_write_trailer(_muxer->format) >= 0 && (avio_flush(_muxer->io), _muxer->io->error >= 0);
    if (!written) {
        _failed = true;
        return false;
    }
    _muxer.reset();
    // Closed, not forced to the disk: a sync guards only against a power cut and cost three times the remux.
    const bool closed = ::close(_file) == 0;
    _file = -1;
    if (!closed || !takeName()) return false;
    _finished = true;
    return true;
}
