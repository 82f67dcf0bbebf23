/*
 * Turns decoded frames into PNG files on one background thread. submit() queues a job under the
 * mutex and wakes run(), which takes the oldest job and calls write() for the conversion, the
 * encoding and the rename. A job owns its frame until run() frees it, whether or not the writing
 * succeeded. The destructor lets the queue run dry before it joins the thread.
 */
#include "QZSSnapshotWriter.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>

#include "Foundation/NSDispatch.h"
#include "QZSFrameScaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

QZSSnapshotWriter::~QZSSnapshotWriter() {
    {
        std::lock_guard lock(_mutex);
        _ending = true;
    }
    _ready.notify_one();
    // Not joinable when nothing was ever submitted, since the thread starts with the first job.
    if (_thread.joinable()) _thread.join();
}

void QZSSnapshotWriter::submit(AVFrame* frame, std::string path, Failure failed) {
    // Background work as the dispatch pool's is: a test's wait for it covers the snapshot.
    NSDispatchBeginOutsideWork();
    std::lock_guard lock(_mutex);
    _jobs.push_back({frame, std::move(path), std::move(failed)});
    // Checked under the mutex, so two first submits at the same moment cannot start two threads.
    if (!_thread.joinable()) _thread = std::thread([this] { run(); });
    _ready.notify_one();
}

void QZSSnapshotWriter::run() {
    pthread_setname_np(pthread_self(), "qzs.snapshot");
    std::unique_lock lock(_mutex);
    while (true) {
        _ready.wait(lock, [this] { return _ending || !_jobs.empty(); });
        // Past the wait, an empty queue means _ending is set. With jobs left the loop goes on, so
        // an ending writer still finishes them.
        if (_jobs.empty()) return;
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        // Unlocked for the slow part, so submit() does not wait for a conversion and an encode.
        lock.unlock();
        std::string why;
        const bool written = write(*job.frame, job.path, &why);
        av_frame_free(&job.frame);
        if (!written && job.failed) job.failed(why);
        // Lets go of what the handler captured before the work counts as over; a wait for that
        // work would otherwise end with those objects still held here.
        job.failed = nullptr;
        NSDispatchEndOutsideWork();
        lock.lock();
    }
}

bool QZSSnapshotWriter::write(const AVFrame& frame, const std::string& path, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const int width = frame.width, height = frame.height;
    if (width <= 0 || height <= 0) return fail("the picture is empty");
    // No larger picture than a window draws.
    if (width > QZSFrameScaler::kLargestSide || height > QZSFrameScaler::kLargestSide) return fail("the picture is too large");
    SwsContext* context = sws_getContext(width, height, AVPixelFormat(frame.format), width, height, AV_PIX_FMT_RGB24,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context) return fail("the picture's format cannot be converted");
    // The encoder's rows, aligned as libswscale's vector code wants them; libpng takes any stride.
    const size_t stride = (size_t(width) * 3 + 63) & ~size_t(63);
    // A row is width * 3 bytes rounded up to a multiple of 64: 100 pixels need 300 bytes and get
    // 320.
    auto* rows = static_cast<uint8_t*>(av_malloc(stride * size_t(height)));
    uint8_t* planes[4] = {rows, nullptr, nullptr, nullptr};
    int strides[4] = {int(stride), 0, 0, 0};
    // sws_scale() returns the number of rows it wrote, so a failed or short conversion differs
    // from height. A failed allocation never reaches it.
    const bool converted = rows && sws_scale(context, frame.data, frame.linesize, 0, height, planes, strides) == height;
    sws_freeContext(context);
    if (!converted) {
        av_free(rows);
        return fail("the picture could not be converted");
    }

    // In the path's own folder, so that rename() stays within one file system and can replace the
    // target in one step.
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        av_free(rows);
        return fail(std::string("cannot make the file: ") + std::strerror(errno));
    }
    FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        av_free(rows);
        return fail("cannot write the file");
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // Straight from the rows into the file: no picture of the whole PNG in memory. Not forced to the
    // disk: that guards only against a power cut, and cost more than the whole encode.
    const bool encoded = png_image_write_to_stdio(&image, file, 0, rows, png_int_32(stride), nullptr) != 0;
    const std::string encoderError = encoded ? std::string() : std::string(image.message);
    png_image_free(&image);
    av_free(rows);
    // Closing flushes what stdio still buffers, so a write error may show only here. It must come
    // before the rename, or a cut-off file could take the final name.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // Kept before unlink(), which may overwrite errno.
        const int cause = errno;
        ::unlink(temporary.c_str());
        if (!encoded) return fail("the picture could not be encoded: " + encoderError);
        return fail(std::string("cannot write the file: ") + std::strerror(cause));
    }
    return true;
}
