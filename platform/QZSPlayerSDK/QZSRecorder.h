#pragma once
// A window's recording: the device's H.264 access units (Annex B) remuxed as they come into a fragmented MP4
// file with libavformat (a fragment from each keyframe to the next, on the disk once the next begins); nothing
// is decoded or encoded again. The file is made at open under a temporary name beside it ("<path>.part"),
// never over an existing file (a temporary file left by a process that ended mid-file is removed first; the one
// a living recorder writes is locked), and takes its own name with its first whole fragment: a recording cut by the
// end of the process plays up to its last whole fragment, and one cut before that leaves only the
// temporary file, which no album lists. Used on the window's connection thread.
//
// A download is written the other way (Options): one whole MP4 (its index at the end), under the temporary name
// until it is finished, so a download stopped or cut leaves nothing under its name; with the device's sound,
// which MP4 cannot carry as PCM in this libavformat, encoded as AAC (the pictures are still not encoded again).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QZSRecorder {
public:
    // Whether a name a caller gave is one plain file name, which stays in the folder it is joined to
    // (Foundation's NimbravaIsSafePathComponent).
    static bool isPlainFileName(const std::string& name);
    struct Options {
        bool fragmented = true;  // false: a whole file, named when finished
        bool sound = false;      // a sound track of the device's 16-bit mono PCM at 8000 a second, as AAC
    };
    // Makes the file; nullptr and *error when it cannot be made.
    static std::unique_ptr<QZSRecorder> open(const std::string& path, std::string* error);
    static std::unique_ptr<QZSRecorder> open(const std::string& path, std::string* error, Options options);
    ~QZSRecorder();  // an unfinished file is removed
    QZSRecorder(const QZSRecorder&) = delete;
    QZSRecorder& operator=(const QZSRecorder&) = delete;

    // Adds a unit. Pictures start at the first keyframe that carries its parameter sets (units before it are
    // skipped); width and height are the stream's picture size. False when writing failed: the recording is
    // then over and the file is removed at destruction.
    bool write(const std::vector<uint8_t>& unit, bool keyframe, uint64_t timestampMicroseconds, int width, int height);
    // Adds sound (little-endian samples) that plays from the moment; kept only once pictures have begun, and
    // only with the option. False when writing failed.
    bool writeSound(const std::vector<uint8_t>& pcm, uint64_t timestampMicroseconds);
    // Closes the file; false when nothing was recorded or writing failed (the file is removed).
    bool finish();

    const std::string& path() const { return _path; }
    // Where the bytes are now: the temporary name until the first whole fragment, then the path.
    const std::string& currentPath() const { return _named ? _path : _partPath; }
    static std::string partPathOf(const std::string& path) { return path + ".part"; }
    bool hasPictures() const { return _pictures > 0; }
    uint64_t pictures() const { return _pictures; }
    // Whether a write failed because the disk (or the account's quota) had no room left.
    bool ranOutOfSpace() const;
    // Tests: writes past this many bytes of the file fail, as on a full disk.
    static void setWriteLimitForTesting(size_t bytes);

private:
    struct Muxer;
    struct Sound;
    QZSRecorder(std::string path, int file, Options options);
    // Removes a temporary file that no recorder holds any more (its process ended mid-file).
    static bool removeLeftover(const std::string& part);
    bool writeSoundPackets(bool flush);
    bool drainSound();
    bool start(const std::vector<uint8_t>& keyframe, int width, int height);
    // The file under its own name; false when that name was taken meanwhile or the rename failed.
    bool takeName();

    Options _options;
    std::unique_ptr<Sound> _sound;
    std::string _path;
    std::string _partPath;
    bool _named = false;
    int _file = -1;
    std::unique_ptr<Muxer> _muxer;
    bool _failed = false;
    bool _finished = false;
    uint64_t _pictures = 0;
    uint64_t _firstTimestamp = 0;
    int64_t _lastPts = -1;
};
