// The four entry points of the spine: start-up, the poll tick, the unit switch and shut-down.
#pragma once

namespace window {
class frmMain;
}

namespace app {

using window::frmMain;

void Form_Load(frmMain& form);    // start-up
void Timer_Timer(frmMain& form);  // poll tick
void SerNo_Click(frmMain& form);  // unit switch
void Form_Unload(frmMain& form);  // shut-down

}  // namespace app
