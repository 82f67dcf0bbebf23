/*
 * Runs a capture session over one process-wide still picture instead of a stream of frames. A
 * picture is read shortly after the session starts and again when a new one is set; the codes in
 * it are decoded on the session's serial queue and handed to each output's delegate on the
 * delegate's queue. A generation number, raised at each start and stop, lets work already queued
 * notice that its run has ended. The camera, the sessions and the outputs have a mutex each: a
 * session's may be held while an output's is taken, and the camera's is taken on its own.
 */
#include "AVFoundation/AVCaptureSession.h"

#include <algorithm>

#include "CoreImage/CICodeReader.h"

namespace {

constexpr int64_t kFrameInterval = NSEC_PER_SEC / 30;

// The one camera behind AVCaptureDevice objects, which hold none of this state themselves. The
// running sessions are kept weakly, so being listed here does not keep a session alive.
struct Camera {
    std::mutex mutex;
    CGImageRef picture;
    AVCaptureTorchMode torch = AVCaptureTorchModeOff;
    AVCaptureFocusMode focus = AVCaptureFocusModeLocked;
    bool hasTorch = true;
    int locks = 0;
    std::vector<std::weak_ptr<AVCaptureSession>> running;
};

Camera& camera() {
    static Camera shared;
    return shared;
}

// The single list of supported code types: what an output offers, what it accepts and how a
// decoded format is named all come from it, so a new type needs only a row here.
const std::pair<const AVMetadataObjectType*, unsigned> kTypes[] = {
    {&AVMetadataObjectTypeQRCode, CICodeReader::QRCode},
    {&AVMetadataObjectTypeEAN13Code, CICodeReader::EAN13},
    {&AVMetadataObjectTypeEAN8Code, CICodeReader::EAN8},
    {&AVMetadataObjectTypeCode128Code, CICodeReader::Code128},
};

// Types outside the table add no bit, so a list of unknown types gives 0; setMetadataObjectTypes
// uses that as its test for a supported type.
unsigned formatsOf(const std::vector<AVMetadataObjectType>& types) {
    unsigned formats = 0;
    for (const auto& [type, format] : kTypes)
        if (std::find(types.begin(), types.end(), *type) != types.end()) formats |= format;
    return formats;
}

const AVMetadataObjectType& typeOf(CICodeReader::Format format) {
    for (const auto& [type, known] : kTypes)
        if (known == format) return *type;
    return AVMetadataObjectTypeQRCode;
}

}  // namespace

// ---- the camera ----

AVCaptureDevice::Ptr AVCaptureDevice::defaultDeviceWithMediaType(const AVMediaType& mediaType) {
    // Only video has a device here. Later calls return the same object.
    if (mediaType != AVMediaTypeVideo) return nullptr;
    static const Ptr back = NSNew<AVCaptureDevice>();
    return back;
}

bool AVCaptureDevice::lockForConfiguration() {
    std::lock_guard lock(camera().mutex);
    // A count rather than a flag, so nested locks work: after two locks and one unlock the torch
    // can still be set. It belongs to the camera, not to the caller that locked it.
    ++camera().locks;
    return true;
}

void AVCaptureDevice::unlockForConfiguration() {
    std::lock_guard lock(camera().mutex);
    // An unlock without a lock is ignored; a negative count would swallow the next lock.
    if (camera().locks > 0) --camera().locks;
}

bool AVCaptureDevice::hasTorch() const {
    std::lock_guard lock(camera().mutex);
    return camera().hasTorch;
}

AVCaptureTorchMode AVCaptureDevice::torchMode() const {
    std::lock_guard lock(camera().mutex);
    return camera().torch;
}

void AVCaptureDevice::setTorchMode(AVCaptureTorchMode mode) {
    std::lock_guard lock(camera().mutex);
    // The mode is ignored without a word when the configuration is not locked, there is no torch
    // or the value is outside 0...2, so a caller learns the outcome from torchMode.
    if (camera().locks > 0 && camera().hasTorch && mode >= 0 && mode <= 2) camera().torch = mode;
}

AVCaptureFocusMode AVCaptureDevice::focusMode() const {
    std::lock_guard lock(camera().mutex);
    return camera().focus;
}

void AVCaptureDevice::setFocusMode(AVCaptureFocusMode mode) {
    std::lock_guard lock(camera().mutex);
    if (camera().locks > 0 && mode >= 0 && mode <= 2) camera().focus = mode;
}

void AVCaptureDevice::setCameraPicture(const CGImageRef& picture) {
    // The strong references keep the sessions alive through the loop below, which must run without
    // the camera's mutex: readFrame takes that mutex again through cameraPicture, and it is not
    // recursive.
    std::vector<AVCaptureSession::Ptr> sessions;
    {
        std::lock_guard lock(camera().mutex);
        camera().picture = picture;
        for (auto& weak : camera().running)
            if (auto session = weak.lock()) sessions.push_back(std::move(session));
    }
    for (auto& session : sessions) {
        session->showPicture();
        session->readFrame();
    }
}

CGImageRef AVCaptureDevice::cameraPicture() {
    std::lock_guard lock(camera().mutex);
    return camera().picture;
}

void AVCaptureDevice::setHasTorchForTesting(bool hasTorch) {
    std::lock_guard lock(camera().mutex);
    camera().hasTorch = hasTorch;
    // Keeps the rule that a camera without a torch never reports it as on.
    if (!hasTorch) camera().torch = AVCaptureTorchModeOff;
}

void AVCaptureDevice::resetCameraForTesting() {
    std::lock_guard lock(camera().mutex);
    // The list of running sessions is left alone, so a session still running hears of the next
    // picture.
    camera().picture = nullptr;
    camera().torch = AVCaptureTorchModeOff;
    camera().focus = AVCaptureFocusModeLocked;
    camera().hasTorch = true;
    camera().locks = 0;
}

// ---- inputs and outputs ----

AVCaptureDeviceInput::Ptr AVCaptureDeviceInput::deviceInputWithDevice(const AVCaptureDevice::Ptr& device, NSError* error) {
    // The permission is checked once, when the input is made. A missing device is reported as
    // -11814 even when access is also refused; -11852 means that the device is there but not
    // authorised.
    const bool allowed = AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo) == AVAuthorizationStatusAuthorized;
    if (!device || !allowed) {
        if (error) *error = NSError::errorWithDomain("AVFoundationErrorDomain", device ? -11852 : -11814);
        return nullptr;
    }
    auto input = NSNew<AVCaptureDeviceInput>();
    input->_device = device;
    return input;
}

void AVCaptureMetadataOutput::setMetadataObjectsDelegate(std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate,
                                                         dispatch_queue_t queue) {
    std::lock_guard lock(_mutex);
    _delegate = std::move(delegate);
    _queue = std::move(queue);
}

std::vector<AVMetadataObjectType> AVCaptureMetadataOutput::availableMetadataObjectTypes() const {
    std::lock_guard lock(_mutex);
    // The types are offered only once the output sits in a session that has a camera input, so a
    // caller that asks earlier gets an empty list. addInput and addOutput both set the flag, so
    // either order of adding works.
    if (!_inSessionWithCamera) return {};
    std::vector<AVMetadataObjectType> types;
    for (const auto& [type, format] : kTypes) types.push_back(*type);
    return types;
}

void AVCaptureMetadataOutput::setMetadataObjectTypes(const std::vector<AVMetadataObjectType>& types) {
    std::lock_guard lock(_mutex);
    _types.clear();
    // Unsupported types and repeats are dropped while the caller's order is kept: QR, an unknown
    // type, QR leaves just QR.
    for (const auto& type : types)
        if (formatsOf({type}) != 0 && std::find(_types.begin(), _types.end(), type) == _types.end()) _types.push_back(type);
}

std::vector<AVMetadataObjectType> AVCaptureMetadataOutput::metadataObjectTypes() const {
    std::lock_guard lock(_mutex);
    return _types;
}

CGRect AVCaptureMetadataOutput::rectOfInterest() const {
    std::lock_guard lock(_mutex);
    return _rectOfInterest;
}

void AVCaptureMetadataOutput::setRectOfInterest(CGRect rect) {
    std::lock_guard lock(_mutex);
    _rectOfInterest = rect;
}

// ---- the session ----

AVCaptureSession::~AVCaptureSession() = default;

AVCaptureSessionPreset AVCaptureSession::sessionPreset() const {
    std::lock_guard lock(_mutex);
    return _preset;
}

void AVCaptureSession::setSessionPreset(const AVCaptureSessionPreset& preset) {
    std::lock_guard lock(_mutex);
    _preset = preset;
}

bool AVCaptureSession::canAddInput(const AVCaptureInput::Ptr& input) const {
    std::lock_guard lock(_mutex);
    // A session takes one input, and it must be a device input; null fails the cast and is refused
    // too.
    return std::dynamic_pointer_cast<AVCaptureDeviceInput>(input) && !_input;
}

void AVCaptureSession::addInput(const AVCaptureInput::Ptr& input) {
    if (!canAddInput(input)) return;
    std::lock_guard lock(_mutex);
    _input = std::dynamic_pointer_cast<AVCaptureDeviceInput>(input);
    // Outputs added before the camera learn of it here; those added later learn of it in
    // addOutput. The output's mutex is taken inside the session's, and taking them the other way
    // round elsewhere could deadlock.
    for (auto& output : _outputs)
        if (auto metadata = std::dynamic_pointer_cast<AVCaptureMetadataOutput>(output)) {
            std::lock_guard outputLock(metadata->_mutex);
            metadata->_inSessionWithCamera = true;
        }
}

bool AVCaptureSession::canAddOutput(const AVCaptureOutput::Ptr& output) const {
    std::lock_guard lock(_mutex);
    return output && std::find(_outputs.begin(), _outputs.end(), output) == _outputs.end();
}

void AVCaptureSession::addOutput(const AVCaptureOutput::Ptr& output) {
    if (!canAddOutput(output)) return;
    std::lock_guard lock(_mutex);
    _outputs.push_back(output);
    if (auto metadata = std::dynamic_pointer_cast<AVCaptureMetadataOutput>(output)) {
        std::lock_guard outputLock(metadata->_mutex);
        metadata->_inSessionWithCamera = _input != nullptr;
    }
}

// Marks the session as running, lists it with the camera, shows the picture in the previews and
// sets up one delayed read of the first frame. Starting a running session does nothing, which also
// keeps it from being listed twice.
void AVCaptureSession::startRunning() {
    unsigned long generation = 0;
    int framesAtStart = 0;
    {
        std::lock_guard lock(_mutex);
        if (_running) return;
        _running = true;
        // The number taken here is what the delayed read compares with. After start, stop and
        // start it has gone 1, 2, 3, so the first start's read finds 3 instead of 1 and gives up.
        generation = ++_generation;
        framesAtStart = _frames;
        ++_starts;
        if (!_frameQueue) _frameQueue = dispatch_queue_create("AVCaptureSession.frames", DISPATCH_QUEUE_SERIAL);
    }
    {
        std::lock_guard lock(camera().mutex);
        auto& running = camera().running;
        // Sessions that went away without stopRunning leave expired entries, cleared here so the
        // list does not grow.
        running.erase(std::remove_if(running.begin(), running.end(), [](const auto& weak) { return weak.expired(); }),
                      running.end());
        running.push_back(NSWeak(this));
    }
    showPicture();
    auto weak = NSWeak(this);
    // The block holds the session weakly, so a pending first frame does not prolong its life.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, kFrameInterval), dispatch_get_main_queue(), [weak, generation, framesAtStart] {
        auto session = weak.lock();
        if (!session) return;
        {
            // A picture shown meanwhile was read already: that was the first frame.
            std::lock_guard lock(session->_mutex);
            // With 4 frames read at the start, a picture set before the delay ends makes it 5, and
            // reading again would report the same codes twice.
            if (!session->_running || session->_generation != generation || session->_frames != framesAtStart) return;
        }
        session->readFrame();
    });
}

void AVCaptureSession::stopRunning() {
    {
        std::lock_guard lock(_mutex);
        if (!_running) return;
        _running = false;
        // Makes results already decoded or waiting on a delegate's queue stale, so they are
        // dropped even if the session starts again before they arrive.
        ++_generation;
    }
    std::lock_guard lock(camera().mutex);
    auto& running = camera().running;
    running.erase(std::remove_if(running.begin(), running.end(),
                                 [this](const auto& weak) {
                                     auto session = weak.lock();
                                     // Expired entries go together with this session's own.
                                     return !session || session.get() == this;
                                 }),
                  running.end());
}

bool AVCaptureSession::isRunning() const {
    std::lock_guard lock(_mutex);
    return _running;
}

int AVCaptureSession::startCount() const {
    std::lock_guard lock(_mutex);
    return _starts;
}

int AVCaptureSession::framesRead() const {
    std::lock_guard lock(_mutex);
    return _frames;
}

// Reads the current picture once for the metadata outputs. The checks and the snapshot of outputs
// happen on the calling thread, the decoding on the frame queue, and the delegate is called on its
// own queue. Without an input or a picture, or when stopped, nothing is read or counted.
void AVCaptureSession::readFrame() {
    // Fetched before the session's mutex is taken, so that mutex and the camera's are not nested.
    // The block below keeps this picture even if another is set meanwhile.
    const CGImageRef picture = AVCaptureDevice::cameraPicture();
    std::vector<AVCaptureMetadataOutput::Ptr> outputs;
    unsigned long generation = 0;
    dispatch_queue_t frames;
    {
        std::lock_guard lock(_mutex);
        if (!_running || !_input || !picture) return;
        generation = _generation;
        frames = _frameQueue;
        ++_frames;
        for (auto& output : _outputs)
            if (auto metadata = std::dynamic_pointer_cast<AVCaptureMetadataOutput>(output)) outputs.push_back(metadata);
    }
    auto weak = NSWeak(this);
    // The queue is serial, so pictures set one after another are decoded in that order.
    dispatch_async(frames, [weak, picture, outputs, generation] {
        for (const auto& output : outputs) {
            std::vector<AVMetadataObjectType> types;
            dispatch_queue_t queue;
            {
                std::lock_guard lock(output->_mutex);
                types = output->_types;
                queue = output->_queue ? output->_queue : dispatch_get_main_queue();
                // Without a living delegate the costly decoding is skipped. The output's mutex is
                // released before decoding, so its setters do not wait for it.
                if (output->_delegate.expired()) continue;
            }
            const auto codes = CICodeReader::read(picture, formatsOf(types));
            // A picture without a wanted code makes no call to the delegate, not a call with an
            // empty list.
            if (codes.empty()) continue;
            std::vector<AVMetadataObject::Ptr> objects;
            const double width = double(picture->width()), height = double(picture->height());
            for (const auto& code : codes) {
                auto object = NSNew<AVMetadataMachineReadableCodeObject>();
                object->_type = typeOf(code.format);
                object->_stringValue = code.text;
                // Bounds are given as fractions of the picture: a code at x 100, 50 wide, in a
                // picture 400 wide gets x 0.25 and width 0.125.
                object->_bounds = CGRectMake(code.bounds.origin.x / width, code.bounds.origin.y / height,
                                             code.bounds.size.width / width, code.bounds.size.height / height);
                objects.push_back(std::move(object));
            }
            dispatch_async(queue, [weak, output, objects = std::move(objects), generation] {
                auto session = weak.lock();
                if (!session) return;
                {
                    std::lock_guard lock(session->_mutex);
                    // Checked again on the delegate's queue, since the session may have stopped
                    // while the block waited there. Both locks are released before the delegate is
                    // called, so it may call stopRunning or change the output.
                    if (!session->_running || session->_generation != generation) return;
                }
                std::shared_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate;
                {
                    std::lock_guard lock(output->_mutex);
                    // Looked up only now, so a delegate replaced after decoding began does not get
                    // the result; the new one does.
                    delegate = output->_delegate.lock();
                }
                if (delegate) delegate->captureOutputDidOutputMetadataObjects(*output, objects);
            });
        }
    });
}

void AVCaptureSession::addPreviewLayer(const std::shared_ptr<AVCaptureVideoPreviewLayer>& layer) {
    std::lock_guard lock(_mutex);
    _previews.push_back(layer);
}

void AVCaptureSession::showPicture() {
    std::vector<AVCaptureVideoPreviewLayer::Ptr> layers;
    {
        std::lock_guard lock(_mutex);
        for (auto& weak : _previews)
            if (auto layer = weak.lock()) layers.push_back(std::move(layer));
    }
    if (layers.empty()) return;
    // Layers change on the main thread only.
    dispatch_async(dispatch_get_main_queue(), [layers, weak = NSWeak(this)] {
        // The picture is chosen when the block runs, not when it was queued, so a session stopped
        // in between clears its layers instead of showing the picture.
        auto session = weak.lock();
        const CGImageRef picture = session && session->isRunning() ? AVCaptureDevice::cameraPicture() : nullptr;
        for (auto& layer : layers) layer->setContents(picture);
    });
}

// ---- the preview ----

AVCaptureVideoPreviewLayer::Ptr AVCaptureVideoPreviewLayer::layerWithSession(const AVCaptureSession::Ptr& session) {
    auto layer = NSNew<AVCaptureVideoPreviewLayer>();
    layer->_session = session;
    layer->setVideoGravity(AVLayerVideoGravityResizeAspect);
    layer->setMasksToBounds(true);
    if (session) {
        session->addPreviewLayer(layer);
        // A layer made for a session already running gets the picture at once, without waiting for
        // the next change.
        session->showPicture();
    }
    return layer;
}

void AVCaptureVideoPreviewLayer::setVideoGravity(const AVLayerVideoGravity& gravity) {
    _gravity = gravity;
    // A gravity that is neither fill nor plain resize falls back to aspect fit, while _gravity
    // keeps the name that was given.
    setContentsGravity(gravity == AVLayerVideoGravityResizeAspectFill ? kCAGravityResizeAspectFill
                       : gravity == AVLayerVideoGravityResize       ? kCAGravityResize
                                                                    : kCAGravityResizeAspect);
}
