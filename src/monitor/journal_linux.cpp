// sd_journal_send takes each field as its own format; every value goes in through "%s", never as a
// format of its own.
#include <systemd/sd-journal.h>

#include "monitor/journal.h"

namespace monitor {

namespace {

class SystemJournal : public Journal {
public:
    void write(const JournalEntry& e) override
    {
        const int priority = static_cast<int>(e.priority);
        if (e.serial.empty() && e.event.empty())
            sd_journal_send("MESSAGE=%s", e.message.c_str(), "PRIORITY=%i", priority, nullptr);
        else
            sd_journal_send("MESSAGE=%s", e.message.c_str(), "PRIORITY=%i", priority, "SERIAL=%s", e.serial.c_str(),
                            "EVENT=%s", e.event.c_str(), nullptr);
    }
};

}  // namespace

std::unique_ptr<Journal> MakeSystemJournal() { return std::make_unique<SystemJournal>(); }

}  // namespace monitor
