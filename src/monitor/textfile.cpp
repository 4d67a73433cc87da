/*
 * Writes the text to a temporary file beside the target, syncs and closes it, and only then
 * renames it into place. Sharing a directory keeps the rename within one file system. A failure
 * after the open removes the temporary file and leaves the reason in `error`.
 */
#include "monitor/textfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace monitor {

namespace {

bool SyncToDisk(std::FILE* file)
{
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

}  // namespace

bool WriteTextfile(const std::string& directory, const std::string& text, std::string& error)
{
    const std::filesystem::path folder(directory);
    // The collector reads only *.prom, so the temporary name is never taken for metrics.
    const std::filesystem::path temporary = folder / (std::string(TextfileName) + ".tmp");
    std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
    if (!file) {
        error = temporary.string() + ": " + std::strerror(errno);
        return false;
    }
    // The order matters: fflush moves stdio's buffer to the system, and only what is there can be
    // synced.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0 &&
                         SyncToDisk(file);
    const int writeErrno = errno;
    // fclose stands first so that the file is closed after a failed write too; it may change
    // errno, hence the copy above.
    if (std::fclose(file) != 0 || !written) {
        error = temporary.string() + ": " + std::strerror(written ? errno : writeErrno);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, folder / TextfileName, renamed);
    if (renamed) {
        error = (folder / TextfileName).string() + ": " + renamed.message();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

}  // namespace monitor
