#pragma once
// A zip archive written with minizip (deflate, no password, no AES). createZipFileAtPath writes a new archive
// (an older file at the path is replaced) with the content of a folder; keepParentDirectory puts every entry
// under "<folder name>/". Symbolic links are left out, so an archive never takes in what lies outside the
// folder. On any failure the partial archive is removed and the error says what failed. Any thread; one
// archive per call.

#include <string>
#include <vector>

class SAZipArchive {
public:
    struct Result {
        bool ok = false;
        std::string error;  // empty when ok
        size_t entries = 0;
    };

    // Default deflate level of the platform's archiver.
    static constexpr int kDefaultLevel = -1;

    static Result createZipFileAtPath(const std::string& path, const std::string& directoryPath,
                                      bool keepParentDirectory, int level = kDefaultLevel);
    // The names of the entries of an archive in their order; empty when it cannot be read.
    static std::vector<std::string> entryNamesOfArchive(const std::string& path);
    // One entry's bytes; false when the archive or the entry cannot be read.
    static bool readEntry(const std::string& path, const std::string& entryName, std::string& bytes);
};
