// Where the monitor says what happened: the systemd journal on Linux (with SERIAL= and EVENT= fields,
// so that `journalctl -u tempravox-monitor SERIAL=...` finds a unit's events), standard error on
// Windows. Tests give a journal of their own.
#pragma once

#include <memory>
#include <string>

namespace monitor {

enum class Priority { Error = 3, Warning = 4, Notice = 5, Info = 6 };

struct JournalEntry {
    Priority priority = Priority::Info;
    std::string message;
    std::string serial;  // empty: not about one unit
    std::string event;   // empty: not an event
};

class Journal {
public:
    virtual ~Journal() = default;
    // Called from the poll loop and the event command's thread.
    virtual void write(const JournalEntry& entry) = 0;
};

std::unique_ptr<Journal> MakeSystemJournal();

}  // namespace monitor
