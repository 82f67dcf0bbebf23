/*
 * Turns H.264 access units back into pictures that tests can compare byte by byte with the drawn
 * ones. One object follows one stream: the codec context keeps the reference pictures, so units
 * must be given in stream order. Each call returns the pictures that became ready, while the
 * keyframe flags gather in a list across calls.
 */
#pragma once
// The simulated devices' tests decode what they stream with libavcodec's own H.264 decoder.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <bit>
#include <stdexcept>
#include <vector>

#include "TestPicture.h"

namespace LocalCloudTest {

using LocalCloud::TestPictureFrame;

// libavcodec's own H.264 decoder, giving each decoded picture back as native-order ARGB32 like the source.
class Decoder {
public:
    Decoder()
    {
        _context = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
        _frame = av_frame_alloc();
        _packet = av_packet_alloc();
        if (!_context || avcodec_open2(_context, nullptr, nullptr) < 0)
            throw std::runtime_error("no H.264 decoder");
    }
    ~Decoder()
    {
        // The scaler is still null if no picture was ever decoded, and sws_freeContext accepts
        // that.
        sws_freeContext(_scaler);
        av_packet_free(&_packet);
        av_frame_free(&_frame);
        avcodec_free_context(&_context);
    }

    std::vector<TestPictureFrame> decode(const std::vector<uint8_t>& accessUnit)
    {
        // The packet merely points at the caller's bytes and has no buffer of its own, so
        // av_packet_free leaves them alone.
        _packet->data = const_cast<uint8_t*>(accessUnit.data());
        _packet->size = static_cast<int>(accessUnit.size());
        EXPECT_GE(avcodec_send_packet(_context, _packet), 0);
        std::vector<TestPictureFrame> pictures;
        // One unit may give no picture or several; the loop ends when the decoder asks for more
        // input or reports an error.
        while (avcodec_receive_frame(_context, _frame) == 0) {
            TestPictureFrame picture;
            picture.width = _frame->width;
            picture.height = _frame->height;
            picture.stride = picture.width * 4;
            picture.pixels.resize(static_cast<size_t>(picture.stride) * picture.height);
            // ARGB32 is one 32-bit number per pixel, so its byte order in memory follows the
            // machine: B, G, R, A on little-endian and A, R, G, B on big-endian.
            auto format = std::endian::native == std::endian::little ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
            // Reuses the scaler while size and format stay the same and otherwise frees it and
            // makes another, so the returned pointer must replace the old one.
            _scaler = sws_getCachedContext(_scaler, _frame->width, _frame->height,
                                           static_cast<AVPixelFormat>(_frame->format), picture.width,
                                           picture.height, format, SWS_BILINEAR, nullptr, nullptr, nullptr);
            uint8_t* out[] = {picture.pixels.data()};
            int outStride[] = {picture.stride};
            sws_scale(_scaler, _frame->data, _frame->linesize, 0, _frame->height, out, outStride);
            keyframes.push_back(_frame->key_frame != 0);
            pictures.push_back(std::move(picture));
        }
        return pictures;
    }

    std::vector<bool> keyframes;

private:
    AVCodecContext* _context = nullptr;
    AVFrame* _frame = nullptr;
    AVPacket* _packet = nullptr;
    SwsContext* _scaler = nullptr;
};

}  // namespace LocalCloudTest
