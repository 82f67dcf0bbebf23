// A feedback with three 1920 x 1080 pictures submitted, from the form's tap to the view model's block.
//
// Pair:
// - SubmitThreePictures: ours is SAFeedbackViewModel with a description and three pictures chosen; one iteration
//   is submitBlock until its block is called with YES: three upload addresses asked at once, each picture encoded
//   as JPEG 0.75 and put to its address as the address arrives, then the feedback posted with the three names,
//   the spinner shown and dismissed on the 375 x 667 main window. The bare side makes the same requests on
//   loopback: the three address POSTs started together on one curl multi handle on a worker thread, each
//   completion posted to the main run loop, where its reply is parsed with nlohmann-json and the picture's pixels
//   encoded with libjpeg-turbo at quality 75 (where the request table encodes) and put on the same multi handle;
//   after the third 2xx, one POST of the same feedback body. Both against one local cloud instance (started in
//   test mode by the tests' launcher), which stores the pictures and the feedback each time. Both measure the
//   CPU time of the whole process (the service runs in a process of its own); the wall time is a counter.

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <jpeglib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BareCurlMulti.h"
#include "BenchGoal.h"
#include "BenchWindow.h"
#include "LocalCloudBench.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIImage.h"
#include "mine/feedback/SAFeedbackUploadViewModel.h"
#include "mine/feedback/SAFeedbackViewModel.h"
#include "network/SAUserInfo.h"
#include "support/LocalCloud.h"
#include "common/tools/XQFastMethod.h"

namespace {

NIMBRAVA_BENCH_GOAL(SubmitThreePictures, 1.3);

constexpr int kWidth = 1920, kHeight = 1080, kPictures = 3;
const std::string kText = "The live view stops after a minute on the garden camera; 画面一分钟后停止。";

using NimbravaBench::processCPUSeconds;

// A photograph-like picture (gradients, soft shapes, fine lines), different for each index, so the encoder works
// as on a camera's picture rather than on flat colour.
cairo_surface_t* drawPicture(int index) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, kWidth, kHeight);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.2 + 0.1 * index, 0.45, 0.8);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.9, 0.7 - 0.1 * index, 0.3);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    for (int i = 0; i < 60; ++i) {
        const double x = std::fmod(i * 337.0 + index * 71, kWidth), y = std::fmod(i * 211.0 + index * 53, kHeight);
        cairo_pattern_t* blob = cairo_pattern_create_radial(x, y, 4, x, y, 60 + (i % 7) * 25);
        cairo_pattern_add_color_stop_rgba(blob, 0, (i % 5) / 4.0, (i % 3) / 2.0, (i % 4) / 3.0, 0.8);
        cairo_pattern_add_color_stop_rgba(blob, 1, 0, 0, 0, 0);
        cairo_set_source(cr, blob);
        cairo_paint(cr);
        cairo_pattern_destroy(blob);
    }
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 400; ++i) {
        cairo_set_source_rgb(cr, (i % 9) / 8.0, (i % 5) / 4.0, 0.5);
        cairo_move_to(cr, (i * 97 + index * 13) % kWidth, (i * 41) % kHeight);
        cairo_rel_line_to(cr, 40 + i % 80, 30 - i % 60);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

struct Pictures {
    std::vector<cairo_surface_t*> surfaces;
    std::vector<UIImage::Ptr> images;
    Pictures() {
        for (int i = 0; i < kPictures; ++i) {
            surfaces.push_back(drawPicture(i));
            images.push_back(UIImage::imageWithCGImage(CGImage::makeWithSurface(surfaces.back(), CGImage::Storage::RGB)));
        }
    }
};

const Pictures& pictures() {
    static const Pictures* made = new Pictures();
    return *made;
}

NimbravaTest::LocalCloud& cloud() { return LocalCloudBench::sharedSignedInCloud(); }

void Ours_SubmitThreePictures(benchmark::State& state) {
    cloud();
    BenchSupport::ShownMainWindow mainWindow;
    auto loop = NSRunLoop::mainRunLoop();
    auto model = SAFeedbackViewModel::make();
    model->setType(3);
    model->setOpinion(kText);
    *model->selectedPhotos() = pictures().images;
    double wall = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const double before = processCPUSeconds();
        bool done = false, accepted = false;
        model->submitBlock([&](bool success) {
            accepted = success;
            done = true;
        });
        const bool answered = loop->runUntil([&] { return done; }, 30);
        state.SetIterationTime(processCPUSeconds() - before);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!answered || !accepted) {
            // The block is not called when an upload failed.
            state.SkipWithError(answered ? "the feedback was refused" : "submitBlock never answered: an upload failed");
            break;
        }
    }
    loop->runUntilIdle();
    state.counters["wallMs"] = benchmark::Counter(wall * 1000 / double(std::max<int64_t>(1, state.iterations())));
}

// --- Bare -----------------------------------------------------------------------------------------

std::string encodeJPEG(cairo_surface_t* surface) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(cairo_image_surface_get_width(surface));
    cinfo.image_height = JDIMENSION(cairo_image_surface_get_height(surface));
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels + size_t(cinfo.next_scanline) * size_t(stride));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

// One bare submission's state on the main run loop.
struct BareSubmission {
    std::vector<std::string> names;
    bool failed = false, done = false;
};

void Bare_SubmitThreePictures(benchmark::State& state) {
    auto& service = cloud();
    const Pictures& shown = pictures();
    auto loop = NSRunLoop::mainRunLoop();
    BenchSupport::BareCurlMulti multi(service.caFile());
    const std::vector<std::string> fields{"Content-Type: application/json",
                                          "Authorization: Bearer " + SAUserInfo::userInfo()->token()};
    const std::string addressBody =
        nlohmann::json{{"businessType", 0}, {"fileSuffix", SAFeedbackUploadViewModel::kFileSuffix}}.dump();
    const std::string version = XQFastMethod::currentVersion();
    double wall = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const double before = processCPUSeconds();
        auto submission = std::make_shared<BareSubmission>();
        const auto post = [&, submission] {
            const nlohmann::json body{{"type", "EXCEPTION"},  {"problem", kText},    {"appType", "IOS"},
                                      {"appName", "NIMBRAVA"}, {"appVersion", version},
                                      {"pictures", submission->names[0] + "," + submission->names[1] + "," + submission->names[2]}};
            multi.start({service.baseURL() + "/v1/ums/feedback/add", "POST", fields, body.dump()},
                        [submission](long status, std::string reply) {
                            const auto json = nlohmann::json::parse(reply, nullptr, false);
                            submission->failed |= status != 200 || !json.is_object() || json.value("code", 0) != 1000;
                            submission->done = true;
                        });
        };
        for (int i = 0; i < kPictures; ++i)
            multi.start({service.baseURL() + "/v1/ums/get_upload_file_url", "POST", fields, addressBody},
                        [&, i, submission, post](long status, std::string reply) {
                            const auto json = nlohmann::json::parse(reply, nullptr, false);
                            if (status != 200 || !json.is_object() || json.value("code", 0) != 1000 ||
                                !json["data"].is_object()) {
                                submission->failed = submission->done = true;
                                return;
                            }
                            const std::string name = json["data"].value("fileName", "");
                            multi.start({json["data"].value("url", ""), "PUT", {"Content-Type:"}, encodeJPEG(shown.surfaces[size_t(i)])},
                                        [submission, name, post](long put, std::string) {
                                            if (put < 200 || put > 299) {
                                                submission->failed = submission->done = true;
                                                return;
                                            }
                                            submission->names.push_back(name);
                                            if (submission->names.size() == size_t(kPictures)) post();
                                        });
                        });
        const bool answered = loop->runUntil([&] { return submission->done; }, 30);
        state.SetIterationTime(processCPUSeconds() - before);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!answered || submission->failed) {
            state.SkipWithError("the bare feedback was not accepted");
            break;
        }
    }
    loop->runUntilIdle();
    state.counters["wallMs"] = benchmark::Counter(wall * 1000 / double(std::max<int64_t>(1, state.iterations())));
}

}  // namespace

BENCHMARK(Bare_SubmitThreePictures)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_SubmitThreePictures)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
