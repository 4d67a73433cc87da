// Windows has no journal the monitor writes to: one line on standard error per entry, with the fields
// the Linux journal carries.
#include <iostream>
#include <mutex>

#include "monitor/journal.h"

namespace monitor {

namespace {

class StderrJournal : public Journal {
public:
    void write(const JournalEntry& e) override
    {
        const std::lock_guard lock(mutex_);
        std::cerr << "tempravox-monitor: " << e.message;
        if (!e.serial.empty() || !e.event.empty())
            std::cerr << " [SERIAL=" << e.serial << " EVENT=" << e.event << ']';
        std::cerr << std::endl;
    }

private:
    std::mutex mutex_;
};

}  // namespace

std::unique_ptr<Journal> MakeSystemJournal() { return std::make_unique<StderrJournal>(); }

}  // namespace monitor
