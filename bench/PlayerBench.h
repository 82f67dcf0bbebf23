#pragma once
// What the player benchmarks share: H.264 units encoded in-process with the devices' own encoder, a window's
// pipeline as the player SDK wires it (decoder thread, scaler, render target) and the bare libavcodec,
// libswscale and Cairo decode beside it, and the process's CPU time and resident memory.

#include <ctime>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}
#include <cairo.h>

#include "BenchGoal.h"

#include "Foundation/NSDispatch.h"
#include "H264Encoder.h"
#include "QZSPlayerSDK/QZSFrameScaler.h"
#include "QZSPlayerSDK/QZSRenderTarget.h"
#include "QZSPlayerSDK/QZSVideoDecoder.h"
#include "TestPicture.h"
#include "UIKit/UIView.h"

namespace PlayerBench {

constexpr int kSourceWidth = 640, kSourceHeight = 360;

struct Unit {
    std::vector<uint8_t> bytes;
    bool keyframe;
};

// Two seconds of sub-stream video at 25 frames a second, a keyframe every keyframeInterval frames.
inline const std::vector<Unit>& units(int keyframeInterval = 50) {
    static std::map<int, std::vector<Unit>> made;
    auto& all = made[keyframeInterval];
    if (!all.empty()) return all;
    av_log_set_level(AV_LOG_ERROR);
    LocalCloud::H264Encoder encoder({kSourceWidth, kSourceHeight, 25, keyframeInterval, 0});
    for (int i = 0; i < 50; ++i) {
        const auto picture = LocalCloud::drawTestPicture({"Channel 1", "BENCH0001", 12 * 3600, uint64_t(i)},
                                                         kSourceWidth, kSourceHeight);
        for (auto& unit : encoder.encode(picture)) all.push_back({std::move(unit.bytes), unit.keyframe});
    }
    return all;
}

// Ours: the window's pipeline as the SDK wires it, drawing into the view's layer on the main queue.
struct Window {
    explicit Window(const UIView::Ptr& v) : view(v), target(QZSRenderTarget::make(v)) {
        decoder = std::make_unique<QZSVideoDecoder>([this](const AVFrame& frame) {
            target->present(scaler.scale(frame, target->targetWidth(), target->targetHeight()));
        });
        decoder->setIdleHandler([] { dispatch_async(dispatch_get_main_queue(), [] {}); });
    }
    UIView::Ptr view;
    std::shared_ptr<QZSRenderTarget> target;
    QZSFrameScaler scaler;
    std::unique_ptr<QZSVideoDecoder> decoder;
};

// Bare: libavcodec, libswscale to BGRA in a surface of the window's size and, unless told not to, a Cairo
// paint of it into a target of the same size; on the calling thread.
struct BareWindow {
    explicit BareWindow(int width, int height, bool paintOwn = true)
        : width(width), height(height), paintOwn(paintOwn) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        context = avcodec_alloc_context3(codec);
        context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        context->thread_count = 1;
        avcodec_open2(context, codec, nullptr);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    }
    ~BareWindow() {
        sws_freeContext(scaler);
        cairo_surface_destroy(picture);
        cairo_surface_destroy(target);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;
    void decode(const Unit& unit) {
        av_new_packet(packet, int(unit.bytes.size()));
        std::memcpy(packet->data, unit.bytes.data(), unit.bytes.size());
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        while (avcodec_receive_frame(context, frame) == 0) {
            scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), width,
                                          height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            cairo_surface_flush(picture);
            uint8_t* planes[1] = {cairo_image_surface_get_data(picture)};
            int strides[1] = {cairo_image_surface_get_stride(picture)};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            cairo_surface_mark_dirty(picture);
            if (paintOwn) {
                cairo_t* cr = cairo_create(target);
                cairo_set_source_surface(cr, picture, 0, 0);
                cairo_paint(cr);
                cairo_destroy(cr);
            }
            av_frame_unref(frame);
        }
    }
    int width, height;
    bool paintOwn;
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    cairo_surface_t* picture = nullptr;
    cairo_surface_t* target = nullptr;
};

// CPU seconds of every thread of the process: the work done, whichever threads did it.
using NimbravaBench::processCPUSeconds;

inline double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

}  // namespace PlayerBench
