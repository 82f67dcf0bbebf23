#pragma once
// Snapshots of the windows: a decoded picture at its own size as an 8-bit RGB PNG. The picture is converted
// straight into the encoder's rows and encoded into a file beside the path, which is then renamed into
// place, so a reader never sees half a picture. The writer's own thread takes the snapshots in order, so
// one never waits behind other work of the dispatch pool; it starts with the first snapshot.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct AVFrame;

class QZSSnapshotWriter {
public:
    // Told on the writer's thread why a snapshot could not be written.
    using Failure = std::function<void(const std::string& why)>;

    QZSSnapshotWriter() = default;
    // Writes what was submitted, then ends the thread.
    ~QZSSnapshotWriter();
    QZSSnapshotWriter(const QZSSnapshotWriter&) = delete;
    QZSSnapshotWriter& operator=(const QZSSnapshotWriter&) = delete;

    // Takes the frame (a reference of its own, freed once written). Any thread.
    void submit(AVFrame* frame, std::string path, Failure failed);

    // The snapshot on the calling thread: false with why in *error, and no file left behind.
    static bool write(const AVFrame& frame, const std::string& path, std::string* error);

private:
    struct Job {
        AVFrame* frame;
        std::string path;
        Failure failed;
    };
    void run();

    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<Job> _jobs;
    bool _ending = false;
    std::thread _thread;
};
