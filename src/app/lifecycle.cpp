#include "app/lifecycle.h"

#include "app/main_window.h"

namespace app {

void Form_Load(frmMain&) {}

void Timer_Timer(frmMain&) {}

void SerNo_Click(frmMain&) {}

void Form_Unload(frmMain&) {}

}  // namespace app
