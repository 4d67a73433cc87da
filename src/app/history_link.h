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
    // `main` and `store` outlive the link; `clock` is host UTC in ms, as the recorder reads it. Made
    // before frmMain is bound, which takes the status line's Ctrl+H then.
    HistoryLink(window::frmMain& main, history::Store& store, history::Clock clock);
    HistoryLink(const HistoryLink&) = delete;
    HistoryLink& operator=(const HistoryLink&) = delete;

    history_window::frmHistory& window() { return history_; }
    // Opens (or brings forward) the History window on the unit frmMain shows now.
    void open();

private:
    std::u16string shownSerial() const;

    window::frmMain& main_;
    history_window::frmHistory history_;
};

}  // namespace app
