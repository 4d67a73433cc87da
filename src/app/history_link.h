// The History window reached from frmMain without changing its layout: a click on the status line (or
// its caption) and Ctrl+H open it, with or without a unit open, on the unit the window shows (else the
// one seen last), and the status line's tool tip says so. Its Unit list holds every unit recorded in
// the stores it can read.
#pragma once

#include <vector>

#include "history/recorder.h"
#include "history/store.h"
#include "history_window/frm_history.h"
#include "history_window/frm_stability.h"
#include "window/main_window.h"

namespace app {

inline constexpr const char* StatusHistoryToolTip = "Click (or press Ctrl+H) for the history of the units recorded";
inline constexpr const char* OpenHistoryAction = "Show history";

class HistoryLink {
public:
    // `main`, `store` and `systemStore` outlive the link; `clock` is host UTC in ms, as the recorder
    // reads it. Made before frmMain is bound, which takes the status line's Ctrl+H then.
    HistoryLink(window::frmMain& main, history::Store& store, history::Clock clock,
                const history::Store* systemStore = nullptr);
    HistoryLink(const HistoryLink&) = delete;
    HistoryLink& operator=(const HistoryLink&) = delete;

    history_window::frmHistory& window() { return history_; }
    history_window::frmStability& stabilityWindow() { return stability_; }
    // Opens (or brings forward) the History window on the unit frmMain shows now, or without one on the
    // unit shown before (else the one seen last). The first time, a monitor's store this user may not
    // read is said once.
    void open();
    // The store the History window reads `serial` from: the system store while the monitor records the
    // unit (its claim there is live), else the user's.
    const history::Store& storeFor(const std::u16string& serial) const;
    // Every unit of the readable stores, each from the store that saw it last, newest first.
    std::vector<history_window::UnitChoice> recordedUnits() const;

private:
    window::frmMain& main_;
    history_window::frmHistory history_;
    history_window::frmStability stability_;
    const history::Store* system_;
    bool systemNoticeShown_ = false;
};

}  // namespace app
