#pragma once
// A player of one sound file. Nothing is heard: the player reads and checks the file, keeps the
// timing of playback on the main run loop's clock, and every start of playback is written to a
// process-wide record (playbackRecord) that tests read and clear.
//
// Files: RIFF/WAVE with PCM samples (integer 8, 16, 24 or 32 bits, float 32 or 64 bits, plain or
// extensible format), and ADTS AAC (every frame whole and decodable; the duration counts the frames, the
// encoder's priming included). A missing or unreadable file, another format or a broken WAVE or AAC file fails
// initWithContentsOfURL with an error in NSOSStatusErrorDomain carrying the platform's audio-file
// status (AVAudioFileErrorUnspecified, ...UnsupportedFileType, ...InvalidFile: a broken file of a known kind).
//
// Playback: play starts at the current time and runs the rest of the sound, then numberOfLoops more
// times (a negative count: until stopped); at the end the player stops, its current time goes back to
// 0 and the delegate hears audioPlayerDidFinishPlaying with true. stop keeps the current time and
// tells the delegate nothing. A player that goes away stops. Main thread only (the record: any thread).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AVFoundation/AVAudioSession.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"

#include "Foundation/Forward.h"

class AVAudioPlayer;

// The platform's audio-file status codes ('wht?', 'typ?', 'dta?').
inline constexpr long AVAudioFileErrorUnspecified = 2003334207;
inline constexpr long AVAudioFileErrorUnsupportedFileType = 1954115647;
inline constexpr long AVAudioFileErrorInvalidFile = 1685348671;

class AVAudioPlayerDelegate {
public:
    virtual ~AVAudioPlayerDelegate() = default;
    // The sound (with its loops) played to its end; not called after stop.
    virtual void audioPlayerDidFinishPlaying(AVAudioPlayer&, bool /*successfully*/) {}
    // The sound could not be decoded while playing (a file that read well at init never fails here).
    virtual void audioPlayerDecodeErrorDidOccur(AVAudioPlayer&, const NSError& /*error*/) {}
};

// One start of playback, as it would have been heard.
struct AVAudioPlayback {
    std::string path;  // the file's path
    float volume = 1;
    long numberOfLoops = 0;
    AVAudioSessionCategory category;  // the shared session's category at the start
    bool sessionActive = false;
    NSTimeInterval uptime = 0;  // NSClock::uptime() at the start
};

class AVAudioPlayer : public NSObject {
public:
    using Ptr = std::shared_ptr<AVAudioPlayer>;

    // False, with *error, when the file cannot be read as a sound (see the top).
    bool initWithContentsOfURL(const std::shared_ptr<NSURL>& url, NSError* error = nullptr);
    ~AVAudioPlayer() override;

    const std::shared_ptr<NSURL>& url() const { return _url; }
    // Seconds of one pass of the sound.
    NSTimeInterval duration() const { return _duration; }
    unsigned numberOfChannels() const { return _channels; }
    double sampleRate() const { return _sampleRate; }

    // 0...1 (clamped), 1 until set.
    float volume() const { return _volume; }
    void setVolume(float volume);
    // Extra passes after the first; negative: until stopped.
    long numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(long loops) { _numberOfLoops = loops; }
    std::weak_ptr<AVAudioPlayerDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<AVAudioPlayerDelegate> delegate) { _delegate = std::move(delegate); }

    // Readies the sound; true once the file was read.
    bool prepareToPlay();
    bool isPrepared() const { return _prepared; }
    // Starts playback (true); already playing: goes on, true, nothing recorded. False for a player
    // whose init failed.
    bool play();
    void stop();
    // Stops where it is, to go on from there at the next play; the player stays ready.
    void pause() { stop(); }
    bool isPlaying() const { return _playing; }
    // Seconds into the current pass.
    NSTimeInterval currentTime() const;

    // Every start of playback of the process so far, oldest first; clearing starts a new record.
    static std::vector<AVAudioPlayback> playbackRecord();
    static void clearPlaybackRecord();

private:
    void finish();
    void cancelEnd();

    std::shared_ptr<NSURL> _url;
    std::string _path;
    NSTimeInterval _duration = 0;
    unsigned _channels = 0;
    double _sampleRate = 0;
    float _volume = 1;
    long _numberOfLoops = 0;
    std::weak_ptr<AVAudioPlayerDelegate> _delegate;
    bool _loaded = false;
    bool _prepared = false;
    bool _playing = false;
    NSTimeInterval _position = 0;      // the current time when playback last started or stopped
    NSTimeInterval _startUptime = 0;   // when playback last started
    uint64_t _endTask = 0;             // the scheduled end on the main run loop, 0: none
};
