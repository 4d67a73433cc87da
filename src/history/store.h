// The history store: one SQLite file (WAL) with the units, per-second samples (7 days), per-minute and
// per-ten-minute rollups and events (2 years). Writes are batched in a transaction that commit() ends; reads see
// what was committed, also from other processes. Every statement is prepared once with bound values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history_values.h"

namespace history {

inline constexpr std::int64_t SampleRetentionMs = 7LL * 24 * 3600 * 1000;
inline constexpr std::int64_t RollupRetentionMs = 2LL * 366 * 24 * 3600 * 1000;
// Losses (or faults) that begin within this time of the end of the previous one are folded into it.
inline constexpr std::int64_t CoalesceWindowMs = 60 * 1000;
// A recorder that has not renewed its claim on a unit for this long is taken to be gone.
inline constexpr std::int64_t LeaseTimeoutMs = 15 * 1000;

struct StoreOptions {
    bool readOnly = false;        // open an existing store for reading only; never create or migrate
    std::int64_t maxBytes = 0;    // the file never grows past about this (0: no limit)
};

class Store {
public:
    // Opens (or creates, with its folder) the store at `path`; ":memory:" for a private one. A file that
    // is not a database or is damaged is moved aside ("<path>.damaged-<date>") and a new one started; a
    // store of a newer schema is left untouched and history is off; an empty path (no home folder) gives
    // a store that is off. Never throws: see health().
    explicit Store(std::string path, StoreOptions options = {});
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const std::string& path() const { return path_; }
    Health health() const;
    // What the faces show the user once: a store moved aside, recording paused, a newer schema. Empty
    // when there is nothing new to say; each notice is given once.
    std::string takeNotice();

    // The switch: off deletes everything kept and stays off (a file beside the store says so) until
    // turned on again. TEMPRAVOX_HISTORY=off also keeps recording off, without deleting.
    bool recordingEnabled() const;
    void setRecordingEnabled(bool enabled);
    bool deleteAll();

    // Reading. Each read gives nullopt (false) when the store could not be read: no store, or SQLite
    // failed; a unit the store does not know reads as empty. A row whose time or values are out of any
    // sane range (a damaged store) is skipped and counted in rowsSkipped().
    std::optional<std::vector<std::u16string>> units() const;
    std::optional<std::vector<Event>> events(const std::u16string& serial, std::int64_t fromMs,
                                             std::int64_t toMs) const;
    // Exactly columnCount columns spanning [fromMs, toMs) on ColumnGrid's edges: from the ten-minute
    // or minute rollups where a column is that wide (their counts and min/max are exact), from the
    // samples otherwise.
    std::optional<std::vector<Column>> columns(const std::u16string& serial, std::int64_t fromMs, std::int64_t toMs,
                                               int columnCount) const;
    std::optional<Summary> summary(const std::u16string& serial, std::int64_t fromMs, std::int64_t toMs) const;
    // Each kept sample of [fromMs, toMs) in time order; the callback returns false to stop. False when
    // the read failed (the samples before the failure were handed over).
    bool forEachSample(const std::u16string& serial, std::int64_t fromMs, std::int64_t toMs,
                       const std::function<bool(const Sample&)>& callback) const;
    std::int64_t rowsSkipped() const;

    // Writing, for recorders and faces. Each write joins the open batch; commit() ends it. A failed
    // write pauses recording (one notice) and drops the batch; the next commit tries again.
    bool writable() const;
    // A claim on recording `serial`: held by one owner (a token of the caller's) at a time, renewed at
    // each commit while held. Its holder's process holds a lock the kernel drops when it ends, so the
    // claim of a process that is gone is taken over at once; where that lock cannot be had, a claim not
    // renewed for LeaseTimeoutMs (or renewed in the future) may be taken over.
    struct Claim {
        bool held = false;
        // Held from a holder that did not release it (killed, or lapsed): that holder's pid.
        std::optional<long long> takenFromPid;
    };
    Claim claim(const std::u16string& serial, std::uint64_t owner, std::int64_t nowMs);
    void release(const std::u16string& serial, std::uint64_t owner);
    std::optional<long long> claimHolderPid(const std::u16string& serial) const;
    // Whether some live owner holds the claim on `serial` (renewed within LeaseTimeoutMs of nowMs, not
    // in the future, and its lock held): it records the unit. Also on a read-only store.
    bool claimLive(const std::u16string& serial, std::int64_t nowMs) const;
    void appendSample(const std::u16string& serial, const Sample& sample);
    // Adds the event, or folds it into the last one of its kind (see CoalesceWindowMs); returns the
    // event as stored.
    Event appendEvent(const std::u16string& serial, const Event& event);
    // Writes the batch in one transaction: the samples, the rollups of the minutes they fall in, and
    // what is past its retention pruned. False when the write failed. A paused store tries again here
    // (and in claim) on a back-off from 1 s to a minute, opening the store again if it could not be.
    bool commit(std::int64_t nowMs);

    class Impl;  // the layer's own (store_impl.h)

private:
    std::string path_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace history
