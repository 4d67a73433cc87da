#include "app/history_link.h"

#include "history/store_paths.h"
#include "history_window/history_procedures.h"

namespace app {

HistoryLink::HistoryLink(window::frmMain& main, history::Store& store, history::Clock clock,
                         const history::Store* systemStore)
    : main_(main), history_(main, store, std::move(clock)), system_(systemStore)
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
        follow();
        Refresh_Timer(form);
    };
    form.Recording.Click = [&form] { Recording_Click(form); };
    form.DeleteHistory.Click = [&form] { DeleteHistory_Click(form); };
    form.ExportCsv.Click = [&form] { ExportCsv_Click(form); };
    form.ExportPicture.Click = [&form] { ExportPicture_Click(form); };
}

const history::Store& HistoryLink::storeFor(const std::u16string& serial) const
{
    return system_ && system_->claimLive(serial, history_.clock()) ? *system_ : history_.store;
}

void HistoryLink::follow()
{
    history_.serial = main_.unit.isOpen() ? main_.unit.serial() : std::u16string();
    history_.shown = &storeFor(history_.serial);
}

void HistoryLink::open()
{
    follow();
    history_window::ShowHistory(history_, history_.serial);
    if (system_ && !systemNoticeShown_) {
        systemNoticeShown_ = true;
        if (const std::string notice = history::UnreadableSystemStoreNotice(system_->path()); !notice.empty())
            history_.runtime().MsgBox({"History", notice});
    }
}

}  // namespace app
