/*
 * Keeps two separate process-wide states, each under its own mutex: the authorisation of each
 * media type and the path of the picture before the camera. A request for access either finds a
 * decided status, settles the prompt at once, or waits until the prompt is answered. Handlers are
 * taken out under the lock and dispatched after it is released. The QR code is decoded afresh from
 * the PNG file at each call.
 */
#include "AVFoundation/AVCaptureDevice.h"

#include <ZXing/ReadBarcode.h>
#include <ZXing/TextUtfEncoding.h>
#include <cairo.h>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Foundation/NSDispatch.h"

namespace {

using Handler = std::function<void(bool)>;

// The prompt state of one media type. While promptWaits is false a request is answered with
// promptAnswer in the same call; while it is true the handlers gather in waiting.
struct MediaAuthorization {
    AVAuthorizationStatus status = AVAuthorizationStatusNotDetermined;
    bool promptAnswer = true;
    bool promptWaits = false;
    int prompts = 0;
    std::vector<Handler> waiting;  // requests of the prompt showing now
};

std::mutex& authorizationMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold authorizationMutex for as long as they use the table or an entry in it. Queries use
// find, so asking about a type adds no entry; the setters create one with the defaults.
std::map<AVMediaType, MediaAuthorization>& authorizations() {
    static std::map<AVMediaType, MediaAuthorization> table;
    return table;
}

// Each handler gets its own block on a concurrent global queue, so the order in which they run is
// not fixed. An empty handler is skipped, though its request still counted.
void deliver(std::vector<Handler> handlers, bool granted) {
    for (auto& handler : handlers)
        if (handler)
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                           [handler = std::move(handler), granted] { handler(granted); });
}

// Under the lock: the answer becomes the status; the requests it answers.
std::vector<Handler> settle(MediaAuthorization& entry, bool granted) {
    entry.status = granted ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied;
    // Emptying the list in the same locked step means a handler is handed out once, even when two
    // answers race.
    return std::exchange(entry.waiting, {});
}

}  // namespace

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const AVMediaType& mediaType) {
    std::lock_guard lock(authorizationMutex());
    auto found = authorizations().find(mediaType);
    return found == authorizations().end() ? AVAuthorizationStatusNotDetermined : found->second.status;
}

void AVCaptureDevice::requestAccessForMediaType(const AVMediaType& mediaType, std::function<void(bool)> handler) {
    std::vector<Handler> answered;
    bool granted = false;
    {
        std::lock_guard lock(authorizationMutex());
        auto& entry = authorizations()[mediaType];
        if (entry.status != AVAuthorizationStatusNotDetermined) {
            answered.push_back(std::move(handler));
            granted = entry.status == AVAuthorizationStatusAuthorized;
        } else {
            // Only the first request of a waiting group shows a prompt: three requests made while
            // it waits give prompts 1 and three entries in waiting.
            if (entry.waiting.empty()) ++entry.prompts;
            entry.waiting.push_back(std::move(handler));
            if (!entry.promptWaits) {
                granted = entry.promptAnswer;
                // This also answers requests left from a time when the prompt was set to wait.
                answered = settle(entry, granted);
            }
        }
    }
    deliver(std::move(answered), granted);
}

void AVCaptureDevice::setAuthorizationStatusForTesting(const AVMediaType& mediaType, AVAuthorizationStatus status) {
    std::lock_guard lock(authorizationMutex());
    authorizations()[mediaType].status = status;
}

void AVCaptureDevice::setPromptAnswerForTesting(const AVMediaType& mediaType, bool granted) {
    std::lock_guard lock(authorizationMutex());
    authorizations()[mediaType].promptAnswer = granted;
}

int AVCaptureDevice::promptCountForTesting(const AVMediaType& mediaType) {
    std::lock_guard lock(authorizationMutex());
    auto found = authorizations().find(mediaType);
    return found == authorizations().end() ? 0 : found->second.prompts;
}

void AVCaptureDevice::resetAuthorizationForTesting() {
    std::lock_guard lock(authorizationMutex());
    // Requests still waiting are dropped with their entries; their handlers are not called.
    authorizations().clear();
}

void AVCaptureDevice::setPromptWaitsForTesting(const AVMediaType& mediaType, bool waits) {
    std::lock_guard lock(authorizationMutex());
    authorizations()[mediaType].promptWaits = waits;
}

void AVCaptureDevice::answerPromptForTesting(const AVMediaType& mediaType, bool granted) {
    std::vector<Handler> answered;
    {
        std::lock_guard lock(authorizationMutex());
        auto& entry = authorizations()[mediaType];
        // With nobody waiting the status must stay as it is, so a late or repeated answer changes
        // nothing.
        if (entry.waiting.empty()) return;
        answered = settle(entry, granted);
    }
    deliver(std::move(answered), granted);
}

int AVCaptureDevice::waitingRequestCountForTesting(const AVMediaType& mediaType) {
    std::lock_guard lock(authorizationMutex());
    auto found = authorizations().find(mediaType);
    return found == authorizations().end() ? 0 : int(found->second.waiting.size());
}

namespace {

std::mutex& sceneMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& scenePath() {
    static std::string path;
    return path;
}

}  // namespace

void AVCaptureDevice::setScenePicture(const std::string& path) {
    std::lock_guard lock(sceneMutex());
    scenePath() = path;
}

std::string AVCaptureDevice::qrCodeInView() {
    std::string path;
    {
        // Only the path is copied under the lock; loading and decoding the file would otherwise
        // hold up setScenePicture.
        std::lock_guard lock(sceneMutex());
        path = scenePath();
    }
    if (path.empty()) return {};
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    std::string text;
    // For a missing or broken file cairo returns a surface in an error state, not null, so the
    // status is what tells, and the surface can be destroyed below either way.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // cairo asks for a flush before its pixels are read directly.
        cairo_surface_flush(surface);
        const auto format = cairo_image_surface_get_format(surface);
        // Both formats keep 32 bits a pixel, with blue first in memory on a little-endian machine,
        // which is what BGRX describes. Other formats would be misread, so they give no text.
        if (format == CAIRO_FORMAT_RGB24 || format == CAIRO_FORMAT_ARGB32) {
            // The view borrows the surface's pixels, so the surface must live until ReadBarcode
            // returns. The stride is passed because cairo's rows may be longer than width times 4.
            const ZXing::ImageView view(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                                        cairo_image_surface_get_height(surface), ZXing::ImageFormat::BGRX,
                                        cairo_image_surface_get_stride(surface));
            const auto result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
            if (result.isValid()) text = ZXing::TextUtfEncoding::ToUtf8(result.text());
        }
    }
    cairo_surface_destroy(surface);
    return text;
}
