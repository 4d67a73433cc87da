// The kernel's word on who records a unit: one byte per unit id locked in a file beside the store
// ("<store>.lock"), with a lock the kernel drops when the holder's process ends, however it ends (an
// open file description lock on Linux, a byte-range lock on Windows). Each open store has its own, so
// two stores in one process exclude each other as two processes do.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace history {

class LeaseLock {
public:
    LeaseLock() = default;
    ~LeaseLock();
    LeaseLock(const LeaseLock&) = delete;
    LeaseLock& operator=(const LeaseLock&) = delete;

    // Opens (or creates, unless readOnly) the lock file. Without one every answer below is nullopt:
    // the lease then lapses by time alone.
    void open(const std::string& path, bool readOnly);
    void close();

    // Takes the unit's lock or keeps it: true when this store holds it, false when another does.
    std::optional<bool> take(std::int64_t unit);
    void drop(std::int64_t unit);
    bool holds(std::int64_t unit) const { return held_.contains(unit); }
    void dropAll();
    // Whether a store other than this one holds the unit's lock.
    std::optional<bool> heldElsewhere(std::int64_t unit) const;

private:
#ifdef _WIN32
    void* file_ = nullptr;  // HANDLE
#else
    int file_ = -1;
#endif
    std::set<std::int64_t> held_;
};

}  // namespace history
