/*
 * Checks a sound file, then plays it in time only: nothing is sent to an output.
 * initWithContentsOfURL picks the AAC or WAVE reader by the file's first bytes and keeps the
 * channels, rate and duration they find. play notes the clock, adds an entry to the process-wide
 * record and schedules finish on the main run loop, while currentTime is worked out from the clock
 * when asked. stop and the destructor cancel that scheduled end, so finish runs only for a sound
 * that reached it.
 */
#include "AVFoundation/AVAudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "AVFoundation/AVAacFile.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSData.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"

namespace {

std::mutex& recordMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold recordMutex while they use the returned reference.
std::vector<AVAudioPlayback>& record() {
    static std::vector<AVAudioPlayback> plays;
    return plays;
}

NSError audioFileError(long code, const std::string& description) {
    return NSError::errorWithDomain(NSOSStatusErrorDomain, code, NSDictionary{{NSLocalizedDescriptionKey, description}});
}

// Each byte is widened to unsigned before shifting, as a top byte of 0x80 or more shifted by 24
// would not fit a signed int.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct WaveFacts {
    unsigned channels = 0;
    double sampleRate = 0;
    NSTimeInterval duration = 0;
};

// Reads the chunks of a RIFF/WAVE file; an empty answer with the reason otherwise.
std::optional<WaveFacts> readWave(const NSData& data, long* code, std::string* reason) {
    const uint8_t* bytes = data.bytes();
    const size_t size = data.length();
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        *code = AVAudioFileErrorUnsupportedFileType;
        *reason = "not a WAVE file";
        return std::nullopt;
    }
    *code = AVAudioFileErrorInvalidFile;
    bool haveFormat = false;
    unsigned blockAlign = 0;
    WaveFacts facts;
    // Chunks follow the 12-byte RIFF header, each with a 4-byte name and a 4-byte length before
    // its body. Unknown chunks are stepped over; leaving the loop without an answer means an
    // invalid file.
    for (size_t at = 12; at + 8 <= size;) {
        const uint8_t* chunk = bytes + at;
        const size_t length = le32(chunk + 4);
        const size_t body = at + 8;
        // A chunk may claim more bytes than the file has. Only those present count, so a data
        // chunk cut short still gives a duration, for the part that is there.
        const size_t available = std::min(length, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) break;
            unsigned tag = le16(chunk + 8);
            facts.channels = le16(chunk + 10);
            facts.sampleRate = le32(chunk + 12);
            blockAlign = le16(chunk + 20);
            unsigned bits = le16(chunk + 22);
            // The sub-format starts 24 bytes into the body and its first two bytes are the plain
            // tag, hence the need for 26 bytes.
            if (tag == 0xFFFE && available >= 26) tag = le16(chunk + 32);  // extensible: the sub-format
            const bool integer = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floating = tag == 3 && (bits == 32 || bits == 64);
            if (!integer && !floating) {
                *code = AVAudioFileErrorUnsupportedFileType;
                *reason = "a WAVE encoding other than PCM";
                return std::nullopt;
            }
            // Also guards the division for the duration: with at least one channel and 8 bits,
            // blockAlign cannot be zero here. 16-bit stereo needs at least 4.
            if (facts.channels == 0 || facts.sampleRate <= 0 || blockAlign < facts.channels * bits / 8) break;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) break;
            // The integer division drops a partial last sample frame. 88200 bytes with a
            // blockAlign of 2 at 44100 Hz give 1 second.
            facts.duration = double(available / blockAlign) / facts.sampleRate;
            return facts;
        }
        // Nothing can follow a chunk that runs past the end, and stopping here keeps the next
        // offset from growing beyond the file by a false length.
        if (length > size - body) break;
        at = body + length + (length & 1);  // chunks are padded to even sizes
    }
    *reason = haveFormat ? "no sound data" : "no valid format";
    return std::nullopt;
}

}  // namespace

bool AVAudioPlayer::initWithContentsOfURL(const std::shared_ptr<NSURL>& url, NSError* error) {
    _url = url;
    if (!url || !url->isFileURL() || url->path().empty()) {
        NSErrorSet(error, audioFileError(AVAudioFileErrorUnspecified, "The sound's address is not a file."));
        return false;
    }
    _path = url->path();
    auto data = NSData::dataWithContentsOfFile(_path);
    if (!data) {
        NSErrorSet(error, audioFileError(AVAudioFileErrorUnspecified,
                                         "The sound file “" + url->lastPathComponent() + "” could not be read."));
        return false;
    }
    long code = 0;
    std::string reason;
    std::optional<WaveFacts> facts;
    if (AVAacFileInternal::looksLikeAdts(data->bytes(), data->length())) {
        bool invalid = false;
        if (auto aac = AVAacFileInternal::readAacFile(_path, &invalid, &reason))
            facts = WaveFacts{aac->channels, aac->sampleRate, aac->duration};
        else
            code = invalid ? AVAudioFileErrorInvalidFile : AVAudioFileErrorUnsupportedFileType;
    } else {
        facts = readWave(*data, &code, &reason);
    }
    if (!facts) {
        NSErrorSet(error, audioFileError(code, "The sound file “" + url->lastPathComponent() + "” cannot be played: " +
                                                   reason + "."));
        return false;
    }
    _channels = facts->channels;
    _sampleRate = facts->sampleRate;
    _duration = facts->duration;
    // Set only after all checks pass; prepareToPlay and play refuse until then.
    _loaded = true;
    return true;
}

AVAudioPlayer::~AVAudioPlayer() { cancelEnd(); }

// NaN would pass through clamp unchanged, so anything not finite becomes 0.
void AVAudioPlayer::setVolume(float volume) { _volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0; }

bool AVAudioPlayer::prepareToPlay() {
    _prepared = _loaded;
    return _prepared;
}

bool AVAudioPlayer::play() {
    if (!_loaded) return false;
    if (_playing) return true;
    _prepared = true;
    _playing = true;
    _startUptime = NSClock::uptime();
    // A position at the end starts the sound over instead of finishing at once.
    if (_position >= _duration) _position = 0;
    {
        auto session = AVAudioSession::sharedInstance();
        std::lock_guard lock(recordMutex());
        record().push_back({_path, _volume, _numberOfLoops, session->category(), session->isActive(), _startUptime});
    }
    if (_numberOfLoops >= 0) {
        // The rest of this pass plus the whole extra passes: with a duration of 2, a position of
        // 0.5 and 2 loops, the end comes after 5.5 seconds. A negative count schedules no end at
        // all.
        const NSTimeInterval left = _duration - _position + _duration * double(_numberOfLoops);
        // A weak reference, so the scheduled end does not keep a dropped player alive.
        auto weak = NSWeak(this);
        _endTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(left, [weak] {
            if (auto player = weak.lock()) player->finish();
        });
    }
    return true;
}

void AVAudioPlayer::stop() {
    if (!_playing) return;
    // Must come before _playing is cleared, since currentTime returns the old _position for a
    // player that is not playing.
    _position = currentTime();
    _playing = false;
    _prepared = false;
    cancelEnd();
}

NSTimeInterval AVAudioPlayer::currentTime() const {
    if (!_playing || _duration <= 0) return _position;
    // Wraps over the loops: started at 0.5 in a 2-second sound, 4 seconds later it is at 0.5
    // again. The test above keeps a zero duration out of fmod, which would give NaN.
    return std::fmod(_position + (NSClock::uptime() - _startUptime), _duration);
}

void AVAudioPlayer::finish() {
    // The block is already running, so there is nothing left to cancel. All state is reset before
    // the delegate is called, which lets it call play again from the callback.
    _endTask = 0;
    _playing = false;
    _position = 0;
    // Holds the player through the callback, in case the delegate drops the last other reference
    // to it.
    auto keep = self<AVAudioPlayer>();
    if (auto delegate = _delegate.lock()) delegate->audioPlayerDidFinishPlaying(*this, true);
}

void AVAudioPlayer::cancelEnd() {
    if (_endTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_endTask);
    _endTask = 0;
}

std::vector<AVAudioPlayback> AVAudioPlayer::playbackRecord() {
    std::lock_guard lock(recordMutex());
    // Returns a copy made under the lock, so callers can read it while other plays are recorded.
    return record();
}

void AVAudioPlayer::clearPlaybackRecord() {
    std::lock_guard lock(recordMutex());
    record().clear();
}
