/*
 * Ties the main window to the History and stability windows and decides which store each unit is
 * read from. The constructor binds the events of all three windows. open() and each Refresh tick
 * fill the unit list from recordedUnits(), which merges the user's store with the system store, if
 * there is one. A unit that is open in the main window takes its store from storeFor(), so a live
 * claim in the system store decides where it is read.
 */
#include "app/history_link.h"

#include <algorithm>

#include "history/store_paths.h"
#include "history_window/history_procedures.h"
#include "history_window/stability_procedures.h"

namespace app {

HistoryLink::HistoryLink(window::frmMain& main, history::Store& store, history::Clock clock,
                         const history::Store* systemStore)
    : main_(main), history_(main, store, std::move(clock)), stability_(history_), system_(systemStore)
{
    main.Status.ToolTipText(StatusHistoryToolTip);
    main.Label6.ToolTipText(StatusHistoryToolTip);
    // Before the window is bound, as actions are taken once: Ctrl+H clicks the status line's caption,
    // which is there also while no unit is open (the status line is hidden then).
    main.Status.Action(OpenHistoryAction);
    main.Label6.Action(OpenHistoryAction, 'H');
    main.Status.Click = [this] { open(); };
    main.Label6.Click = [this] { open(); };

    using namespace history_window;
    // These handlers keep references to the member windows, and some keep `this`, so the link has
    // to stay at one address while events can arrive.
    frmHistory& form = history_;
    form.Unload = [&form] { Form_Unload(form); };
    form.Unit.Click = [&form] { Unit_Click(form); };
    form.Span.Click = [&form] { Span_Click(form); };
    // Units recorded meanwhile join the list.
    form.Refresh.Tick = [this, &form] {
        // The list is refilled first, so that Refresh_Timer already works with the units found at
        // this tick.
        ListUnits(form, recordedUnits());
        Refresh_Timer(form);
    };
    form.Recording.Click = [&form] { Recording_Click(form); };
    form.DeleteHistory.Click = [&form] { DeleteHistory_Click(form); };
    form.ExportCsv.Click = [&form] { ExportCsv_Click(form); };
    form.ExportPicture.Click = [&form] { ExportPicture_Click(form); };
    form.ZoomIn.Click = [&form] { ZoomIn_Click(form); };
    form.ZoomOut.Click = [&form] { ZoomOut_Click(form); };
    form.WholeSpan.Click = [&form] { WholeSpan_Click(form); };
    frmStability& stability = stability_;
    form.Events.Click = [&form, &stability] {
        HistoryEvent_Chosen(stability);
        Events_Click(form);
    };
    form.Stability.Click = [&stability] { ShowStability(stability); };
    stability.Statistic.Click = [&stability] { Statistic_Click(stability); };
    stability.Compare.Click = [&stability] { Compare_Click(stability); };
    stability.ExportCsv.Click = [&stability] { ExportCsv_Click(stability); };
    stability.ExportPicture.Click = [&stability] { ExportPicture_Click(stability); };
    // The three plots share one span, so a sweep, wheel turn or double click on one acts on the
    // whole form. Only PointerMove needs to know its plot; the pointer is captured by value
    // because the loop variable is gone when the event comes.
    for (ui::Plot* plot : {&form.Satellites, &form.Cno, &form.Drift}) {
        plot->Sweep = [&form](ui::PlotSweep sweep) { Plot_Sweep(form, sweep); };
        plot->Wheel = [&form](int column, int notches) { Plot_Wheel(form, column, notches); };
        plot->DblClick = [&form] { WholeSpan_Click(form); };
        plot->PointerMove = [&form, plot] { Plot_PointerMove(form, *plot); };
    }
}

const history::Store& HistoryLink::storeFor(const std::u16string& serial) const
{
    // Without a system store the claim is not looked up and the user's store answers.
    return system_ && system_->claimLive(serial, history_.clock()) ? *system_ : history_.store;
}

std::vector<history_window::UnitChoice> HistoryLink::recordedUnits() const
{
    // One reading of the clock serves the whole pass, so units live in either store get exactly
    // the same time.
    const std::int64_t nowMs = history_.clock();
    std::vector<history_window::UnitChoice> units;
    // The cast gives both list elements one type, which the braced list needs. The user's store
    // comes first, and the tie rule below relies on that.
    for (const history::Store* store : {static_cast<const history::Store*>(&history_.store), system_}) {
        if (!store)
            continue;
        // A store whose units cannot be read counts as empty and does not stop the other one.
        for (const std::u16string& serial : store->units().value_or(std::vector<std::u16string>{})) {
            history_window::UnitChoice choice{serial, store, 0, store->claimLive(serial, nowMs)};
            if (choice.seenNow) {
                choice.lastSeenMs = nowMs;
            } else {
                const auto events = store->events(serial, 0, nowMs);
                if (!events || events->empty())
                    continue;  // listed, nothing kept of it (or not readable now)
                choice.lastSeenMs = events->back().utcMs;
            }
            const auto same = std::find_if(units.begin(), units.end(),
                                           [&serial](const auto& listed) { return listed.serial == serial; });
            // The later sighting wins: last seen at 5000 in the user's store and at 8000 in the
            // system store, the unit is read from the system store. If both claims are live, both
            // times are nowMs and the first test fails, so the second one picks the system store,
            // as storeFor() does.
            if (same == units.end())
                units.push_back(choice);
            else if (choice.lastSeenMs > same->lastSeenMs || (choice.seenNow && store == system_))
                *same = choice;
        }
    }
    // The open unit, also before its first second is committed.
    if (main_.unit.isOpen()) {
        const std::u16string serial = main_.unit.serial();
        const auto listed = std::find_if(units.begin(), units.end(),
                                         [&serial](const auto& choice) { return choice.serial == serial; });
        const history_window::UnitChoice open{serial, &storeFor(serial), nowMs, true};
        if (listed == units.end())
            units.push_back(open);
        else
            *listed = open;
    }
    // Equal times keep the order of collection: an open unit that was only now appended stays
    // behind other units that are live at nowMs.
    std::stable_sort(units.begin(), units.end(),
                     [](const auto& a, const auto& b) { return a.lastSeenMs > b.lastSeenMs; });
    return units;
}

void HistoryLink::open()
{
    // The list is filled before the window is shown, so the unit to show can be found in it. An
    // empty serial stands for no open unit.
    history_window::ListUnits(history_, recordedUnits());
    history_window::ShowHistory(history_, main_.unit.isOpen() ? main_.unit.serial() : std::u16string());
    if (system_ && !systemNoticeShown_) {
        // Set before the notice is fetched, so the check runs once even when there is nothing to
        // say.
        systemNoticeShown_ = true;
        if (const std::string notice = history::UnreadableSystemStoreNotice(system_->path()); !notice.empty())
            history_.runtime().MsgBox({"History", notice});
    }
}

}  // namespace app
