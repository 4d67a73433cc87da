// A history store built from the input, then opened, read, recorded into and read again, as the faces
// and the recorder do. Input: a mode byte (0 rows, 1 rows and the file then cut short, otherwise the rest
// is the whole file), then for rows: the schema version (i32), the file's length once cut (u16, in 16
// bytes), the clock (u32 ms after 2026-12-01), and rows until the input ends: a table byte (0 unit,
// 1 sample, 2 minute, 3 ten minutes, 4 event, 5 lease; modulo 6), a byte of NULL bits (bit i: the
// row's i-th value after the unit is NULL), the unit id (u8) and the row's values (i64 each; an
// event's kind a byte, one past the known ones an unknown kind; a unit's serial a length byte and its
// bytes). Besides the sanitizers: the store opens (or says why not), every read has exactly the columns
// asked for, and no count is negative.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

#include "fuzz_input.h"
#include "history/history_values.h"
#include "history/recorder.h"
#include "history/sqlite_db.h"
#include "history/store.h"
#include "protocol/input_report.h"

namespace {

namespace fs = std::filesystem;
using history::sql::Database;

constexpr std::int64_t DayOneMs = 1796083200000LL;
constexpr std::int64_t Lowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t Highest = std::numeric_limits<std::int64_t>::max();

const char* const Kinds[] = {"unit-opened",   "unit-gone",       "signal-lost",     "signal-regained",
                             "antenna-fault", "antenna-cleared", "fix-lost",        "fix-regained",
                             "setting-changed", "factory-reset", "firmware-refused", "clock-set",
                             "recording-resumed", "from-a-later-version"};

// The tables' columns after the unit, and the statement that inserts a row.
struct Table {
    int values;
    const char* insert;
};
constexpr Table Tables[] = {
    {0, "INSERT OR IGNORE INTO unit(id, serial) VALUES (?1, ?2)"},
    {10, "INSERT OR IGNORE INTO sample(unit, t, flags, sats, cno, drift, lat, lon, alt, freq, bias)"
         " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"},
    {17, "INSERT OR IGNORE INTO minute VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15,"
         " ?16, ?17, ?18)"},
    {17, "INSERT OR IGNORE INTO tenminute VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14,"
         " ?15, ?16, ?17, ?18)"},
    {6, "INSERT OR IGNORE INTO event(unit, t, kind, duration, count, longest, last, detail, face)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'detail', 'fuzz')"},
    {3, "INSERT OR IGNORE INTO lease(unit, owner, pid, renewed) VALUES (?1, ?2, ?3, ?4)"},
};

void AddRow(Database& db, fuzz::Input& input)
{
    const int table = input.u8() % 6;
    const std::uint8_t nulls = input.u8();
    auto row = db.prepare(Tables[table].insert);
    row.bind(1, std::int64_t{input.u8()});
    if (table == 0) {
        const std::string serial = input.text(input.u8() % 32);
        row.bindBlob(2, serial.data(), serial.size());
    }
    for (int i = 0; i < Tables[table].values; ++i) {
        const int parameter = i + 2;
        if (table == 4 && i == 1) {
            row.bind(parameter, std::string_view(Kinds[input.u8() % std::size(Kinds)]));
        } else {
            const std::int64_t value = input.i64();
            if (i < 8 && (nulls >> i & 1))
                row.bindNull(parameter);
            else
                row.bind(parameter, value);
        }
    }
    row.step();
}

// What every face reads, with the rules that hold whatever the store holds.
void Read(const history::Store& store, std::int64_t nowMs, int columnCount)
{
    (void)store.claimHolderPid(u"FUZZ");
    const auto units = store.units();
    if (!units)
        return;
    int read = 0;
    for (const std::u16string& serial : *units) {
        if (++read > 4)
            break;
        (void)store.events(serial, Lowest, Highest);
        const std::pair<std::int64_t, std::int64_t> day{nowMs - 24 * 3600 * 1000, nowMs + 3600 * 1000};
        for (const auto& [fromMs, toMs] : {day, std::pair{Lowest, Highest}, std::pair{nowMs, nowMs - 1}}) {
            if (const auto columns = store.columns(serial, fromMs, toMs, columnCount)) {
                fuzz::check(columns->size() == static_cast<std::size_t>(columnCount));
                for (const history::Column& c : *columns)
                    fuzz::check(c.secondsLocked >= 0 && c.secondsAbsent >= 0 && c.secondsSignalLost >= 0 &&
                                c.secondsAntennaFault >= 0 && c.cno.count >= 0);
            }
            if (const auto summary = store.summary(serial, fromMs, toMs)) {
                fuzz::check(summary->secondsRecorded >= 0 && summary->losses >= 0);
                if (fromMs == day.first)  // the faces' spans; the text of any 64-bit span is not asked for
                    (void)history::SummaryText(*summary, nowMs);
            }
            int samples = 0;
            (void)store.forEachSample(serial, fromMs, toMs, [&](const history::Sample&) { return ++samples < 200; });
        }
        (void)store.claimLive(serial, nowMs);
        (void)store.claimHolderPid(serial);
    }
    fuzz::check(store.rowsSkipped() >= 0);
}

// A recorder on the first unit the store knows (or a new one): opened, a few seconds with a loss that
// folds into what the store holds, gone.
void Record(history::Store& store, std::int64_t& nowMs)
{
    const auto units = store.units();
    const std::u16string serial = units && !units->empty() ? units->front() : u"FUZZ";
    history::Recorder recorder(store, serial, "fuzz", [&] { return nowMs; });
    recorder.opened();
    for (int second = 0; second < 8; ++second) {
        const bool signal = second % 3 != 1;
        recorder.statusFlags(static_cast<std::uint8_t>(protocol::StatusAntennaOk | (signal ? protocol::StatusGpsSignalOk : 0)));
        nowMs += 1000;
        recorder.tick();
    }
    recorder.gone();
}

}  // namespace

// A folder of this run's own, in memory where the machine has that (a store's writes then cost no disk
// time); and an empty store of the current schema to start each input from.
const fs::path& Folder()
{
    static const fs::path folder = [] {
        const fs::path memory = "/dev/shm";
        std::error_code error;
        const fs::path base = fs::is_directory(memory, error) ? memory : fs::temp_directory_path();
        return base / ("tempravox-store-fuzz-" + std::to_string(getpid()));
    }();
    return folder;
}

const fs::path& EmptyStore()
{
    static const fs::path made = [] {
        const fs::path path = Folder().string() + "-empty.sqlite";
        fs::remove(path);
        { history::Store store(path.string()); }
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Folder(), ignored);
            for (const char* suffix : {"-empty.sqlite", "-empty.sqlite.lock"})
                fs::remove(Folder().string() + suffix, ignored);
        });
        return path;
    }();
    return made;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& empty = EmptyStore();
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    const std::string path = (Folder() / "history.sqlite").string();

    fuzz::Input input(data, size);
    const int mode = input.u8();
    std::int64_t nowMs = DayOneMs;
    if (mode <= 1) {
        const std::int32_t version = input.i32();
        const std::uintmax_t cutTo = std::uintmax_t{input.u16()} * 16;
        nowMs += static_cast<std::uint32_t>(input.i32());
        fs::copy_file(empty, path);
        {
            Database db(path, Database::Mode::ReadWriteCreate);
            while (!input.empty())
                AddRow(db, input);
            // PRAGMA takes no bound values; the version is a number.
            db.exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
        }
        if (mode == 1 && cutTo < fs::file_size(path))
            fs::resize_file(path, cutTo);
    } else {
        const std::vector<std::uint8_t> file = input.rest();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                    static_cast<std::streamsize>(file.size()));
    }
    const int columnCount = 1 + static_cast<int>(size % 17);

    history::Store store(path);
    fuzz::check(store.health().state == history::HealthState::Ok || !store.health().reason.empty());
    Read(store, nowMs, columnCount);
    Record(store, nowMs);
    Read(store, nowMs, columnCount);
    for (std::string notice = store.takeNotice(); !notice.empty(); notice = store.takeNotice()) {
    }
    const history::Store reader(path, {.readOnly = true});
    Read(reader, nowMs, columnCount);
    return 0;
}
