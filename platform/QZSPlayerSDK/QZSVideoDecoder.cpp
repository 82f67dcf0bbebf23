/*
 * Decodes H.264 on one worker thread fed through a bounded queue. submit() filters and queues
 * units, run() takes them out one at a time, and decode() passes them through libavcodec and hands
 * the frames on. Once the constructor has started the worker, it alone touches the codec objects,
 * so they need no lock; the queue, the flags and the counters are shared and change under _mutex.
 * An overflow by a non-key unit, a flush or a decoding failure sets _awaitingKeyframe, and the
 * next submitted keyframe clears it.
 */
#include "QZSVideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <stdexcept>

struct QZSVideoDecoder::Codec {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // These free functions accept null pointers, so this also cleans up after a constructor that
    // threw halfway: the _codec member is destroyed then, though ~QZSVideoDecoder does not run.
    ~Codec() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
};

// A capacity of 0 is raised to 1, since with 0 every non-key unit would find the queue full.
QZSVideoDecoder::QZSVideoDecoder(FrameHandler handler, size_t queueCapacity)
    : _handler(std::move(handler)), _capacity(queueCapacity < 1 ? 1 : queueCapacity), _codec(new Codec) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) throw std::runtime_error("this libavcodec has no H.264 decoder");
    _codec->context = avcodec_alloc_context3(codec);
    _codec->packet = av_packet_alloc();
    _codec->frame = av_frame_alloc();
    if (!_codec->context || !_codec->packet || !_codec->frame) throw std::runtime_error("out of memory for a decoder");
    // Live view: each unit gives its picture at once, and a damaged unit is refused instead of drawn.
    _codec->context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    _codec->context->err_recognition = AV_EF_EXPLODE;
    // Frame threading would hold pictures back while further units fill the other threads.
    _codec->context->thread_count = 1;
    if (avcodec_open2(_codec->context, codec, nullptr) < 0) throw std::runtime_error("the H.264 decoder did not open");
    // Started last: run() needs the finished codec, and a throw after this point would destroy a
    // joinable std::thread, which ends the program.
    _thread = std::thread([this] { run(); });
}

QZSVideoDecoder::~QZSVideoDecoder() {
    {
        std::lock_guard lock(_mutex);
        // Set under the lock, so that the worker cannot test its wait condition, miss the change
        // and sleep through the notify.
        _stopping = true;
        _dropped += _queue.size();
        _queue.clear();
    }
    _wake.notify_all();
    // Waits for a unit already being decoded, handler calls included, before the members go away.
    if (_thread.joinable()) _thread.join();
}

// A unit the worker has already taken is not recalled, so its picture can still reach the handler
// after this returns.
void QZSVideoDecoder::flush() {
    std::lock_guard lock(_mutex);
    _dropped += _queue.size();
    _queue.clear();
    _awaitingKeyframe = true;
}

// With a capacity of 8 and 8 units waiting, a non-key unit is dropped and so are the non-key ones
// after it, even once there is room; a keyframe instead throws out the 8 and is queued alone.
bool QZSVideoDecoder::submit(std::vector<uint8_t> accessUnit, bool keyframe, int64_t timestamp) {
    {
        std::lock_guard lock(_mutex);
        if (_stopping) return false;
        // An empty packet would tell libavcodec the stream has ended.
        if (accessUnit.empty()) {
            ++_errors;
            return false;
        }
        if (keyframe) {
            // A keyframe starts afresh: what still waits is older than it and no longer worth decoding.
            if (_queue.size() >= _capacity) {
                _dropped += _queue.size();
                _queue.clear();
            }
            _awaitingKeyframe = false;
        } else if (_awaitingKeyframe || _queue.size() >= _capacity) {
            _awaitingKeyframe = true;
            ++_dropped;
            return false;
        }
        _queue.push_back({std::move(accessUnit), keyframe, timestamp});
        if (_queue.size() > _highest) _highest = _queue.size();
    }
    _wake.notify_one();
    return true;
}

void QZSVideoDecoder::run() {
    for (;;) {
        Unit unit;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_stopping) return;
            unit = std::move(_queue.front());
            _queue.pop_front();
            // Set in the same locked section as the pop, or idle() could see an empty queue while
            // this unit is still to be decoded.
            _busy = true;
        }
        decode(unit);
        bool drained;
        {
            std::lock_guard lock(_mutex);
            _busy = false;
            drained = _queue.empty();
        }
        // Called without the lock, because the handler may call idle(), which takes the same
        // non-recursive mutex.
        if (drained && _idleHandler) _idleHandler();
    }
}

void QZSVideoDecoder::decode(const Unit& unit) {
    AVPacket* packet = _codec->packet;
    // libavcodec may read past the end of its input, so the bytes are copied into a packet
    // allocated with padding.
    if (av_new_packet(packet, int(unit.bytes.size())) < 0) {
        std::lock_guard lock(_mutex);
        ++_errors;
        return;
    }
    std::copy(unit.bytes.begin(), unit.bytes.end(), packet->data);
    packet->pts = packet->dts = unit.timestamp;
    if (unit.keyframe) packet->flags |= AV_PKT_FLAG_KEY;
    int status = avcodec_send_packet(_codec->context, packet);
    av_packet_unref(packet);
    bool failed = status < 0 && status != AVERROR(EAGAIN);
    uint64_t pictures = 0;
    while (!failed) {
        status = avcodec_receive_frame(_codec->context, _codec->frame);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) break;
        if (status < 0) {
            failed = true;
            break;
        }
        ++pictures;
        // A picture with later units already waiting would be replaced before a screen could show it: only
        // the newest goes on to be scaled and drawn.
        bool superseded;
        {
            std::lock_guard lock(_mutex);
            superseded = !_queue.empty();
            // Superseded pictures count as decoded too: three units queued together, one picture
            // each, give 3 decoded and 2 superseded if nothing else arrives.
            if (superseded) ++_superseded;
        }
        if (_handler && !superseded) _handler(*_codec->frame);
        av_frame_unref(_codec->frame);
    }
    // The counts are written before run() clears _busy, so a caller that sees idle() true also
    // sees them complete.
    std::lock_guard lock(_mutex);
    _decoded += pictures;
    if (failed) {
        ++_errors;
        // Whatever follows leans on what was lost.
        _awaitingKeyframe = true;
    }
}

bool QZSVideoDecoder::idle() const {
    std::lock_guard lock(_mutex);
    return _queue.empty() && !_busy;
}

uint64_t QZSVideoDecoder::decodedCount() const {
    std::lock_guard lock(_mutex);
    return _decoded;
}

uint64_t QZSVideoDecoder::supersededCount() const {
    std::lock_guard lock(_mutex);
    return _superseded;
}

uint64_t QZSVideoDecoder::droppedCount() const {
    std::lock_guard lock(_mutex);
    return _dropped;
}

uint64_t QZSVideoDecoder::errorCount() const {
    std::lock_guard lock(_mutex);
    return _errors;
}

size_t QZSVideoDecoder::highestQueueLength() const {
    std::lock_guard lock(_mutex);
    return _highest;
}
