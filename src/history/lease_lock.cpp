/*
 * Marks a unit as taken by locking one byte of a shared file, at the offset that equals the unit's
 * id. The locks belong to the open file, so closing it drops them all, and held_ lists the ones
 * this object took. Both platform branches give the same three answers: true, false, or nullopt
 * when the lock cannot tell, as before open or for an id out of range.
 */
#include "history/lease_lock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace history {

namespace {

// Unit ids are the store's row ids: a byte offset each. One outside this range (a damaged row) is
// left to the lease's time.
bool Lockable(std::int64_t unit)
{
    return unit >= 0 && unit < (std::int64_t{1} << 40);
}

}  // namespace

LeaseLock::~LeaseLock()
{
    close();
}

void LeaseLock::dropAll()
{
    // Takes the first element afresh each time because drop erases it from held_, which would
    // invalidate a running iterator. The loop ends even if an unlock fails, since the erase comes
    // first.
    while (!held_.empty())
        drop(*held_.begin());
}

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& utf8)
{
    // The first call only measures. The length is passed explicitly, so no terminator is counted;
    // the wstring brings its own.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

OVERLAPPED At(std::int64_t unit)
{
    OVERLAPPED at{};
    // The offset goes in as two 32-bit halves: unit 2^32 + 5 gives Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(unit & 0xffffffff);
    at.OffsetHigh = static_cast<DWORD>(unit >> 32);
    return at;
}

}  // namespace

void LeaseLock::open(const std::string& path, bool readOnly)
{
    close();
    const HANDLE file = CreateFileW(Wide(path).c_str(), readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    readOnly ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed open is stored as nullptr, since INVALID_HANDLE_VALUE is not null and would pass
    // the `!file_` tests.
    file_ = file == INVALID_HANDLE_VALUE ? nullptr : file;
}

void LeaseLock::close()
{
    if (file_)
        CloseHandle(file_);  // drops every lock of this handle
    file_ = nullptr;
    held_.clear();
}

std::optional<bool> LeaseLock::take(std::int64_t unit)
{
    if (!file_ || !Lockable(unit))
        return std::nullopt;
    if (held_.contains(unit))
        return true;
    OVERLAPPED at = At(unit);
    // Fails at once instead of waiting for the holder. Only a lock violation means the unit is
    // taken; another error leaves the question open.
    if (LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        held_.insert(unit);
        return true;
    }
    if (GetLastError() == ERROR_LOCK_VIOLATION)
        return false;
    return std::nullopt;
}

void LeaseLock::drop(std::int64_t unit)
{
    // Only a lock listed in held_ is released. As close empties the set, file_ is open whenever
    // this passes.
    if (!held_.erase(unit))
        return;
    OVERLAPPED at = At(unit);
    UnlockFileEx(file_, 0, 1, 0, &at);
}

std::optional<bool> LeaseLock::heldElsewhere(std::int64_t unit) const
{
    if (!file_ || !Lockable(unit))
        return std::nullopt;
    // Needed before the probe: a shared lock may be laid over this handle's own exclusive one, and
    // the unlock after it would release the exclusive lock first.
    if (held_.contains(unit))
        return false;
    // A shared lock is refused only while some handle holds the exclusive one; taken, it goes again.
    OVERLAPPED at = At(unit);
    if (LockFileEx(file_, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        UnlockFileEx(file_, 0, 1, 0, &at);
        return false;
    }
    if (GetLastError() == ERROR_LOCK_VIOLATION)
        return true;
    return std::nullopt;
}

#else

namespace {

struct flock Range(short type, std::int64_t unit)
{
    struct flock range{};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(unit);
    range.l_len = 1;
    return range;  // l_pid stays 0, as open file description locks want
}

}  // namespace

void LeaseLock::open(const std::string& path, bool readOnly)
{
    close();
    // Only a writer creates the file; a reader without one gets -1, and later questions answer
    // nullopt.
    file_ = ::open(path.c_str(), readOnly ? O_RDONLY | O_CLOEXEC : O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    struct stat status{};
    if (file_ >= 0 && (fstat(file_, &status) != 0 || !S_ISREG(status.st_mode)))
        close();  // a folder or a device in its place: no lock to be had
}

void LeaseLock::close()
{
    if (file_ >= 0)
        ::close(file_);  // drops every lock of this open file
    file_ = -1;
    held_.clear();
}

std::optional<bool> LeaseLock::take(std::int64_t unit)
{
    if (file_ < 0 || !Lockable(unit))
        return std::nullopt;
    if (held_.contains(unit))
        return true;
    // A write lock needs a descriptor open for writing, so after a read-only open fcntl fails with
    // EBADF and the answer is nullopt.
    struct flock range = Range(F_WRLCK, unit);
    if (fcntl(file_, F_OFD_SETLK, &range) == 0) {
        held_.insert(unit);
        return true;
    }
    // POSIX allows either error for a conflicting lock.
    if (errno == EAGAIN || errno == EACCES)
        return false;
    return std::nullopt;
}

void LeaseLock::drop(std::int64_t unit)
{
    if (!held_.erase(unit))
        return;
    struct flock range = Range(F_UNLCK, unit);
    (void)fcntl(file_, F_OFD_SETLK, &range);
}

std::optional<bool> LeaseLock::heldElsewhere(std::int64_t unit) const
{
    if (file_ < 0 || !Lockable(unit))
        return std::nullopt;
    // Asks whether an exclusive lock could be placed, without placing it; fcntl sets l_type to
    // F_UNLCK if so. Locks of this same open file never conflict, so held_ need not be checked
    // here.
    struct flock range = Range(F_WRLCK, unit);
    if (fcntl(file_, F_OFD_GETLK, &range) != 0)
        return std::nullopt;
    return range.l_type != F_UNLCK;
}

#endif

}  // namespace history
