#include "handlers/gnss_selection.h"

#include "window/main_window.h"
#include "handlers/send_conditions.h"

namespace handlers {

namespace {

// BeiDou and GLONASS exclude each other while any of GPS, SBAS and Galileo (the group) is in use, and
// together they exclude the whole group. Clearing a ticked box runs its own handler at once, inside
// the setter, so every rule below sees the boxes as the nested handlers left them.

bool GroupInUse(const frmMain& form)
{
    return form.GNSS_GPS.Value() + form.GNSS_SBAS.Value() + form.GNSS_Galileo.Value() > 0;
}

void ClearAndDisable(ui::CheckBox& box)
{
    box.Value(0);
    box.Enabled(false);
}

// GPS, SBAS and Galileo share one rule; the clicked box's own state does not matter.
void GroupBoxClicked(frmMain& form)
{
    if (GroupInUse(form)) {
        if (form.GNSS_GLONASS.Value() != 0)
            ClearAndDisable(form.GNSS_BeiDou);
        if (form.GNSS_BeiDou.Value() != 0)
            ClearAndDisable(form.GNSS_GLONASS);
    } else {
        form.GNSS_BeiDou.Enabled(true);
        form.GNSS_GLONASS.Enabled(true);
    }
    SendGnssSelection(form);
}

// BeiDou and GLONASS: mirror images, each with the other as its partner.
void PairBoxClicked(frmMain& form, ui::CheckBox& box, ui::CheckBox& partner)
{
    ui::CheckBox* const group[] = {&form.GNSS_GPS, &form.GNSS_SBAS, &form.GNSS_Galileo};
    if (box.Value() != 0) {
        if (GroupInUse(form))
            ClearAndDisable(partner);
        // Still ticked here only when the group was not in use: the pair together rules out the group.
        if (partner.Value() != 0) {
            for (ui::CheckBox* member : group)
                member->Value(0);
            for (ui::CheckBox* member : group)
                member->Enabled(false);
        }
    } else {
        for (ui::CheckBox* member : group)
            member->Enabled(true);
        partner.Enabled(true);
    }
    SendGnssSelection(form);
}

}  // namespace

void GNSS_GPS_Click(frmMain& form) { GroupBoxClicked(form); }

void GNSS_SBAS_Click(frmMain& form) { GroupBoxClicked(form); }

void GNSS_Galileo_Click(frmMain& form) { GroupBoxClicked(form); }

void GNSS_BeiDou_Click(frmMain& form) { PairBoxClicked(form, form.GNSS_BeiDou, form.GNSS_GLONASS); }

void GNSS_GLONASS_Click(frmMain& form) { PairBoxClicked(form, form.GNSS_GLONASS, form.GNSS_BeiDou); }

}  // namespace handlers
