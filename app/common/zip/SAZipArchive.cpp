/*
 * Packs a folder into a zip archive and reads entry names or single entries back. Writing runs in
 * two passes: collectEntries first lists the folder's content as source and name pairs, then
 * writeEntry streams each pair into one open zip handle through a shared buffer. The first error
 * message is kept in the result, and later cleanup steps do not overwrite it. The archive is
 * written under a temporary name and takes its final one only after the handle is closed without
 * error.
 */
#include "common/zip/SAZipArchive.h"

#include <zip.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace sazip {

// One buffer of this size serves all entries of an archive, so memory use does not grow with file
// size.
constexpr size_t kZipChunk = 256 * 1024;

struct Entry {
    fs::path source;  // empty for a folder entry
    std::string name;
};

// Regular files and empty folders below the folder, by name so archives come out the same each time;
// links are not followed.
bool collectEntries(const fs::path& folder, const std::string& prefix, std::vector<Entry>& entries,
                    std::string& error) {
    std::error_code ec;
    std::vector<fs::directory_entry> children;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) children.push_back(*it);
    if (ec) {
        error = "cannot list " + folder.string() + ": " + ec.message();
        return false;
    }
    std::sort(children.begin(), children.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& child : children) {
        // symlink_status looks at the link itself, so a link is neither a regular file nor a
        // folder here and falls through both branches below.
        const fs::file_status status = child.symlink_status(ec);
        if (ec) continue;
        const std::string name = prefix + child.path().filename().string();
        if (fs::is_regular_file(status)) {
            entries.push_back({child.path(), name});
        } else if (fs::is_directory(status)) {
            // The count before the recursion shows whether the folder added anything. Files imply
            // their folders through their names, so just a folder that added nothing needs its own
            // entry: an empty "new" under the prefix "docs/" becomes "docs/new/". A folder holding
            // nothing but links counts as empty too.
            const size_t before = entries.size();
            if (!collectEntries(child.path(), name + "/", entries, error)) return false;
            if (entries.size() == before) entries.push_back({{}, name + "/"});
        }
    }
    return true;
}

zip_fileinfo fileInfoOf(const fs::path& source) {
    zip_fileinfo info{};
    // The current time stands in for folder entries and for files whose modification time cannot
    // be read.
    std::time_t when = std::time(nullptr);
    std::error_code ec;
    if (!source.empty()) {
        const auto written = fs::last_write_time(source, ec);
        if (!ec)
            when = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    }
    std::tm local{};
    localtime_r(&when, &local);
    info.tmz_date.tm_sec = unsigned(local.tm_sec);
    info.tmz_date.tm_min = unsigned(local.tm_min);
    info.tmz_date.tm_hour = unsigned(local.tm_hour);
    info.tmz_date.tm_mday = unsigned(local.tm_mday);
    info.tmz_date.tm_mon = unsigned(local.tm_mon);
    // tm_year counts from 1900, so 124 becomes 2024. The month stays zero-based, as minizip
    // expects it.
    info.tmz_date.tm_year = unsigned(local.tm_year + 1900);
    return info;
}

bool writeEntry(zipFile zip, const Entry& entry, int level, std::vector<char>& buffer, std::string& error) {
    const zip_fileinfo info = fileInfoOf(entry.source);
    std::error_code ec;
    const uintmax_t size = entry.source.empty() ? 0 : fs::file_size(entry.source, ec);
    // Sizes that do not fit the 32-bit fields need the zip64 form, which must be chosen before any
    // data is written: a 4 GiB file (4294967296 bytes) gives 1, a 100 MiB file 0. A failed
    // file_size returns the largest value, hence the check of ec first.
    const int zip64 = !ec && size >= 0xffffffffu ? 1 : 0;
    // Folder entries are stored with method 0 and carry no data. The negative window bits select
    // raw deflate without a zlib header, as the zip format requires.
    if (zipOpenNewFileInZip3_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                entry.source.empty() ? 0 : Z_DEFLATED, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, zip64) != ZIP_OK) {
        error = "cannot add " + entry.name;
        return false;
    }
    bool ok = true;
    if (!entry.source.empty()) {
        std::ifstream in(entry.source, std::ios::binary);
        if (!in) {
            error = "cannot read " + entry.source.string();
            ok = false;
        }
        // The last read usually comes up short and sets the stream's fail bit, but gcount still
        // reports its bytes, so they are written before the loop ends. A 600 KiB file goes out as
        // 256, 256 and 88 KiB.
        while (ok && in) {
            in.read(buffer.data(), std::streamsize(buffer.size()));
            const std::streamsize got = in.gcount();
            if (got > 0 && zipWriteInFileInZip(zip, buffer.data(), unsigned(got)) != ZIP_OK) {
                error = "cannot write " + entry.name;
                ok = false;
            }
        }
        // Reaching the end of the file sets the eof and fail bits but not bad, so this catches
        // real read errors alone.
        if (ok && in.bad()) {
            error = "cannot read " + entry.source.string();
            ok = false;
        }
    }
    // The close stands left of the test of ok so that it also runs after a failed read or write;
    // the earlier message is then kept.
    if (zipCloseFileInZip(zip) != ZIP_OK && ok) {
        error = "cannot finish " + entry.name;
        ok = false;
    }
    return ok;
}

}  // namespace sazip


SAZipArchive::Result SAZipArchive::createZipFileAtPath(const std::string& path, const std::string& directoryPath,
                                                       bool keepParentDirectory, int level) {
    Result result;
    std::error_code ec;
    fs::path folder(directoryPath);
    if (!fs::is_directory(fs::symlink_status(folder, ec))) {
        result.error = "not a folder: " + directoryPath;
        return result;
    }
    std::string prefix;
    if (keepParentDirectory) {
        // A trailing slash leaves filename() empty: "/a/docs/" takes "docs" from its parent path,
        // while "/a/docs" gives it directly.
        fs::path base = folder.filename().empty() ? folder.parent_path().filename() : folder.filename();
        prefix = base.string() + "/";
    }
    std::vector<sazip::Entry> entries;
    if (!sazip::collectEntries(folder, prefix, entries, result.error)) return result;
    // An empty folder still yields its own "docs/" entry when the parent is kept; otherwise the
    // archive is made with no entries and counts as a success.
    if (entries.empty() && !prefix.empty()) entries.push_back({{}, prefix});

    // Written beside the target and moved over it at the end: a failed write never leaves a partial
    // archive under the final name, and the older archive goes only when the new one is whole.
    const std::string partial = path + ".partial";
    fs::remove(partial, ec);
    zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        result.error = "cannot create " + path + ": " + std::strerror(errno);
        fs::remove(partial, ec);
        return result;
    }
    std::vector<char> buffer(sazip::kZipChunk);
    bool ok = true;
    for (const sazip::Entry& entry : entries) {
        if (!sazip::writeEntry(zip, entry, level, buffer, result.error)) {
            ok = false;
            break;
        }
    }
    // Closing writes the central directory, so it must come before the rename, and it runs after a
    // failed entry as well to release the handle.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        result.error = "cannot finish " + path;
        ok = false;
    }
    if (ok) {
        // Both names lie in the same folder, so the move stays within one file system and replaces
        // an existing file.
        fs::rename(partial, path, ec);
        if (ec) {
            result.error = "cannot replace " + path + ": " + ec.message();
            ok = false;
        }
    }
    if (!ok) {
        fs::remove(partial, ec);
        return result;
    }
    result.ok = true;
    // Folder entries are counted along with the files.
    result.entries = entries.size();
    return result;
}

std::vector<std::string> SAZipArchive::entryNamesOfArchive(const std::string& path) {
    std::vector<std::string> names;
    unzFile unz = unzOpen64(path.c_str());
    if (!unz) return names;
    // The end of the list is reported as a status other than UNZ_OK. An error ends the loop in the
    // same way, and the names gathered so far are returned.
    for (int status = unzGoToFirstFile(unz); status == UNZ_OK; status = unzGoToNextFile(unz)) {
        unz_file_info64 info{};
        char name[4096];
        if (unzGetCurrentFileInfo64(unz, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        names.emplace_back(name);
    }
    unzClose(unz);
    return names;
}

// The bytes arrive in chunks, so some may already be in place when a later chunk or the CRC check
// fails; callers must go by the return value, not by whether bytes is empty.
bool SAZipArchive::readEntry(const std::string& path, const std::string& entryName, std::string& bytes) {
    bytes.clear();
    unzFile unz = unzOpen64(path.c_str());
    if (!unz) return false;
    // The 1 asks for a case-sensitive match. Locating makes the entry the current one, which is
    // what unzOpenCurrentFile then opens.
    bool ok = unzLocateFile(unz, entryName.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(unz) == UNZ_OK;
    if (ok) {
        char buffer[64 * 1024];
        int got = 0;
        while ((got = unzReadCurrentFile(unz, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(got));
        // The CRC is checked when the entry is closed.
        ok = got == 0 && unzCloseCurrentFile(unz) == UNZ_OK;
    }
    // Reached after failures as well; an entry left open by a failed read is closed along with the
    // archive.
    unzClose(unz);
    return ok;
}
