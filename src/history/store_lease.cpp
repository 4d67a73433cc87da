// Who records a unit: the lease row (owner, pid, renewed) and the kernel's lock beside the store.
#include <sqlite3.h>

#include "history/store.h"
#include "history/store_impl.h"

#ifdef _WIN32
#include <process.h>
#define TEMPRAVOX_GETPID _getpid
#else
#include <unistd.h>
#define TEMPRAVOX_GETPID getpid
#endif

namespace history {

namespace {

// Without the kernel's word: a lease not renewed for LeaseTimeoutMs has lapsed, and so has one renewed
// in the future (the clock set back since, or a damaged row).
bool Lapsed(std::int64_t renewedMs, std::int64_t nowMs)
{
    return renewedMs > nowMs || renewedMs < nowMs - LeaseTimeoutMs;
}

struct Holder {
    std::int64_t owner = 0;
    std::int64_t pid = 0;
    std::int64_t renewedMs = 0;
};

std::optional<Holder> HolderOf(Store::Impl& m, std::int64_t unit)
{
    auto& select = m.statement("SELECT owner, pid, renewed FROM lease WHERE unit = ?1");
    select.bind(1, unit);
    std::optional<Holder> holder;
    if (select.step())
        holder = Holder{select.int64(0), select.int64(1), select.int64(2)};
    select.reset();
    return holder;
}

}  // namespace

Store::Claim Store::claim(const std::u16string& serial, std::uint64_t owner, std::int64_t nowMs)
{
    Impl& m = *impl_;
    m.retryIfDue(nowMs);
    if (!writable())
        return {};
    const auto token = static_cast<std::int64_t>(owner);
    std::optional<std::int64_t> unit;
    bool lockTaken = false;
    try {
        WriteTransaction transaction(m);
        unit = m.unitId(serial, true);
        const std::optional<Holder> holder = HolderOf(m, *unit);
        const bool heldBefore = m.leases.holds(*unit);
        const std::optional<bool> locked = m.leases.take(*unit);
        lockTaken = locked == true && !heldBefore;
        // The lock newly taken: whoever held the lease is gone. Held already (by another recorder of this
        // store), or without a lock, the lease's time tells.
        const bool byTime = !holder || holder->owner == token || Lapsed(holder->renewedMs, nowMs);
        const bool mine = locked != false && (lockTaken || byTime);
        if (!mine) {
            transaction.commit();
            return {};
        }
        auto& upsert = m.statement("INSERT OR REPLACE INTO lease(unit, owner, pid, renewed) VALUES (?1, ?2, ?3, ?4)");
        upsert.bind(1, *unit).bind(2, token).bind(3, static_cast<std::int64_t>(TEMPRAVOX_GETPID())).bind(4, nowMs);
        upsert.step();
        transaction.commit();
        Claim claim{true, std::nullopt};
        if (holder && holder->owner != token)
            claim.takenFromPid = holder->pid;
        return claim;
    } catch (const sql::SqlError& error) {
        if (lockTaken)
            m.leases.drop(*unit);
        if (error.code() != SQLITE_BUSY)
            m.pause(error, nowMs);
        return {};
    }
}

void Store::release(const std::u16string& serial, std::uint64_t owner)
{
    Impl& m = *impl_;
    if (!m.readable())
        return;
    const auto known = m.unitIds.find(serial);
    if (known == m.unitIds.end())
        return;
    const std::int64_t unit = known->second;
    if (writable()) {
        try {
            auto& remove = m.statement("DELETE FROM lease WHERE unit = ?1 AND owner = ?2");
            remove.bind(1, unit).bind(2, static_cast<std::int64_t>(owner));
            remove.step();
        } catch (const sql::SqlError&) {
            // The claim then lapses by itself.
        }
    }
    m.leases.drop(unit);  // also while paused: another process may take over at once
}

std::optional<long long> Store::claimHolderPid(const std::u16string& serial) const
{
    Impl& m = *impl_;
    if (!m.readable())
        return std::nullopt;
    try {
        const auto unit = m.unitId(serial, false);
        if (!unit)
            return std::nullopt;
        const auto holder = HolderOf(m, *unit);
        return holder ? std::optional<long long>(holder->pid) : std::nullopt;
    } catch (const sql::SqlError&) {
        return std::nullopt;
    }
}

bool Store::claimLive(const std::u16string& serial, std::int64_t nowMs) const
{
    Impl& m = *impl_;
    if (!m.readable())
        return false;
    try {
        const auto unit = m.unitId(serial, false);
        if (!unit)
            return false;
        const auto holder = HolderOf(m, *unit);
        return holder && !Lapsed(holder->renewedMs, nowMs) && m.leases.heldElsewhere(*unit).value_or(true);
    } catch (const sql::SqlError&) {
        return false;
    }
}

}  // namespace history
