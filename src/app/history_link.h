// The History window reached from frmMain without changing its layout: a click on the status line (or
// its caption) and Ctrl+H open it on the unit the window shows, and the status line's tool tip says so.
#pragma once

#include "history/recorder.h"
#include "history/store.h"
#include "history_window/frm_history.h"
#include "window/main_window.h"

namespace app {

inline constexpr const char* StatusHistoryToolTip = "Click (or press Ctrl+H) for the history of this unit";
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
    // Opens (or brings forward) the History window on the unit frmMain shows now. The first time, a
    // monitor's store this user may not read is said once.
    void open();
    // The store the History window reads `serial` from: the system store while the monitor records the
    // unit (its claim there is live), else the user's.
    const history::Store& storeFor(const std::u16string& serial) const;

private:
    void follow();  // the unit frmMain shows now, from the store that records it

    window::frmMain& main_;
    history_window::frmHistory history_;
    const history::Store* system_;
    bool systemNoticeShown_ = false;
};

}  // namespace app
