// The window's history: while a unit is open, a recorder (face "window") hears what the window does to
// it and hears from it, into the user's store. Installed on the window by the program; the History
// window reads the same store.
#pragma once

#include <memory>
#include <string>

#include "app/main_window.h"
#include "history/recorder.h"
#include "history/store.h"
#include "window/unit_observer.h"

namespace app {

class WindowHistory : public window::UnitObserver {
public:
    // Installs itself as the window's observer and as its `history`, until destroyed.
    WindowHistory(MainWindow& form, const std::string& storePath, history::Clock clock);
    ~WindowHistory() override;
    WindowHistory(const WindowHistory&) = delete;
    WindowHistory& operator=(const WindowHistory&) = delete;

    history::Store& store() { return store_; }
    // The open unit's recorder; nothing while none is open.
    history::Recorder* recorder() { return recorder_.get(); }

    // window::UnitObserver
    void opened(const unit::UnitSession& session) override;
    void configurationRead(const protocol::Configuration& configuration) override;
    void settingSent(const window::SettingSent& setting) override;
    void factoryReset() override;
    void firmwareRefused(protocol::Firmware firmware) override;
    void clockSet(const platform::SYSTEMTIME& time) override;
    void closed(bool gone) override;
    void status(std::uint8_t flags) override;
    void pvt(const gnss::NavPvt& message) override;
    void clock(const gnss::NavClock& message) override;
    void sat(const gnss::NavSat& message) override;

private:
    void showNotices();

    MainWindow& form_;
    history::Store store_;
    history::Clock clock_;
    std::unique_ptr<history::Recorder> recorder_;
    std::unique_ptr<history::RecordingSink> sink_;
    std::optional<protocol::Configuration> known_;  // as read back, with what was sent since
};

}  // namespace app
