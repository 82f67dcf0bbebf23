#pragma once
// Capture sessions as the scanner uses them: the camera as input, a metadata output that reports the codes the
// camera sees, and a preview layer that shows its picture.
//
// The camera's picture is the one AVCaptureDevice::setCameraPicture gives. A running session reads it one
// frame at a time: the first frame 1/30 s (of the main run loop's clock) after startRunning unless a new picture
// was read meanwhile, and at once whenever the picture changes while it runs. A frame is read off the calling thread, on the session's own serial queue,
// with zxing-cpp (CoreImage's code reader) for the types the output asks for; when it holds codes, the output's
// delegate gets them on the output's queue, unless the session stopped (or started again) meanwhile. A picture
// without codes reports nothing, as the platform's output stays silent. Whether the whole picture or only the
// rect of interest is read: the whole picture (the scanner asks for it). Thread-safe.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AVFoundation/AVCaptureDevice.h"
#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSError.h"
#include "QuartzCore/CALayer.h"

using AVMetadataObjectType = std::string;
inline const AVMetadataObjectType AVMetadataObjectTypeQRCode = "org.iso.QRCode";
inline const AVMetadataObjectType AVMetadataObjectTypeEAN13Code = "org.gs1.EAN-13";
inline const AVMetadataObjectType AVMetadataObjectTypeEAN8Code = "org.gs1.EAN-8";
inline const AVMetadataObjectType AVMetadataObjectTypeCode128Code = "org.iso.Code128";

using AVCaptureSessionPreset = std::string;
inline const AVCaptureSessionPreset AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";
inline const AVCaptureSessionPreset AVCaptureSessionPresetPhoto = "AVCaptureSessionPresetPhoto";

using AVLayerVideoGravity = std::string;
inline const AVLayerVideoGravity AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline const AVLayerVideoGravity AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
inline const AVLayerVideoGravity AVLayerVideoGravityResize = "AVLayerVideoGravityResize";

class AVMetadataObject : public NSObject {
public:
    using Ptr = std::shared_ptr<AVMetadataObject>;
    const AVMetadataObjectType& type() const { return _type; }
    // In the picture's unit square (0 to 1 across and down).
    CGRect bounds() const { return _bounds; }

protected:
    friend class AVCaptureSession;
    AVMetadataObjectType _type;
    CGRect _bounds = CGRectZero;
};

class AVMetadataMachineReadableCodeObject : public AVMetadataObject {
public:
    using Ptr = std::shared_ptr<AVMetadataMachineReadableCodeObject>;
    const std::string& stringValue() const { return _stringValue; }

private:
    friend class AVCaptureSession;
    std::string _stringValue;
};

class AVCaptureInput : public NSObject {
public:
    using Ptr = std::shared_ptr<AVCaptureInput>;
};

class AVCaptureDeviceInput : public AVCaptureInput {
public:
    using Ptr = std::shared_ptr<AVCaptureDeviceInput>;
    // Nil with an error for a nil device, or while the camera is not authorised.
    static Ptr deviceInputWithDevice(const AVCaptureDevice::Ptr& device, NSError* error);
    const AVCaptureDevice::Ptr& device() const { return _device; }

private:
    AVCaptureDevice::Ptr _device;
};

class AVCaptureOutput : public NSObject {
public:
    using Ptr = std::shared_ptr<AVCaptureOutput>;
};

class AVCaptureMetadataOutput;

class AVCaptureMetadataOutputObjectsDelegate {
public:
    virtual ~AVCaptureMetadataOutputObjectsDelegate() = default;
    virtual void captureOutputDidOutputMetadataObjects(AVCaptureMetadataOutput& output,
                                                       const std::vector<AVMetadataObject::Ptr>& metadataObjects) = 0;
};

class AVCaptureMetadataOutput : public AVCaptureOutput {
public:
    using Ptr = std::shared_ptr<AVCaptureMetadataOutput>;

    // Held weakly; the delegate is called on the queue (nil: the main queue).
    void setMetadataObjectsDelegate(std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> delegate,
                                    dispatch_queue_t queue);
    // The four code types this camera reads once the output is in a session with the camera as input; none before.
    std::vector<AVMetadataObjectType> availableMetadataObjectTypes() const;
    // Types it does not know are dropped.
    void setMetadataObjectTypes(const std::vector<AVMetadataObjectType>& types);
    std::vector<AVMetadataObjectType> metadataObjectTypes() const;
    CGRect rectOfInterest() const;
    void setRectOfInterest(CGRect rect);

private:
    friend class AVCaptureSession;
    mutable std::mutex _mutex;
    std::weak_ptr<AVCaptureMetadataOutputObjectsDelegate> _delegate;
    dispatch_queue_t _queue;
    std::vector<AVMetadataObjectType> _types;
    CGRect _rectOfInterest = CGRectMake(0, 0, 1, 1);
    bool _inSessionWithCamera = false;
};

class AVCaptureVideoPreviewLayer;

class AVCaptureSession : public NSObject {
public:
    using Ptr = std::shared_ptr<AVCaptureSession>;

    ~AVCaptureSession() override;

    AVCaptureSessionPreset sessionPreset() const;
    void setSessionPreset(const AVCaptureSessionPreset& preset);
    // One input and any number of outputs; an input or output added twice is refused.
    bool canAddInput(const AVCaptureInput::Ptr& input) const;
    void addInput(const AVCaptureInput::Ptr& input);
    bool canAddOutput(const AVCaptureOutput::Ptr& output) const;
    void addOutput(const AVCaptureOutput::Ptr& output);

    void startRunning();
    void stopRunning();
    bool isRunning() const;
    // How many times it started (a start while running counts nothing) and frames read.
    int startCount() const;
    int framesRead() const;

private:
    friend class AVCaptureDevice;
    friend class AVCaptureVideoPreviewLayer;
    // Reads the camera's picture now, if the session runs with the camera as input.
    void readFrame();
    void showPicture();
    void addPreviewLayer(const std::shared_ptr<AVCaptureVideoPreviewLayer>& layer);

    mutable std::mutex _mutex;
    AVCaptureSessionPreset _preset = AVCaptureSessionPresetHigh;
    AVCaptureDeviceInput::Ptr _input;
    std::vector<AVCaptureOutput::Ptr> _outputs;
    std::vector<std::weak_ptr<AVCaptureVideoPreviewLayer>> _previews;
    dispatch_queue_t _frameQueue;
    bool _running = false;
    unsigned long _generation = 0;  // a start or stop makes frames still on their way stale
    int _starts = 0;
    int _frames = 0;
};

// Shows the camera's picture while its session runs (the layer's contents), filled by the video gravity.
class AVCaptureVideoPreviewLayer : public CALayer {
public:
    using Ptr = std::shared_ptr<AVCaptureVideoPreviewLayer>;

    static Ptr layerWithSession(const AVCaptureSession::Ptr& session);
    AVCaptureSession::Ptr session() const { return _session.lock(); }
    const AVLayerVideoGravity& videoGravity() const { return _gravity; }
    void setVideoGravity(const AVLayerVideoGravity& gravity);

private:
    std::weak_ptr<AVCaptureSession> _session;
    AVLayerVideoGravity _gravity = AVLayerVideoGravityResizeAspect;
};
