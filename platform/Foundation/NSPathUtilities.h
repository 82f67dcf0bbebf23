#pragma once
// Where the application keeps its files. Everything lives under one home folder:
// $NIMBRAVA_HOME, else $XDG_DATA_HOME/NimbravaPro, else $HOME/.local/share/NimbravaPro. It is read anew
// on every call, so a test can point it at a fresh folder. The program refuses to start when none of the
// three is set (NimbravaPrepareHomeDirectory); a library user then gets the user's home from the user
// database, never a shared temporary folder.
//
// Nothing under the home is meant for other users: folders made there are 0700 and files written
// there 0600. Files written elsewhere (an export the user saves outside) get the usual 0666 less the umask.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

struct NSError;

std::string NSHomeDirectory();
std::string NSTemporaryDirectory();  // <home>/tmp/, with the platform's trailing slash
// The folder of the installed resources (the main bundle): $NIMBRAVA_RESOURCES, else the build's.
std::string NimbravaResourcesDirectory();
// The program, before it launches: makes the home (0700) and takes group and other access away from an
// existing one of this user. False, and *problem saying why, when there is no home or it cannot be made.
bool NimbravaPrepareHomeDirectory(std::string* problem);
// True for the home itself and everything below it.
bool NimbravaIsInHomeDirectory(const std::string& path);
// The one rule for a name made from outside values (an account, a serial, a file name a caller gave) before
// it is joined to a folder: one that is empty, ".", or holds "..", "/", "\\" or NUL could leave the folder,
// and is refused. The application and the player SDK both check with it.
bool NimbravaIsSafePathComponent(std::string_view component);

// Creates a folder and its parents (new ones in the home 0700); true when it exists afterwards.
bool NimbravaCreateDirectories(const std::string& path);
// The mode to create a file (0600 in the home, else 0666) or a folder (0700, else 0777) with; the
// umask applies on top.
mode_t NimbravaNewFileMode(const std::string& path);
mode_t NimbravaNewFolderMode(const std::string& path);

// Replaces a file so that a reader sees the old contents or the new, never a mix: the bytes go to a
// temporary file beside it ("<name>.tmp-<pid>-<random>"), which is flushed to disk (fsync), given the
// mode, then renamed over the target, and the folder is flushed. Without a mode the file gets 0600 in the
// home, else 0666 less the umask. False (and *error, when asked) on any failure; the old file stays.
bool NimbravaWriteFileAtomically(const std::string& path, const std::string& bytes,
                                 std::optional<mode_t> mode = std::nullopt, NSError* error = nullptr);
// The same, but only where no file is yet: false with EEXIST when one is, which stays as it was. A reader
// never sees the file half written.
bool NimbravaCreateFileExclusively(const std::string& path, const std::string& bytes, mode_t mode,
                                   NSError* error = nullptr);
// Writes in place (not atomically); a new file gets NimbravaNewFileMode. False and *posixCode on failure.
bool NimbravaWriteFile(const std::string& path, const std::string& bytes, int* posixCode = nullptr);
// Renames source to destination unless destination exists (false with EEXIST then); never replaces.
bool NimbravaRenameWithoutReplacing(const std::string& source, const std::string& destination,
                                    int* posixCode = nullptr);
// Removes the temporary files that writes to path left behind and will never rename: those of this
// process, of a process that is gone, or older than ten minutes. Call it holding the file's lock, so
// that no write of this process is under way.
void NimbravaRemoveStaleTemporaryFiles(const std::string& path);

// An exclusive lock between processes (flock) on a lock file, held for the life of the object. The
// folder must exist; where the lock file cannot be opened the object holds nothing (locked() false).
class NimbravaFileLock {
public:
    explicit NimbravaFileLock(const std::string& lockPath);
    ~NimbravaFileLock();
    NimbravaFileLock(const NimbravaFileLock&) = delete;
    NimbravaFileLock& operator=(const NimbravaFileLock&) = delete;
    bool locked() const { return _fd >= 0; }
    // The lock, where the lock file's folder exists; nil otherwise (a read of a home without the folder has
    // nothing to guard, and must not create it).
    static std::unique_ptr<NimbravaFileLock> ifFolderExists(const std::string& lockPath);

private:
    int _fd = -1;
};

// Tests only: called after the temporary file is complete and before the rename. Returning false stops
// the write there, as a crash at that moment would, leaving the temporary file behind.
void NimbravaSetAtomicWriteInterruption(std::function<bool(const std::string& temporaryPath)> hook);
// Tests only (they run as root, so folder modes cannot make a rename fail): asked before every
// NimbravaRenameWithoutReplacing; a non-zero answer is the errno it fails with.
void NimbravaSetRenameFailure(std::function<int(const std::string& source)> hook);
