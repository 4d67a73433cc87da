// history_window_smoke SCREENSHOT.bmp: the demo with its recorded week after a minute of it running (see
// tests/history_scene.h), and the History window opened as a click on the status line opens it. Checks
// that the History window is a second top-level window owned by the main one, with the form's client
// area, that it writes itself as a picture (SCREENSHOT.bmp on 24 hours, SCREENSHOT-7-days.bmp, and
// SCREENSHOT-zoomed.bmp zoomed on the week's antenna fault as a click on its row zooms), that its picture
// export writes the figure at the size asked for (SCREENSHOT-figure.bmp), that its stability window
// opens owned by it on the week (SCREENSHOT-stability.bmp), and that closing
// it hides it, leaves the main window running and lets Ctrl+H open it again. Exit status 0 when all of
// it held.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "history_scene.h"
#include "history_window/history_procedures.h"
#include "history_window/stability_procedures.h"
#include "ui/win32/win32_binding.h"

namespace {

void Settle(ui::Form& form)
{
    for (int i = 0; i < 20; ++i) {
        Sleep(10);
        form.runtime().DoEvents();
    }
}

HWND VisibleWindow(const std::string& caption)
{
    const std::wstring title(caption.begin(), caption.end());
    const HWND found = FindWindowW(nullptr, title.c_str());
    return found != nullptr && IsWindowVisible(found) ? found : nullptr;
}

bool Check(bool held, const char* what)
{
    if (!held)
        std::fprintf(stderr, "history_window_smoke: %s\n", what);
    return held;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: history_window_smoke SCREENSHOT.bmp\n");
        return 2;
    }
    SetProcessDPIAware();
    history_scene::Scene scene;
    app::MainWindow& form = scene.form;
    ui::win32::Binding binding(form);
    form.raiseLoad();
    form.Show();
    scene.run([&form] { form.runtime().DoEvents(); });
    history_window::frmHistory& history = scene.link.window();
    bool ok = Check(VisibleWindow(history.Caption()) == nullptr, "the History window is open before the click");
    form.Status.userClick();
    Settle(form);

    const HWND window = VisibleWindow(history.Caption());
    if (!Check(window != nullptr, "the History window did not open"))
        return 1;
    ok &= Check(window != binding.window() && GetWindow(window, GW_OWNER) == binding.window(),
                "the History window is not a window of its own owned by the main window");
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    RECT client{};
    GetClientRect(window, &client);
    ok &= Check(client.right == MulDiv(static_cast<int>(history.ClientWidth()), dpi, 1440)
                    && client.bottom == MulDiv(static_cast<int>(history.ClientHeight()), dpi, 1440),
                "the History window's client area is not the form's");

    ok &= Check(history.PictureExtension == "bmp", "the picture is not named a BMP");
    const std::string first = argv[1];
    const std::string stem = first.size() > 4 ? first.substr(0, first.size() - 4) : first;
    const auto photograph = [&](const std::string& path) {
        if (!Check(history.SavePicture(path), "the History window could not be written as a picture"))
            return false;
        std::ifstream picture(path, std::ios::binary);
        char magic[2] = {};
        picture.read(magic, 2);
        std::printf("history_window_smoke: %ld x %ld written to %s\n", client.right, client.bottom, path.c_str());
        return Check(magic[0] == 'B' && magic[1] == 'M', "the picture written is no BMP");
    };
    ok &= photograph(first);
    history.Span.ListIndex(static_cast<int>(history_window::SpanChoice::Week));
    Settle(form);
    ok &= photograph(stem + "-7-days.bmp");
    // Its stability window on the week: a window of its own owned by the History window, written as a picture.
    history.Stability.userClick();
    Settle(form);
    history_window::frmStability& stability = scene.link.stabilityWindow();
    const HWND stabilityWindow = VisibleWindow(stability.Caption());
    ok &= Check(stabilityWindow != nullptr && GetWindow(stabilityWindow, GW_OWNER) == window,
                "the stability window is not a window owned by the History window");
    ok &= Check(!stability.series.empty() && !stability.series[0].clock.analysis.rows.empty(),
                "the stability window analysed nothing");
    ok &= Check(stability.SavePicture(stem + "-stability.bmp"), "the stability window could not be written as a picture");
    if (stabilityWindow != nullptr) {
        PostMessageW(stabilityWindow, WM_CLOSE, 0, 0);
        Settle(form);
    }

    // The picture export: the plots, band, legend and summary alone, at the size asked for.
    const history_window::FigureSize size = history_window::DefaultFigureSize(history);
    const std::string figure = stem + "-figure.bmp";
    if (Check(history.SaveFigure({figure, history_window::FigureControls(history), size.widthPixels, size.heightPixels}),
              "the figure could not be written")) {
        std::ifstream written(figure, std::ios::binary);
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER info{};
        written.read(reinterpret_cast<char*>(&file), sizeof file);
        written.read(reinterpret_cast<char*>(&info), sizeof info);
        ok &= Check(file.bfType == 0x4D42 && info.biWidth == size.widthPixels && info.biHeight == size.heightPixels,
                    "the figure is not a BMP of the size asked for");
    } else
        ok = false;
    const auto fault = std::find_if(history.shownEvents.begin(), history.shownEvents.end(),
                                    [](const auto& e) { return e.kind == history::EventKind::AntennaFault; });
    ok &= Check(fault != history.shownEvents.end(), "no antenna fault in the week");
    if (fault != history.shownEvents.end()) {
        history.Events.userChoose(static_cast<int>(fault - history.shownEvents.begin()));
        Settle(form);
        ok &= Check(history.zoom.has_value(), "choosing the event did not zoom");
        ok &= photograph(stem + "-zoomed.bmp");
    }

    // The close box hides it after Unload; the main window goes on, and Ctrl+H in it opens it again.
    PostMessageW(window, WM_CLOSE, 0, 0);
    Settle(form);
    ok &= Check(!IsWindowVisible(window) && !history.Refresh.Enabled(), "closing the History window did not unload it");
    ok &= Check(IsWindowVisible(binding.window()), "closing the History window closed the main window");
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    PostMessageW(binding.window(), WM_KEYDOWN, 'H', 0);
    Settle(form);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    ok &= Check(VisibleWindow(history.Caption()) == window, "Ctrl+H did not open the History window again");
    return ok ? 0 : 1;
}
