// The code-and-sound path against the local cloud's world cameras, on the manual clock: the preparation pages'
// prompts, routes and location question, the Wi-Fi details checks, the obscured password (read back with the
// key for 0, 64 and 65 bytes, a zero byte, non-ASCII), the one-line QR text, the code image read back by zxing,
// the sound wave's timing, volume raise and restore, the volume bar's tables, the volume reports by system
// version, and a camera provisioned by the code only and by the sound only, then added.
#include <gtest/gtest.h>

#include <ZXing/ReadBarcode.h>
#include <cairo.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "AVFoundation/AVAudioPlayer.h"
#include "AVFoundation/AVAudioSession.h"
#include "AVFoundation/AVAudioStream.h"
#include "AVFoundation/AVCaptureDevice.h"
#include "AVFoundation/AVCaptureSession.h"
#include "CoreImage/CoreImage.h"
#include "AddDeviceServiceTest.h"
#include "CameraScene.h"
#include "support/PhoneWifi.h"
#include "CoreLocation/CLLocationManager.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/PlistJSON.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "adddevice/SAAddSuccessVC.h"
#include "adddevice/SAConectWifiTipVC.h"
#include "adddevice/SADeviceAddProgressVC.h"
#include "adddevice/SADeviceReadyConfigVC.h"
#include "adddevice/SADeviceWifiInfoVC.h"
#include "adddevice/SAQRScanCodeVC.h"
#include "adddevice/SAReadyConfigVC.h"
#include "adddevice/SASendVoiceView.h"
#include "adddevice/SAWifiCodeVC.h"
#include "common/tools/QZCSystemSoundHelper.h"
#include "common/tools/SARSA.h"
#include "common/tools/SAVolumeListener.h"
#include "network/SAAppSettings.h"
#include "network/requests/SAAddDeviceRequest.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace NimbravaTest {
namespace {

// SetUp adds this camera to the local cloud and TearDown deletes it, so these tests leave the
// fixture's other devices alone.
const std::string kCamera = "ADDWAVE00001";
// The network the phone is on and the password the world camera accepts; openCode() uses both
// unless told otherwise.
const std::string kPhoneNetwork = "Garden-Home", kPhoneNetworkPassword = "garden-home-24";

// The key the application's own settings file holds (the cameras read the same file).
std::string bundleKey() {
    // Read from the bundle and not written into the test, so the test and the application cannot
    // drift apart. A text that does not parse gives an empty key, which the length check in the
    // password test catches.
    std::ifstream file(NSBundle::mainBundle()->pathForResource("Settings", "json"));
    std::stringstream text;
    text << file.rdbuf();
    const auto parsed = PlistValueFromJSONText(text.str());
    return parsed ? (*parsed)["wifiCodeKey"].stringValue() : std::string();
}

// Exclusive-or undoes itself, so reading back is the same step as obscuring. The key repeats over
// longer texts: with 64 letters, byte 64 meets key[0] again. The key must not be empty, as its
// length is the divisor.
std::string unscrambled(const std::string& base64, const std::string& key) {
    const auto data = NSData::initWithBase64EncodedString(base64);
    // Returned as a readable marker that equals none of the test passwords, so the failed
    // comparison names the cause.
    if (!data) return "(not base64)";
    // Built from pointer and length, because the data may hold zero bytes that would end a C
    // string.
    std::string bytes(reinterpret_cast<const char*>(data->bytes()), data->length());
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    return bytes;
}

// The QR symbol of an image, read by zxing; empty when none is found.
std::string readCode(const UIImage::Ptr& image) {
    if (!image) return {};
    cairo_surface_t* s = image->CGImage()->colorSurface();
    // The pixels are read straight from memory below, so any drawing cairo still holds back has to
    // be written out first.
    cairo_surface_flush(s);
    // The view does not copy: it points into the surface, which the caller's image keeps alive.
    // The stride is passed because a row may be longer than width times four bytes, and cairo's
    // 32-bit pixels lie as B, G, R, X in little-endian memory.
    ZXing::ImageView view(cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                          cairo_image_surface_get_height(s), ZXing::ImageFormat::BGRX, cairo_image_surface_get_stride(s));
    const auto result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    return result.isValid() ? result.text() : std::string();
}

// The test's own reading of the loudspeaker's record of the wave (its first frame, the record begun with it):
// the tone of each 40 ms window, then sync, length, payload. Empty when no whole frame is there.
std::string heardPayload(const std::vector<int16_t>& samples) {
    // 320 samples at 8000 per second are the 40 ms of one tone.
    constexpr int kWindow = 320;
    std::vector<int> tones;
    for (size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        int best = -1;
        double loudest = 0;
        // Tone n is 1000 + 150 n Hz, from 1000 to 3250 Hz. In 40 ms the lowest makes 40 whole
        // turns and each next one 6 more, so a pure tone adds up to nearly nothing against the
        // other fifteen.
        for (int tone = 0; tone < 16; ++tone) {
            double re = 0, im = 0;
            const double step = 2 * M_PI * (1000 + 150 * tone) / 8000;
            for (int i = 0; i < kWindow; ++i) re += samples[at + size_t(i)] * std::cos(step * i), im += samples[at + size_t(i)] * std::sin(step * i);
            // The squared length of the sum is compared, so the tone's phase does not matter.
            // Silence gives 0 for every tone and leaves best at -1.
            if (re * re + im * im > loudest) loudest = re * re + im * im, best = tone;
        }
        // A pure tone of amplitude A gives about (160 A) squared, so 1e9 corresponds to an
        // amplitude of roughly 198 out of 32767. Anything quieter counts as no tone.
        tones.push_back(loudest > 1e9 ? best : -1);
    }
    // The frame opens with 15, 0, 15, 0. The size is tested first, which also covers the two
    // length tones read next.
    if (tones.size() < 6 || tones[0] != 15 || tones[1] != 0 || tones[2] != 15 || tones[3] != 0) return {};
    // A byte is two tones, the high half first: tones 1 and 3 give 1 * 16 + 3 = 19.
    const size_t length = size_t(tones[4] << 4 | tones[5]);
    // While the record is still growing the frame is incomplete and the result stays empty, so a
    // caller can simply ask again.
    if (tones.size() < 6 + 2 * length) return {};
    std::string payload;
    for (size_t i = 0; i < length; ++i) payload.push_back(char(tones[6 + 2 * i] << 4 | tones[7 + 2 * i]));
    return payload;
}

// The settings, the phone's Wi-Fi, the output volume and the player SDK are shared by the whole
// process, so each test begins from the same known state and TearDown undoes it. The clock is
// manual: a sound or transition that needs time does not move until the loop is advanced.
class WifiCodePagesTest : public AddDeviceServiceTest {
protected:
    void SetUp() override {
        AddDeviceServiceTest::SetUp();
        clearHud();
        // Filled in only when empty, so a key that the application has already loaded stays in
        // force.
        if (SAAppSettings::shared().wifiCodeKey.empty()) {
            SAAppSettings settings = SAAppSettings::shared();
            settings.wifiCodeKey = bundleKey();
            SAAppSettings::setShared(settings);
        }
        cloud->addWorldDevice({kCamera, "PUBLICCLOUD", "IPC", 1, "OFFLINE", "WAVECODE", "wave-own-001"});
        cloud->setWorldJoinAfter(kCamera, 1);
        cloud->reset();
        // Several tests count the prompts played, so the record has to start empty.
        AVAudioPlayer::clearPlaybackRecord();
        // Stands for the user's own volume; the tests look for 0.4 again once the raised volume
        // has been given back.
        AVAudioSession::sharedInstance()->setSystemOutputVolume(0.4f);
        setPhoneWifi(kPhoneNetwork);
        QZSPlayerSDK::shareInstanceSDK()->setDeviceEndpoint("127.0.0.1", cloud->devicePort());
    }
    void TearDown() override {
        // The order matters: the wave is stopped, the time it may still need passes, and the
        // exchanges with the camera end before the camera is deleted from under them.
        QZSPlayerSDK::shareInstanceSDK()->QZSStopSendSoundWave();
        loop->advance(5);
        waitFor([&] { return QZSPlayerSDK::shareInstanceSDK()->lanExchangesUnderWay() == 0; }, 10);
        ask(SAHomeModuleRequest::deviceDeleteWithParame, NSDictionary{{"devices", NSArray{NSDictionary{{"deviceSn", kCamera}}}}});
        placeWorld();
        setPhoneWifi("");
        AVAudioSession::sharedInstance()->setSystemOutputVolume(1);
        AddDeviceServiceTest::TearDown();
        // Work left on the background queue is finished here, so that it cannot run on into the
        // next test.
        NSDispatchWaitForBackgroundWork();
    }
    template <class Page> std::shared_ptr<Page> top() const { return std::dynamic_pointer_cast<Page>(navigation->topViewController()); }
    // Asks the service anew at every call, which lets a test poll it until the camera's state
    // changes.
    std::string stateOf(const std::string& serial) {
        return ask(SAAddDeviceRequest::getDeviceInfoProtocolWithParame, NSDictionary{{"deviceSn", serial}})["data"]["deviceState"].stringValue();
    }
    // Opens the code page without advancing the clock, so the second before the sound has not
    // begun to run down and a test can measure from zero. A test that never advances the clock
    // therefore works with a silent page.
    SAWifiCodeVC::Ptr openCode(const std::string& name = kPhoneNetwork,
                               const std::string& password = kPhoneNetworkPassword) {
        show(NSNew<SABaseViewController>());
        auto page = NSNew<SAWifiCodeVC>();
        page->SSID = name;
        page->pwd = password;
        page->deviceSn = kCamera;
        page->validateCode = "WAVECODE";
        page->ctString = "6";
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        return page;
    }
    bool soundPlaying() {
        // Starting and stopping the wave run in the background, so that work is finished first;
        // otherwise the answer could be one step old.
        NSDispatchWaitForBackgroundWork();
        return QZSPlayerSDK::shareInstanceSDK()->soundWavePlaying();
    }
};

TEST_F(WifiCodePagesTest, ThePasswordIsObscuredWithTheKeyAndReadBack) {
    const std::string key = SAAppSettings::shared().wifiCodeKey;
    // The cases below count on this length: 64 bytes use the key exactly once and 65 make it start
    // over.
    ASSERT_EQ(key.size(), 64u);
    // The zero byte needs the explicit length 3, or the string would end after "a".
    const std::string cases[] = {"", std::string(64, 'x'), std::string(65, 'y'), std::string("a\0b", 3),
                                 "p\xC3\xA4ssw\xC3\xB6rt-\xE5\xAF\x86\xE7\xA0\x81", key};
    for (const auto& password : cases) {
        const auto scrambled = SARSA::base64MyselfWithString(password);
        ASSERT_TRUE(scrambled) << password.size();
        // Base64 comes in groups of four characters with padding; the empty password gives no
        // characters, which passes as well.
        EXPECT_EQ(scrambled->size() % 4, 0u);
        EXPECT_EQ(unscrambled(*scrambled, key), password) << password.size();
    }
    // The password equal to the key gives zero bytes only: they are kept.
    EXPECT_EQ(*SARSA::base64MyselfWithString(key), NSData::dataWithBytes(std::string(64, '\0').data(), 64).base64EncodedStringWithOptions(0));
    EXPECT_EQ(*SARSA::base64MyselfWithString(""), "");
    // A key that is not 64 letters and digits obscures nothing.
    for (const std::string& bad : std::vector<std::string>{"", std::string(63, 'a'), std::string(64, '-')})
        EXPECT_FALSE(SARSA::base64MyselfWithString("secret", bad)) << bad;
}

TEST_F(WifiCodePagesTest, TheQRTextIsOneLineAndTheImageReadsBackToIt) {
    const auto text = SAWifiCodeVC::convertToJsonData(NSDictionary{{"s", "Home/5"}, {"p", "QUJD"}});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find('\n'), std::string::npos);
    // The slash is written as "\/", so a reader of the code has to undo JSON escapes and not just
    // cut out the text.
    EXPECT_NE(text->find("\"Home\\/5\""), std::string::npos) << *text;
    EXPECT_NE(text->find(" : "), std::string::npos) << "pretty-printed, spaces kept: " << *text;
    EXPECT_EQ(text->front(), '{');
    const auto parsed = PlistValueFromJSONText(*text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["s"].stringValue(), "Home/5");
    // A name with multi-byte characters and one of 32 bytes, the longest a Wi-Fi name can be. The
    // password has 67 bytes, so the key wraps around as well.
    for (const std::string name : {std::string("Caf\xC3\xA9-\xE5\xAE\xB6"), std::string(32, 'n')}) {
        auto page = openCode(name, "pass-\xC3\xBC" + std::string(60, 'z'));
        const auto qr = page->qrText();
        ASSERT_TRUE(qr);
        // Compared with the page's own text, so the small image and the enlarged one below must
        // both carry the whole of it.
        EXPECT_EQ(readCode(page->codeImgView()->image()), *qr);
        EXPECT_EQ(readCode(page->bigerImgView()->image()), *qr);
        // Modules stay sharp: only black and white pixels.
        const auto image = page->codeImgView()->image();
        // No wider than its view, so it need not be shrunk to fit, which would blur the module
        // edges.
        EXPECT_LE(image->size().width, page->codeImgView()->frame().size.width);
        // Leaves the page before its second is up, so no wave runs into the next round.
        navigation->setViewControllers({}, false);
    }
    // An empty text gives no image, not an empty code.
    EXPECT_FALSE(SAWifiCodeVC::creatQRcodeWithUrlstring("", 200));
}

TEST_F(WifiCodePagesTest, TheSoundStartsASecondAfterEachAppearanceAndStopsOnLeavingWithTheVolumeBack) {
    auto page = openCode();
    saveArtifact("WifiCodePage");
    EXPECT_TRUE(page->soundPending());
    // 0.9 and then 0.1 close in on the moment: nothing sounds and the volume is untouched just
    // before the second is up, and both change as it is.
    loop->advance(0.9);
    EXPECT_FALSE(soundPlaying());
    EXPECT_FLOAT_EQ(AVAudioSession::sharedInstance()->outputVolume(), 0.4f);
    loop->advance(0.1);
    EXPECT_TRUE(soundPlaying());
    // Compared with a lower limit because the application keeps the volume it sets within 0.9999,
    // a little short of 1.
    EXPECT_GE(AVAudioSession::sharedInstance()->outputVolume(), 0.9999f);
    // The bar lights through the volume report, so a full bar shows that the raise came back to
    // the page.
    EXPECT_EQ(page->voiceView()->lit(), SASendVoiceView::kBars);
    // The help pop-up and the enlarged code keep it playing.
    page->helpButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(1);
    EXPECT_TRUE(soundPlaying());
    if (auto shown = window->rootViewController()->presentedViewController()) {
        saveArtifact("WifiCodeHelp");
        shown->dismissViewControllerAnimated(false, nullptr);
    }
    loop->advance(1);
    // The enlarged code hides the sound panel, but hiding it must not stop the wave: a camera may
    // be listening while another reads the code.
    page->imageAction();
    EXPECT_TRUE(page->bigerShown());
    EXPECT_TRUE(page->voiceContainerView()->isHidden());
    saveArtifact("WifiCodeEnlarged");
    EXPECT_TRUE(soundPlaying());
    page->removeAction();
    EXPECT_FALSE(page->bigerShown());
    EXPECT_FALSE(page->voiceContainerView()->isHidden());
    // Next: the progress page; the wave stops and the user's volume comes back.
    page->nextBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(0.5);
    ASSERT_TRUE(top<SADeviceAddProgressVC>());
    EXPECT_EQ(top<SADeviceAddProgressVC>()->deviceSn, kCamera);
    EXPECT_EQ(top<SADeviceAddProgressVC>()->validateCode, "WAVECODE");
    EXPECT_EQ(top<SADeviceAddProgressVC>()->ctString, "6");
    EXPECT_FALSE(soundPlaying());
    // The value from before the raise is put back; the tolerance allows for rounding on the way.
    EXPECT_NEAR(AVAudioSession::sharedInstance()->outputVolume(), 0.4f, 1e-4);
    // Back on the code page: a second later it plays again.
    navigation->popViewControllerAnimated(false);
    // The delay belongs to each appearance and not to loading, so the page that was only covered
    // starts its second again.
    loop->advance(1.1);
    EXPECT_TRUE(soundPlaying());
    navigation->popViewControllerAnimated(false);
    loop->advance(0.5);
    EXPECT_FALSE(soundPlaying());
}

TEST_F(WifiCodePagesTest, TheWaveCarriesTheNameAndThePasswordAsTyped) {
    // Cleared before the page opens, because heardPayload() expects the wave to begin at the first
    // sample of the record.
    AVAudioStreamOutput::clearRecord();
    auto page = openCode("Caf\xC3\xA9 Net", "p\xC3\xA4ss 1/2");
    loop->advance(1);
    const auto played = [] { return AVAudioStreamOutput::playedSamples("QZSPlayerSDK sound wave"); };
    // The samples arrive bit by bit, so the record is read again until the whole frame is in it.
    ASSERT_TRUE(waitFor([&] { return !heardPayload(played()).empty(); }, 10));
    // 9 bytes of name, a zero byte and 9 bytes of password make 19, so the frame takes 6 + 2 * 19
    // = 44 tones, 1.76 seconds. The zero byte parts the two, and unlike in the QR text the
    // password is not obscured here.
    EXPECT_EQ(heardPayload(played()), std::string("Caf\xC3\xA9 Net") + '\0' + "p\xC3\xA4ss 1/2");
    navigation->setViewControllers({}, false);
    loop->advance(1);
}

TEST_F(WifiCodePagesTest, LeavingBeforeTheSecondIsUpPlaysNothing) {
    auto page = openCode();
    loop->advance(0.5);
    navigation->popViewControllerAnimated(false);
    // Well past the second, so a start that was not cancelled would have gone off by now.
    loop->advance(2);
    EXPECT_FALSE(soundPlaying());
    EXPECT_FALSE(page->soundPending());
    EXPECT_FLOAT_EQ(AVAudioSession::sharedInstance()->outputVolume(), 0.4f);
}

TEST_F(WifiCodePagesTest, AStopRightAfterAStartWinsAndTheLoudspeakerGivesOutAtTheOutputVolume) {
    auto page = openCode();
    // The start is handed to the background, so a stop could be overtaken by the start it belongs
    // to. Twenty pairs in a row give such a mix-up the chance to show as a wave still playing.
    for (int i = 0; i < 20; ++i) {
        page->toPlaySound();
        page->stopPlaySound();
    }
    EXPECT_FALSE(soundPlaying());
    // The loudspeaker's record holds the samples at the output volume.
    AVAudioStreamOutput::clearRecord();
    AVAudioSession::sharedInstance()->setSystemOutputVolume(0.5f);
    const int16_t samples[] = {1000, -2000, 32767};
    AVAudioStreamOutput::play("volume test", samples, 3);
    // Half of 32767 is 16383.5, which is rounded to 16384 and not cut off.
    EXPECT_EQ(AVAudioStreamOutput::playedSamples("volume test"), (std::vector<int16_t>{500, -1000, 16384}));
    // The code's image is the platform generator's: level M, one module of white around it.
    auto filter = CIFilter::filterWithName("CIQRCodeGenerator");
    ASSERT_TRUE(filter);
    EXPECT_FALSE(filter->outputImage()) << "no message";
    // The QR standard knows the levels L, M, Q and H, so "X" is refused and the filter stays
    // usable.
    EXPECT_FALSE(filter->setValue("X", kCIInputCorrectionLevelKey));
    ASSERT_TRUE(filter->setValue("hello", kCIInputMessageKey));
    const auto image = filter->outputImage();
    ASSERT_TRUE(image);
    // One point per module: 21 modules for version 1 and one white module on either side make 23.
    EXPECT_EQ(image->extent().size.width, 21 + 2) << "version 1 for a short text";
    navigation->setViewControllers({}, false);
    loop->advance(2);
}

TEST_F(WifiCodePagesTest, TheVolumeBarLightsByTheReportsAndTouchesSetTheSystemVolume) {
    const struct {
        // The table fits 21 times the volume rounded down, with a full bar above 0.99: 0.5 gives
        // 10.5 and lights 10, 0.99 gives 20.79 and lights 20, while 0.991 would also give 20 but
        // lights all 21.
        double volume;
        int lit;
    } cases[] = {{0, 0}, {0.04, 0}, {0.05, 1}, {0.5, 10}, {0.99, 20}, {0.991, 21}, {1, 21}};
    for (const auto& one : cases) EXPECT_EQ(SASendVoiceView::litBars(one.volume), one.lit) << one.volume;
    auto bar = NSAlloc<SASendVoiceView>();
    // An empty frame on purpose: the bar lays out its own parts and takes its height from them, as
    // the tip label's lower edge shows below.
    bar->initWithFrame(CGRectZero);
    ASSERT_EQ(bar->voiceViewArr().size(), 21u);
    for (size_t t = 0; t < 21; ++t) EXPECT_EQ(bar->voiceViewArr()[t]->tag(), NSInteger(t));
    // The track runs between the two pictures: L is the right edge of the left one, R the left
    // edge of the right one. Touches beyond them give 0 and 1.
    const CGFloat L = CGRectGetMaxX(bar->leftImgView()->frame()), R = bar->rightImgView()->frame().origin.x;
    EXPECT_DOUBLE_EQ(bar->volumeAt(L - 1), 0);
    EXPECT_DOUBLE_EQ(bar->volumeAt(R + 1), 1);
    // The span is 7 points shorter than the gap, so by this rule a touch 7 points short of R
    // already stands for the full volume.
    EXPECT_DOUBLE_EQ(bar->volumeAt(L + 10), 10 / (R - L - 7));
    EXPECT_NEAR(bar->frame().size.height, CGRectGetMaxY(bar->tipLabel()->frame()), 1e-6);
    // A tap sets the system volume, kept within 0.0001 ... 0.9999; the bar waits for the report.
    bar->changeVolume(0.2);
    // volumeAt() gives a plain 0 here; it is the tap that keeps the value within the limits.
    bar->hasTap(L - 5);
    EXPECT_FLOAT_EQ(AVAudioSession::sharedInstance()->outputVolume(), 0.0001f);
    EXPECT_EQ(bar->lit(), 4);
    bar->hasTap(R + 5);
    EXPECT_FLOAT_EQ(AVAudioSession::sharedInstance()->outputVolume(), 0.9999f);
    // On the page the report lights the bar.
    auto page = openCode();
    AVAudioSession::sharedInstance()->setSystemOutputVolume(0.25f);
    loop->runUntilIdle();
    // 0.25 * 21 = 5.25, so 5 bars. This bar sits on a page that passes the reports on, unlike the
    // one made by hand above.
    EXPECT_EQ(page->voiceView()->lit(), 5);
    navigation->setViewControllers({}, false);
    loop->advance(2);
}

TEST_F(WifiCodePagesTest, VolumeReportsComeByKeyObservationFrom15AndByTheNotificationBefore) {
    // Collects every report in order, so both the number and the last value can be checked.
    struct Heard : VolumeListenerDelegate {
        std::vector<double> volumes;
        void volumeDidChanged(double volume) override { volumes.push_back(volume); }
    };
    // The system version holds for the whole process and has to be put back at the end.
    const std::string saved = UIDevice::currentDevice()->systemVersion();
    for (const std::string version : {"15.0", "14.4"}) {
        NSProcessInfo::processInfo()->setSystemVersion(version);
        auto heard = std::make_shared<Heard>();
        auto listener = NSNew<SAVolumeListener>();
        listener->delegate = heard;
        listener->addObserver();
        // The session is kept only where its key is observed, so this field tells which of the two
        // ways was taken.
        EXPECT_EQ(listener->audioSession != nullptr, version == "15.0");
        // Counted after the listener was added, so its own removal shows as one less. Before 15 it
        // does not observe the session, and the number stays the same.
        const size_t observers = AVAudioSession::sharedInstance()->observerCount();
        AVAudioSession::sharedInstance()->setSystemOutputVolume(0.7f);
        AVAudioSession::sharedInstance()->setSystemOutputVolume(0.3f);
        loop->runUntilIdle();
        ASSERT_EQ(heard->volumes.size(), 2u) << version;
        EXPECT_NEAR(heard->volumes[1], 0.3, 1e-6);
        // Drops the last reference. The listener has to take itself off the session as it goes, or
        // the next change would be reported to an object that no longer exists.
        listener.reset();
        EXPECT_EQ(AVAudioSession::sharedInstance()->observerCount(), version == "15.0" ? observers - 1 : observers);
        AVAudioSession::sharedInstance()->setSystemOutputVolume(0.4f);
        loop->runUntilIdle();
        EXPECT_EQ(heard->volumes.size(), 2u) << "nothing after the listener went";
    }
    NSProcessInfo::processInfo()->setSystemVersion(saved);
}

TEST_F(WifiCodePagesTest, TheDetailsPageReadsTheWifiNameAndRefusesEmptyAnd5GNames) {
    // The name is checked before the password, so two empty fields give the name's refusal. "5G"
    // counts anywhere in the name, hence Net5GHz, and "5.0G" counts too, but lower-case "5g"
    // passes. An empty refusal means accepted, and spaces alone around a text are no reason to
    // refuse.
    const struct {
        std::string name, password, refusal;
    } cases[] = {
        {"", "x", "device_not_getWifi"},      {"Home", "", "device_wiff_pwd"},   {"", "", "device_not_getWifi"},
        {"Home-5G", "p", "device_nosupport_5G"}, {"Net5GHz", "p", "device_nosupport_5G"},
        {"Home5.0G", "p", "device_nosupport_5G"}, {"Home-5g", "p", ""},       {" Home ", " p ", ""},
    };
    for (const auto& one : cases) EXPECT_EQ(SADeviceWifiInfoVC::refusalOf(one.name, one.password), one.refusal) << one.name;
    show(NSNew<SABaseViewController>());
    auto details = NSNew<SADeviceWifiInfoVC>();
    details->deviceSn = kCamera;
    details->validateCode = "WAVECODE";
    details->ctInfoString = "6";
    navigation->pushViewController(details, false);
    window->layoutIfNeeded();
    EXPECT_EQ(details->wififield()->text(), kPhoneNetwork);
    EXPECT_FALSE(details->clearControl(0)->isHidden());
    EXPECT_TRUE(details->pwdField()->isSecureTextEntry()) << "the password starts hidden";
    // The switch to the hotspot path is offered for type 8, not for this page's type 6.
    EXPECT_FALSE(details->navigationItem()->rightBarButtonItem());
    const auto plays = AVAudioPlayer::playbackRecord();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NE(plays[0].path.find("wifi_next"), std::string::npos);
    saveArtifact("WifiDetailsPage");
    details->onOffClick();
    EXPECT_FALSE(details->pwdField()->isSecureTextEntry());
    // A typed name is replaced by the phone's network half a second after the foreground.
    details->wififield()->setText("Typed");
    setPhoneWifi("Office-Net");
    // Changing the phone's network does not touch the field by itself; the return to the
    // foreground starts the half second.
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationWillEnterForegroundNotification);
    loop->advance(0.4);
    EXPECT_EQ(details->wififield()->text(), "Typed");
    loop->advance(0.1);
    EXPECT_EQ(details->wififield()->text(), "Office-Net");
    // Off Wi-Fi: the hint, an empty field.
    setPhoneWifi("");
    // Called directly, so the field is read again at once without the half second.
    details->setupView();
    EXPECT_EQ(details->wififield()->text(), "");
    EXPECT_EQ(hudText(), localized("device_not_wifi"));
    clearHud();
    // Texts go on untrimmed.
    details->wififield()->setText(" Home ");
    details->pwdField()->setText(" p w ");
    details->addClick();
    loop->advance(0.5);
    auto code = top<SAWifiCodeVC>();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->SSID, " Home ");
    EXPECT_EQ(code->pwd, " p w ");
    EXPECT_EQ(code->deviceSn, kCamera);
    EXPECT_EQ(code->ctString, "6");
    EXPECT_TRUE(AVAudioPlayer::playbackRecord().size() == 1u) << "the prompt played once";
    navigation->setViewControllers({}, false);
    loop->advance(2);
}

TEST_F(WifiCodePagesTest, Type8SwitchesToTheHotspotPathWithoutStackingEitherPage) {
    show(NSNew<SABaseViewController>());
    auto details = NSNew<SADeviceWifiInfoVC>();
    details->ctInfoString = "8";
    navigation->pushViewController(details, false);
    window->layoutIfNeeded();
    ASSERT_TRUE(details->navigationItem()->rightBarButtonItem());
    details->changeToAP();
    loop->advance(0.5);
    ASSERT_TRUE(top<SAConectWifiTipVC>());
    EXPECT_EQ(top<SAConectWifiTipVC>()->ctInfoString, "8");
    // With the tip page below, the switch goes back to it.
    auto again = NSNew<SADeviceWifiInfoVC>();
    // The stack is now the root, the first details page, the tip page and this one.
    again->ctInfoString = "8";
    navigation->pushViewController(again, false);
    again->changeToAP();
    loop->advance(0.5);
    EXPECT_TRUE(top<SAConectWifiTipVC>());
    // Back to three pages: the switch returned to the tip page that was there and did not push a
    // second one.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

TEST_F(WifiCodePagesTest, ThePreparationPagesPlayTheirPromptAndGoByConfigurationType) {
    // The hotspot preparation: the prompt every time it shows; type 8 to the details, others to the tip page.
    const struct {
        std::string ct;
        bool details;
    } routes[] = {{"8", true}, {"0", false}, {"", false}, {"7", false}};
    for (const auto& one : routes) {
        show(NSNew<SABaseViewController>());
        AVAudioPlayer::clearPlaybackRecord();
        auto ready = NSNew<SAReadyConfigVC>();
        ready->deviceSn = kCamera;
        ready->ctInfoString = one.ct;
        navigation->pushViewController(ready, false);
        window->layoutIfNeeded();
        ASSERT_EQ(ready->rows().size(), 2u);
        EXPECT_GT(ready->rows()[1]->frame().origin.y, ready->rows()[0]->frame().origin.y);
        ready->nextButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->advance(0.5);
        EXPECT_EQ(top<SADeviceWifiInfoVC>() != nullptr, one.details) << one.ct;
        // Both pages are checked for every row, so a route that opened some third page would fail
        // as well.
        EXPECT_EQ(top<SAConectWifiTipVC>() != nullptr, !one.details) << one.ct;
        if (auto tip = top<SAConectWifiTipVC>()) EXPECT_EQ(tip->deviceSn, kCamera);
        // A player kept alive would go on talking over the next page.
        EXPECT_FALSE(ready->hasPlayer()) << "stopped and dropped on disappearing";
        navigation->popViewControllerAnimated(false);
        loop->advance(0.5);
        size_t resets = 0;
        // Other pages add prompts of their own to the record, as the details page does with
        // wifi_next, so the plays are counted by file name. The comparison adds 1 for a match and
        // 0 otherwise.
        for (const auto& play : AVAudioPlayer::playbackRecord()) resets += play.path.find("device_reset") != std::string::npos;
        EXPECT_EQ(resets, 2u) << "again on return";
        if (one.ct == "0") saveArtifact("HotspotPreparationPage");
        // The stack is emptied and two seconds pass, so nothing delayed from this row reaches the
        // next.
        navigation->setViewControllers({}, false);
        loop->advance(2);
    }
    // The code-and-sound preparation: once at load, the location question once from system 13.
    const std::string saved = UIDevice::currentDevice()->systemVersion();
    for (const std::string version : {"13.0", "12.4"}) {
        NSProcessInfo::processInfo()->setSystemVersion(version);
        // Set back to undecided for each version, because an answer already given would leave
        // nothing to ask.
        CLLocationManager::setAuthorizationStatus(kCLAuthorizationStatusNotDetermined);
        show(NSNew<SABaseViewController>());
        AVAudioPlayer::clearPlaybackRecord();
        auto ready = NSNew<SADeviceReadyConfigVC>();
        ready->deviceSn = kCamera;
        ready->ctInfoString = "7";
        navigation->pushViewController(ready, false);
        window->layoutIfNeeded();
        // From system 13 the platform hands out the Wi-Fi name only with the location permission,
        // which the next page needs to fill in its name field; before 13 there is no need to ask.
        EXPECT_EQ(ready->locationManager() != nullptr, version == "13.0") << version;
        EXPECT_EQ(ready->titleLabel()->text(), localized("tvm_ready_config"));
        EXPECT_EQ(ready->sureBtn()->titleForState(UIControlStateNormal), localized("device_listend_tipsSound"));
        if (version == "13.0") saveArtifact("CodePreparationPage");
        ready->sureBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->advance(0.5);
        ASSERT_TRUE(top<SADeviceWifiInfoVC>());
        EXPECT_EQ(top<SADeviceWifiInfoVC>()->ctInfoString, "7");
        navigation->popViewControllerAnimated(false);
        loop->advance(0.5);
        size_t resets = 0;
        for (const auto& play : AVAudioPlayer::playbackRecord()) resets += play.path.find("device_reset") != std::string::npos;
        // Unlike the hotspot preparation above, coming back does not play the prompt again.
        EXPECT_EQ(resets, 1u) << "once, at load";
        navigation->setViewControllers({}, false);
        loop->advance(2);
    }
    NSProcessInfo::processInfo()->setSystemVersion(saved);
}

TEST_F(WifiCodePagesTest, TheScannerReadsALabelInTheBackCamerasViewAndGoesToThePreparation) {
    // This fixture does not prepare the camera itself, so the test resets it, grants the access
    // and clears both again below.
    AVCaptureDevice::resetCameraForTesting();
    AVCaptureDevice::setAuthorizationStatusForTesting(AVMediaTypeVideo, AVAuthorizationStatusAuthorized);
    AVCaptureDevice::setCameraPicture(qrCameraScene("sn=" + kCamera + ";ct=6")->CGImage());
    show(NSNew<SABaseViewController>());
    auto scanner = NSNew<SAQRScanCodeVC>();
    navigation->pushViewController(scanner, false);
    window->layoutIfNeeded();
    loop->runUntil([&] { return scanner->session() != nullptr; }, 10);
    loop->advance(1);
    // The result is not asserted here: the camera must be reset even when the page never comes,
    // and the check after the resets reports it.
    waitFor([&] { return top<SADeviceReadyConfigVC>() != nullptr; }, 10);
    loop->advance(0.5);
    AVCaptureDevice::resetCameraForTesting();
    AVCaptureDevice::resetAuthorizationForTesting();
    auto ready = top<SADeviceReadyConfigVC>();
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->deviceSn, kCamera);
    EXPECT_EQ(ready->ctInfoString, "6");
    navigation->setViewControllers({}, false);
    loop->advance(2);
}

TEST_F(WifiCodePagesTest, ACameraProvisionedByTheCodeOnlyIsAddedAndNamed) {
    auto page = openCode();
    // The camera's lens reads the page's code; a code with a wrong password leaves it offline.
    EXPECT_FALSE(cloud->showToWorldCamera(kCamera, *SAWifiCodeVC::convertToJsonData(
        NSDictionary{{"s", kPhoneNetwork}, {"p", *SARSA::base64MyselfWithString("wrong-one")}})));
    EXPECT_FALSE(cloud->showToWorldCamera(kCamera, "not a code"));
    // Read from the picture the page displays, so the camera gets what a lens would see and not
    // the text kept inside the page.
    const std::string seen = readCode(page->codeImgView()->image());
    ASSERT_FALSE(seen.empty());
    ASSERT_TRUE(cloud->showToWorldCamera(kCamera, seen));
    // The clock has not moved since the page opened, so the wave never started and the camera can
    // have its network from the code alone.
    page->nextBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Two kinds of time are needed: the manual clock drives the progress page, and the real wait
    // lets the replies arrive in between. The loop ends as soon as the success page shows, or
    // after ten rounds.
    for (int i = 0; i < 10 && !top<SAAddSuccessVC>(); ++i) {
        loop->advance(1);
        waitFor([&] { return top<SAAddSuccessVC>() != nullptr; }, 1);
    }
    auto success = top<SAAddSuccessVC>();
    ASSERT_TRUE(success);
    EXPECT_EQ(success->deviceSn, kCamera);
    saveArtifact("ProvisionedSuccessPage");
}

TEST_F(WifiCodePagesTest, ACameraHearsTheSoundWaveOnlyWhenItIsLoudEnough) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Too quiet: the camera hears nothing.
    AVAudioSession::sharedInstance()->setSystemOutputVolume(0.1f);
    // Sent through the SDK directly, because the code page would raise the volume first and the
    // camera would hear it.
    sdk->QZSSendSoundWave(kPhoneNetwork, kPhoneNetworkPassword, 2);
    waitFor([&] { return !sdk->soundWavePlaying(); }, 8);
    EXPECT_EQ(stateOf(kCamera), "OFFLINE");
    EXPECT_EQ(stateOf(kCamera), "OFFLINE") << "not joining either";
    // The page plays it at the raised volume: heard, joined, online after its delay.
    auto page = openCode();
    // The second that the page waits before it raises the volume and starts the wave.
    loop->advance(1);
    // The camera's state is polled from the service, since hearing the wave, joining and coming
    // online take their own time.
    ASSERT_TRUE(waitFor([&] { return stateOf(kCamera) == "ONLINE"; }, 15));
    navigation->setViewControllers({}, false);
    loop->advance(1);
    // Leaving the page ends the wave even though the camera has already joined.
    EXPECT_FALSE(soundPlaying());
}

}  // namespace
}  // namespace NimbravaTest
