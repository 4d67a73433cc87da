#include "app/history_link.h"

#include "history_window/history_procedures.h"

namespace app {

HistoryLink::HistoryLink(window::frmMain& main, history::Store& store, history::Clock clock)
    : main_(main), history_(main, store, std::move(clock))
{
    main.Status.ToolTipText(StatusHistoryToolTip);
    main.Label6.ToolTipText(StatusHistoryToolTip);
    // Before the window is bound, as actions are taken once: Ctrl+H clicks the status line.
    main.Status.Action(OpenHistoryAction, 'H');
    main.Label6.Action(OpenHistoryAction);
    main.Status.Click = [this] { open(); };
    main.Label6.Click = [this] { open(); };

    using namespace history_window;
    frmHistory& form = history_;
    form.Unload = [&form] { Form_Unload(form); };
    form.Span.Click = [&form] { Span_Click(form); };
    // The window follows frmMain to the unit it switched to.
    form.Refresh.Tick = [this, &form] {
        form.serial = shownSerial();
        Refresh_Timer(form);
    };
    form.Recording.Click = [&form] { Recording_Click(form); };
    form.DeleteHistory.Click = [&form] { DeleteHistory_Click(form); };
    form.ExportCsv.Click = [&form] { ExportCsv_Click(form); };
    form.ExportPicture.Click = [&form] { ExportPicture_Click(form); };
}

std::u16string HistoryLink::shownSerial() const
{
    return main_.unit.isOpen() ? main_.unit.serial() : std::u16string();
}

void HistoryLink::open() { history_window::ShowHistory(history_, shownSerial()); }

}  // namespace app
