/*
 * Binds a form of the control model to a real top-level window and runs its message loop. The
 * Binding constructor creates the window, binds each control to a view and installs callbacks on
 * the form and, for a form without an owner, on the runtime. Model changes then arrive through
 * Changed and are mirrored or repainted, while window messages pass through Dispatch, procedure
 * and handle and become user calls on the model. All bindings share the list of dialog windows.
 * Closing goes through the model first, and the destructor removes the callbacks before the window
 * goes.
 */
#include "ui/win32/win32_binding.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "ui/list_view.h"
#include "ui/plot.h"
#include "ui/win32/control_windows.h"
#include "ui/win32/model_text.h"
#include "ui/win32/painted_controls.h"

namespace ui::win32 {

namespace {

const wchar_t* const ContainerClass = L"TempravoxContainer";
// The program's icon resource (packaging/tempravox.rc).
constexpr int IconResource = 1;

// A fixed single border: a title with only the close box, and a size the user cannot change.
constexpr DWORD FixedSingleBorder = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

// The model's numbers take a one-byte separator; a locale whose separator is not ASCII gets the point.
char UserDecimalSeparator()
{
    // The returned count includes the terminating null, so a result below 2 covers both a failed
    // call and an empty separator.
    wchar_t separator[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) < 2 || separator[0] > 0x7f)
        return '.';
    return static_cast<char>(separator[0]);
}

int ScreenDpi()
{
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// A bound form's top-level window, whose dialog keys (Tab, arrows between boxes) the loop serves.
struct DialogWindow {
    const Form* form = nullptr;
    HWND window = nullptr;
    std::vector<Label*> actionLabels;  // its labels with an action key
};
// A window is entered after its creation and leaves on WM_DESTROY or with its binding. Pointers
// that DialogOf returns point into this vector and hold only until it changes.
std::vector<DialogWindow> dialogs;  // the main window and the windows it owns

DialogWindow* DialogOf(HWND window)
{
    // GA_ROOT climbs through parents but not owners, so a box inside an owned window finds that
    // window's entry and not the main one's.
    const HWND top = window != nullptr ? GetAncestor(window, GA_ROOT) : nullptr;
    const auto found = std::find_if(dialogs.begin(), dialogs.end(),
                                    [top](const DialogWindow& dialog) { return dialog.window == top; });
    return found != dialogs.end() ? &*found : nullptr;
}

HWND WindowOf(const Form* form)
{
    // A null form matches no entry and gives a null window, which is how a form without an owner
    // gets a window without one. An owner must be in the list before a window it owns is created.
    const auto found = std::find_if(dialogs.begin(), dialogs.end(),
                                    [form](const DialogWindow& dialog) { return dialog.form == form; });
    return found != dialogs.end() ? found->window : nullptr;
}

void Forget(HWND window)
{
    // Calling this again for the same window does nothing, so WM_DESTROY and the destructor can
    // both do it.
    std::erase_if(dialogs, [window](const DialogWindow& dialog) { return dialog.window == window; });
}

// Ctrl plus a label's action key clicks it, wherever in its window the focus is.
bool ActionShortcut(const MSG& message, const DialogWindow* dialog)
{
    // GetKeyState sets the high bit while a key is down, so a value of zero or more means Ctrl is
    // up.
    if (message.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 || dialog == nullptr)
        return false;
    for (Label* label : dialog->actionLabels)
        if (message.wParam == static_cast<WPARAM>(label->actionKey())) {
            // The click runs model code that may handle further messages, so the loop is left at
            // once and the list is not touched again.
            label->userClick();
            return true;
        }
    return false;
}

void Dispatch(MSG& message)
{
    const DialogWindow* dialog = DialogOf(message.hwnd);
    // The shortcut is tried before the dialog keys because IsDialogMessageW dispatches what it
    // accepts, and the key would then already have gone to the focused control. A message it has
    // accepted must not be dispatched a second time, hence the returns.
    if (ActionShortcut(message, dialog))
        return;
    if (dialog != nullptr && IsDialogMessageW(dialog->window, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// The yield: every pending message is handled, then it returns.
void ProcessPendingMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // PeekMessageW has taken the quit off the queue. Without posting it again, the loop in
            // RunForm would never learn of it and would wait on.
            PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that waits for it
            return;
        }
        Dispatch(message);
    }
}

std::wstring FromUtf8(const std::string& text)
{
    // The first call only measures. As the length is passed explicitly, no terminating null is
    // counted, and an empty text comes back empty.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string ToUtf8(const std::wstring& text)
{
    // It measures and then converts, as FromUtf8 does the other way, with no terminating null
    // counted.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

// The client area as it is drawn now, child windows with it, as a 24-bit bottom-up BMP file.
// Writes a bitmap selected into no DC as a 24-bit BMP file.
bool WriteBitmap(HDC compatible, HBITMAP bitmap, int width, int height, const std::wstring& path)
{
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // Rows of a BMP are padded to a multiple of four bytes. A width of 5 needs 15 bytes, and (15 +
    // 3) with its low two bits cleared gives 16.
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    info.biSizeImage = rowBytes * static_cast<DWORD>(height);
    std::vector<BYTE> pixels(info.biSizeImage);
    // GetDIBits requires that the bitmap is not selected into a context, so callers put the
    // previous one back first. Fewer rows than asked for counts as failure, before any file is
    // created.
    if (GetDIBits(compatible, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                  DIB_RGB_COLORS) != height)
        return false;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // The pixels follow the two headers directly, since a 24-bit bitmap has no colour table: 14 +
    // 40 = 54 bytes.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    const HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) && written == sizeof file
                    && WriteFile(out, &info, sizeof info, &written, nullptr) && written == sizeof info
                    && WriteFile(out, pixels.data(), info.biSizeImage, &written, nullptr) && written == info.biSizeImage;
    // CloseHandle stands first so that the handle is closed even when a write has failed.
    return CloseHandle(out) && ok;
}

bool WriteClientBitmap(HWND window, const std::wstring& path)
{
    // Repaints the window and its children at once, so that the copy below shows the current state
    // and not one with repaints still pending.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0)
        return false;
    const HDC source = GetDC(window);
    const HDC copy = CreateCompatibleDC(source);
    const HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    const HGDIOBJ previous = SelectObject(copy, bitmap);
    bool ok = BitBlt(copy, 0, 0, width, height, source, 0, 0, SRCCOPY) != FALSE;
    // The bitmap is taken out of the context here because WriteBitmap reads it with GetDIBits.
    SelectObject(copy, previous);
    ok = ok && WriteBitmap(copy, bitmap, width, height, path);
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(window, source);
    return ok;
}

}  // namespace

// Holds everything one bound window needs. The views own the Win32 side of the controls, while
// byWindow and the lightweight lists only point to them; those pointers stay good when the map
// grows because each view is allocated separately.
struct Binding::Impl {
    Impl(Binding& owner, Form& form) : owner(owner), form(form), resources(Scale{ScreenDpi()}) {}

    void createWindow();
    void bind(Control& control);
    void changed(ControlView& view);
    void invalidate(const ControlView& view, const RECT& place);
    void stackAsLoaded();
    void applyTabOrder();
    void bringToFront(ControlView& view);
    void show();
    void showMessage(const MessageBoxRequest& request);
    bool confirm(const MessageBoxRequest& request);
    std::string saveFileName(const SaveFileRequest& request);
    void showOwned(Form& owned);
    void requestClose();
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void paint(HWND window);
    // Looking up a container without lightweight controls adds an empty list for it, so callers
    // need no separate check.
    std::vector<ControlView*>& lightweightIn(HWND container) { return lightweight[container]; }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Binding& owner;
    Form& form;
    Resources resources;
    HWND window = nullptr;
    std::unordered_map<const Control*, std::unique_ptr<ControlView>> views;
    std::unordered_map<HWND, ControlView*> byWindow;
    std::unordered_map<HWND, std::vector<ControlView*>> lightweight;
    // The highest stack rank given out so far; bringToFront counts on from it.
    long long topRank = 0;
    // Set by a left press and cleared by the release. At most one of pressedLabel and pressedPlot
    // is set by a press.
    ControlView* pressedLabel = nullptr;
    // A drag across a plot: where it began; and the plot the pointer was over last.
    ControlView* pressedPlot = nullptr;
    // The column the drag began at, counted from the plot's inner left edge.
    int pressedColumn = 0;
    ControlView* pointedPlot = nullptr;
    void plotPointer(HWND container, POINT point, bool dragging);
    bool writeFigure(const Form::FigureRequest& request);
    // Set once a close has been requested, so that further requests are ignored; show clears it
    // again.
    bool closing = false;
    // Until this is set, WM_CLOSE is turned into a request to the model and does not destroy the
    // window.
    bool closeAllowed = false;
    // The bindings of the windows this one owns, made on their first Show.
    std::vector<std::unique_ptr<Binding>> owned;
};

LRESULT CALLBACK Binding::Impl::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The creation parameter carries the Impl and is stored before the lookup below, so that
    // messages from WM_NCCREATE on already reach handle. Earlier ones find no Impl and go to
    // DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create->lpCreateParams != nullptr)
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // A picture box finds the binding through its top-level window.
    HWND top = GetAncestor(window, GA_ROOT);
    auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(top != nullptr ? top : window, GWLP_USERDATA));
    if (impl == nullptr)
        impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (impl == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return impl->handle(window, message, wParam, lParam);
}

void Binding::Impl::createWindow()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Without this style no double-click messages would be sent, and a plot would never get its
    // userDblClick.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IconResource), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IconResource), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.lpszClassName = ContainerClass;
    RegisterClassExW(&windowClass);  // fails harmlessly when a second binding registers it again

    const Scale& scale = resources.scale;
    // The form's size is that of its client area. AdjustWindowRectEx moves the edges outwards for
    // caption and border, making left and top negative, so the outer size is the difference of the
    // edges and not right and bottom alone.
    RECT frame{0, 0, scale.pixels(form.ClientWidth()), scale.pixels(form.ClientHeight())};
    AdjustWindowRectEx(&frame, FixedSingleBorder, FALSE, 0);
    // An owned window stays in front of its owner and goes with it.
    window = CreateWindowExW(0, ContainerClass, ToWide(form.Caption()).c_str(), FixedSingleBorder, CW_USEDEFAULT,
                             CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                             WindowOf(form.owner()), nullptr, instance, this);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(resources.font(form.font())), FALSE);
    // These must be set before the first bind, since CreateView receives the Resources and works
    // with them.
    resources.formWindow = window;
    resources.containerClass = ContainerClass;
    resources.toolTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                         instance, nullptr);
}

void Binding::Impl::bind(Control& control)
{
    // A control lies in its parent's window if that parent is already bound and has one, otherwise
    // in the form's. Containers therefore have to be bound before what they contain.
    HWND container = window;
    if (const auto parent = views.find(control.Parent()); parent != views.end() && parent->second->window)
        container = parent->second->window;
    std::unique_ptr<ControlView> view = CreateView(control, container, resources);
    // The reference stays valid after the move into views, because only the owning pointer moves
    // and not the view.
    ControlView& bound = *view;
    if (bound.window != nullptr)
        byWindow[bound.window] = &bound;
    else if (control.kind() != Kind::Timer) {
        bound.painted = PaintedBounds(bound, resources.scale);
        lightweightIn(container).push_back(&bound);
        SetToolTip(resources, bound, bound.painted);
    }
    // The callback keeps the last z-order it saw as its own state, which is why it is mutable.
    // Only a change of that number moves the control to the front; other property changes leave
    // the stacking alone.
    std::uint64_t zOrderSeen = control.zOrder();
    views[&control] = std::move(view);
    control.Changed = [this, &bound, zOrderSeen]() mutable {
        changed(bound);
        if (bound.control->zOrder() != zOrderSeen) {
            zOrderSeen = bound.control->zOrder();
            bringToFront(bound);
        }
    };
}

void Binding::Impl::changed(ControlView& view)
{
    if (view.window != nullptr || view.control->kind() == Kind::Timer) {
        Mirror(view);
        return;
    }
    // A lightweight control is repainted where it was and where it is now.
    const RECT before = view.painted;
    view.painted = PaintedBounds(view, resources.scale);
    invalidate(view, before);
    invalidate(view, view.painted);
    // A hidden control hands over an empty rectangle, so its tool tip has no area left to appear
    // over.
    SetToolTip(resources, view, view.control->Visible() ? view.painted : RECT{});
}

void Binding::Impl::invalidate(const ControlView& view, const RECT& place)
{
    // Erasing is not asked for, because paint fills the background itself. A control without area
    // has nothing to redraw.
    if (!IsRectEmpty(&place))
        InvalidateRect(view.container, &place, FALSE);
}

// As a window loads its controls, one created earlier lies in front of one created later.
void Binding::Impl::stackAsLoaded()
{
    const auto& controls = form.controls();
    long long rank = 0;
    // Going backwards and putting each window on top leaves the first control in front. The name
    // label follows its window to the top and so ends up just before it. Ranks run the same way:
    // of three labels A, B and C, C gets 1, B 2 and A 3, and topRank becomes 3.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        ControlView& view = *views.at(*it);
        if (view.window != nullptr) {
            SetWindowPos(view.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            if (view.nameLabel != nullptr)
                SetWindowPos(view.nameLabel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        } else
            view.stackRank = ++rank;
    }
    topRank = rank;
}

// Tab follows the z-order of the child windows: the form's Tab order on top, each control just after
// the static that names it. The windows that take the focus overlap none of the others.
void Binding::Impl::applyTabOrder()
{
    // Each window is inserted right behind the one placed before it, starting from the top. A box
    // with a name label followed by a button gives label, box, button. Controls outside the tab
    // order end up behind these, so this has to run after stackAsLoaded.
    HWND previous = HWND_TOP;
    for (const Control* control : form.tabOrder()) {
        const ControlView& view = *views.at(control);
        for (const HWND placed : {view.nameLabel, view.window})
            if (placed != nullptr) {
                SetWindowPos(placed, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                previous = placed;
            }
    }
}

// To the front of its own layer: a lightweight control stays below the windows beside it.
void Binding::Impl::bringToFront(ControlView& view)
{
    if (view.window != nullptr) {
        SetWindowPos(view.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    // Ranks are never reused: the control gets one above the highest so far, so no other view has
    // to be renumbered.
    view.stackRank = ++topRank;
    invalidate(view, view.painted);
}

void Binding::Impl::show()
{
    // An owned window closed before may be shown again.
    closing = false;
    closeAllowed = false;
    // Only a hidden window is centred. Showing one that is already visible brings it forward and
    // leaves it where the user moved it.
    if (!IsWindowVisible(window)) {
        // Centred with its frame on the work area.
        RECT area{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        RECT frame{};
        GetWindowRect(window, &frame);
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
                     area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
}

void Binding::Impl::showMessage(const MessageBoxRequest& request)
{
    // A message box's text is plain: nothing in it is read as a prefix or markup.
    MessageBoxW(window, ToWide(request.text).c_str(), ToWide(request.title).c_str(), MB_OK | MB_ICONINFORMATION);
}

bool Binding::Impl::confirm(const MessageBoxRequest& request)
{
    // The question belongs to the active window, which may be an owned one, so that it appears in
    // front of that window and disables it. No is the default button, and a box that fails to open
    // also counts as No.
    const HWND active = GetActiveWindow();
    return MessageBoxW(active != nullptr ? active : window, ToWide(request.text).c_str(), ToWide(request.title).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
           == IDYES;
}

// The path comes back in UTF-8, as the file functions of the program take paths.
std::string Binding::Impl::saveFileName(const SaveFileRequest& request)
{
    const std::wstring pattern = L"*." + ToWide(request.extension);
    // A filter is a pair of strings, the shown text and the pattern, each ended by a null, with
    // one more null after the last pair. For a name Text and extension txt that is Text (*.txt),
    // null, *.txt, null; c_str supplies the final one.
    std::wstring filter = ToWide(request.filterName) + L" (" + pattern + L")";
    filter.push_back(L'\0');
    filter += pattern;
    filter.push_back(L'\0');
    std::wstring file = ToWide(request.fileName);
    // The buffer goes in with the suggested name and comes back with the chosen path. It has room
    // for at least 1040 characters, and more if the suggestion itself is longer.
    file.resize(std::max<std::size_t>(file.size() + 1, MAX_PATH * 4), L'\0');
    const std::wstring title = ToWide(request.title);
    const std::wstring extension = ToWide(request.extension);
    const HWND active = GetActiveWindow();

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = active != nullptr ? active : window;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.c_str();
    // Asks before overwriting, accepts only existing folders and leaves the program's current
    // directory as it was.
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    // Cancelling and failing both give an empty path.
    if (!GetSaveFileNameW(&dialog))
        return {};
    // c_str makes the conversion stop at the first null, so the unused rest of the buffer does not
    // become part of the path.
    return ToUtf8(file.c_str());
}

void Binding::Impl::showOwned(Form& owned)
{
    // Creates the window hidden. The new binding sets the form's ShowRequested, and the window
    // appears when that is called.
    this->owned.push_back(std::make_unique<Binding>(owned));
}

void Binding::Impl::requestClose()
{
    if (closing)
        return;
    // Set before the model is told, so that another close arriving while userClose runs is
    // ignored.
    closing = true;
    form.userClose();
    // Posted behind Unload, so it runs once Unload has.
    form.runtime().post([this] {
        closeAllowed = true;
        if (form.owner())
            ShowWindow(window, SW_HIDE);  // kept, to be shown again
        else
            DestroyWindow(window);
        if (owner.Closed)
            owner.Closed();
    });
}

void Binding::Impl::plotPointer(HWND container, POINT point, bool dragging)
{
    // While a drag is under way the plot it began in keeps the pointer, even when the mouse is
    // over another plot or outside them all.
    ControlView* plot = pressedPlot != nullptr ? pressedPlot : PlotAt(lightweightIn(container), point, resources.scale);
    // The plot the pointer has left is told so with -1 for column and row.
    if (pointedPlot != nullptr && pointedPlot != plot)
        static_cast<Plot&>(*pointedPlot->control).userPointer(-1, -1, 0);
    pointedPlot = plot;
    if (plot == nullptr)
        return;
    const RECT area = SeriesArea(*plot, resources.scale);
    // A pointer beyond the edge sticks to the nearest column. With 100 columns starting at x 11, x
    // 5 gives column 0 and x 300 gives column 99. The inner maximum keeps the upper limit from
    // falling below the lower one when the plot has no inner width.
    const int column = std::clamp(static_cast<int>(point.x - area.left), 0,
                                  static_cast<int>(std::max(0L, area.right - area.left - 1)));
    const int row = std::clamp(static_cast<int>(point.y - area.top), 0,
                               static_cast<int>(std::max(0L, area.bottom - area.top - 1)));
    auto& model = static_cast<Plot&>(*plot->control);
    model.userPointer(column, row, static_cast<int>(area.bottom - area.top));
    // The band shown during the drag always runs from left to right: pressed at column 40 and now
    // at 25, it covers 25 to 40.
    if (dragging && pressedPlot == plot)
        model.userSweeping(PlotSweep{std::min(pressedColumn, column), std::max(pressedColumn, column)});
}

// The chosen controls painted as the window paints them, on white, off screen; the box around them
// stretched to the size asked for. Only controls the window paints itself (labels, shapes, plots, the
// band) are drawn; a child window's control is left out.
bool Binding::Impl::writeFigure(const Form::FigureRequest& request)
{
    std::vector<ControlView*> chosen;
    RECT region{};
    for (const Control* control : request.controls) {
        const auto found = views.find(control);
        if (found == views.end() || found->second->window != nullptr || !control->Visible())
            continue;
        ControlView& view = *found->second;
        chosen.push_back(&view);
        const RECT place = PaintedBounds(view, resources.scale);
        // The first rectangle is taken as it is, and each later one widens the region.
        if (chosen.size() == 1)
            region = place;
        else
            UnionRect(&region, &region, &place);
    }
    RECT client{};
    GetClientRect(window, &client);
    // A margin, as the Qt binding leaves one, within the client area.
    InflateRect(&region, 8, 8);
    IntersectRect(&region, &region, &client);
    const int width = region.right - region.left, height = region.bottom - region.top;
    // All refusals come before the first GDI object is made, so there is nothing to release here.
    if (chosen.empty() || width <= 0 || height <= 0 || request.widthPixels <= 0 || request.heightPixels <= 0)
        return false;
    const HDC screen = GetDC(window);
    const HDC drawn = CreateCompatibleDC(screen);
    // The first bitmap is as large as the client area, so the controls can be painted at their
    // usual positions and the region cut out afterwards. It is made from the window's context
    // because a new memory context is monochrome and would give a monochrome bitmap.
    const HBITMAP drawnBitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ drawnPrevious = SelectObject(drawn, drawnBitmap);
    FillRect(drawn, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PaintLightweight(drawn, chosen, resources);
    const HDC figure = CreateCompatibleDC(screen);
    const HBITMAP figureBitmap = CreateCompatibleBitmap(screen, request.widthPixels, request.heightPixels);
    const HGDIOBJ figurePrevious = SelectObject(figure, figureBitmap);
    // HALFTONE averages the source pixels when shrinking, which keeps thin lines from dropping
    // out. Windows asks for the brush origin to be set again after choosing this mode.
    SetStretchBltMode(figure, HALFTONE);
    SetBrushOrgEx(figure, 0, 0, nullptr);
    bool ok = StretchBlt(figure, 0, 0, request.widthPixels, request.heightPixels, drawn, region.left, region.top, width,
                         height, SRCCOPY) != FALSE;
    // Both bitmaps leave their contexts first: GetDIBits needs that for the figure, and
    // DeleteObject needs it for both.
    SelectObject(figure, figurePrevious);
    SelectObject(drawn, drawnPrevious);
    ok = ok && WriteBitmap(figure, figureBitmap, request.widthPixels, request.heightPixels, FromUtf8(request.path));
    DeleteObject(figureBitmap);
    DeleteObject(drawnBitmap);
    DeleteDC(figure);
    DeleteDC(drawn);
    ReleaseDC(window, screen);
    return ok;
}

void Binding::Impl::paint(HWND container)
{
    PAINTSTRUCT ps;
    const HDC target = BeginPaint(container, &ps);
    RECT client{};
    GetClientRect(container, &client);
    // Drawn off screen, then copied, so a label repainted every tick does not flicker.
    const HDC dc = CreateCompatibleDC(target);
    const HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    // All visible lightweight controls are drawn every time, in coordinates of the whole client
    // area. Only the part that needed repainting is copied to the window.
    PaintLightweight(dc, lightweightIn(container), resources);
    BitBlt(target, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
           ps.rcPaint.bottom - ps.rcPaint.top, dc, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EndPaint(container, &ps);
}

LRESULT Binding::Impl::handle(HWND target, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // painted with the rest in WM_PAINT
    case WM_PAINT:
        paint(target);
        return 0;
    case WM_COMMAND:
        // A notification carries the control's window in lParam. Those from other windows, or
        // caused by the binding's own mirroring, are dropped, so that a change made by the model
        // does not come back as user input.
        if (const auto found = byWindow.find(reinterpret_cast<HWND>(lParam)); found != byWindow.end()) {
            ControlView& view = *found->second;
            if (!view.mirroring && view.command)
                view.command(HIWORD(wParam));
        }
        return 0;
    case WM_CTLCOLOREDIT:
        if (const auto found = byWindow.find(reinterpret_cast<HWND>(lParam));
            found != byWindow.end() && found->second->backColour) {
            // The colour is used behind the characters and the returned brush for the rest of the
            // box, so both must be the same. The brush stays with the Resources, as Windows does
            // not delete it.
            SetBkColor(reinterpret_cast<HDC>(wParam), *found->second->backColour);
            return reinterpret_cast<LRESULT>(resources.brush(*found->second->backColour));
        }
        break;
    // Windows sends the static message for read-only and disabled edit boxes too, so these take
    // the window's colour and not their own back colour.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_LBUTTONDOWN: {
        // A click is a press and a release of the left button over the label.
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        pressedLabel = LabelAt(lightweightIn(target), point, resources.scale);
        // A label takes the press before any plot, whatever their stack ranks.
        pressedPlot = pressedLabel == nullptr ? PlotAt(lightweightIn(target), point, resources.scale) : nullptr;
        if (pressedPlot != nullptr)
            pressedColumn = static_cast<int>(point.x - SeriesArea(*pressedPlot, resources.scale).left);
        // With the capture set, moves and the release still arrive when the mouse has left the
        // container, so a press always finds its end.
        if (pressedLabel != nullptr || pressedPlot != nullptr)
            SetCapture(target);
        return 0;
    }
    // The second press of a double click comes as this message in place of WM_LBUTTONDOWN. It
    // starts no new press, so the release after it clicks nothing and ends no drag.
    case WM_LBUTTONDBLCLK:
        if (ControlView* plot = PlotAt(lightweightIn(target), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)},
                                       resources.scale))
            static_cast<Plot&>(*plot->control).userDblClick();
        return 0;
    case WM_MOUSEMOVE:
        plotPointer(target, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, (wParam & MK_LBUTTON) != 0);
        return 0;
    case WM_MOUSEWHEEL: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Unlike the other mouse messages, the wheel message gives its position in screen
        // coordinates.
        ScreenToClient(target, &point);
        if (ControlView* plot = PlotAt(lightweightIn(target), point, resources.scale)) {
            // One notch is a delta of 120: 240 gives 2 and -120 gives -1, while a smaller step
            // such as 60 gives 0 and is not passed on.
            const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
            if (notches != 0)
                static_cast<Plot&>(*plot->control)
                    .userWheel(static_cast<int>(point.x - SeriesArea(*plot, resources.scale).left), notches);
            return 0;
        }
        // Away from a plot, DefWindowProcW hands the wheel on to the parent window.
        break;
    }
    case WM_NOTIFY: {
        // A row of a list chosen: clicked, activated, or Enter on the focused row.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const auto found = byWindow.find(header->hwndFrom);
        if (found == byWindow.end() || found->second->mirroring || found->second->control->kind() != Kind::ListView)
            break;
        // It stays -1 for other notifications, for a click beside the rows and for Enter without a
        // focused row, and then nothing is chosen.
        int row = -1;
        if (header->code == NM_CLICK || header->code == LVN_ITEMACTIVATE)
            row = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
        else if (header->code == NM_RETURN)
            row = ListView_GetNextItem(header->hwndFrom, -1, LVNI_FOCUSED);
        if (row >= 0)
            static_cast<ListView&>(*found->second->control).userChoose(row);
        break;
    }
    case WM_LBUTTONUP: {
        if (ControlView* plot = pressedPlot) {
            // The press is cleared before the model is called, so that messages handled during
            // that call no longer see a drag.
            pressedPlot = nullptr;
            if (GetCapture() == target)
                ReleaseCapture();
            const RECT area = SeriesArea(*plot, resources.scale);
            const int column = std::clamp(static_cast<int>(GET_X_LPARAM(lParam) - area.left), 0,
                                          static_cast<int>(std::max(0L, area.right - area.left - 1)));
            auto& model = static_cast<Plot&>(*plot->control);
            // A click is no sweep: a few pixels of wobble are not a zoom.
            if (std::abs(column - pressedColumn) >= 3)
                model.userSweep(PlotSweep{pressedColumn, column});
            else
                model.userSweeping(std::nullopt);
            return 0;
        }
        ControlView* pressed = pressedLabel;
        // Cleared before the click, because the model code it runs may handle further mouse
        // messages through the yield.
        pressedLabel = nullptr;
        if (GetCapture() == target)
            ReleaseCapture();
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The bounds are worked out again at the release, so a label that has moved since the
        // press is tested where it is now.
        const RECT place = pressed != nullptr ? PaintedBounds(*pressed, resources.scale) : RECT{};
        if (pressed != nullptr && PtInRect(&place, point))
            static_cast<Label&>(*pressed->control).userClick();
        return 0;
    }
    case WM_TIMER:
        // The timer's id is compared as a control's address. It is only looked up in views and not
        // followed, so a tick whose id is not bound is ignored.
        if (target == window)
            if (const auto found = views.find(reinterpret_cast<const Control*>(wParam)); found != views.end())
                static_cast<Timer&>(*found->second->control).expire();
        return 0;
    case WM_CLOSE:
        // The first close only asks the model. Once requestClose has set closeAllowed, a later
        // WM_CLOSE falls through to DefWindowProcW, which destroys the window.
        if (target == window && !closeAllowed) {
            requestClose();
            return 0;
        }
        break;
    case WM_DESTROY:
        if (target == window) {
            // The entry goes before the window handle becomes invalid. Only a form without an
            // owner ends the message loop; an owned window can be destroyed while the program runs
            // on.
            Forget(window);
            if (!form.owner())
                PostQuitMessage(0);
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(target, message, wParam, lParam);
}

Binding::Binding(Form& form) : impl_(std::make_unique<Impl>(*this, form))
{
    // The common control classes have to be registered before createWindow makes the tool tip
    // window.
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    impl_->createWindow();
    DialogWindow& dialog = dialogs.emplace_back(DialogWindow{&form, impl_->window, {}});

    for (Control* control : form.controls()) {
        impl_->bind(*control);
        // A key of 0 means that the label has no shortcut, so it is not entered in the list
        // ActionShortcut searches.
        if (control->kind() == Kind::Label && static_cast<Label*>(control)->actionKey() != 0)
            dialog.actionLabels.push_back(static_cast<Label*>(control));
    }
    // Both steps need a view for each control, so they wait until the loop above has bound them
    // all.
    impl_->stackAsLoaded();
    impl_->applyTabOrder();
    form.ControlCreated = [impl = impl_.get()](Control& control) {
        // A control made at run time comes in front of those already there in its layer, unlike
        // the ones loaded with the form, where the first is in front.
        impl->bind(control);
        impl->bringToFront(*impl->views.at(&control));
    };
    form.ShowRequested = [impl = impl_.get()] { impl->show(); };
    form.CaptionChanged = [impl = impl_.get()] { SetWindowTextW(impl->window, ToWide(impl->form.Caption()).c_str()); };
    form.SaveFigureRequested = [impl = impl_.get()](const Form::FigureRequest& request) {
        return impl->writeFigure(request);
    };
    form.PictureExtension = "bmp";
    form.SavePictureRequested = [impl = impl_.get()](const std::string& path) {
        return WriteClientBitmap(impl->window, FromUtf8(path));
    };
    if (form.owner())
        return;  // the runtime is the owner's, and its binding serves it

    Runtime& runtime = form.runtime();
    runtime.processPendingHook = [] { ProcessPendingMessages(); };
    runtime.messageBoxHook = [impl = impl_.get()](const MessageBoxRequest& request) { impl->showMessage(request); };
    runtime.confirmHook = [impl = impl_.get()](const MessageBoxRequest& request) { return impl->confirm(request); };
    runtime.saveFileHook = [impl = impl_.get()](const SaveFileRequest& request) { return impl->saveFileName(request); };
    runtime.showFormHook = [impl = impl_.get()](Form& owned) { impl->showOwned(owned); };
    // An inch has 1440 twips, so 96 dpi gives 15 twips per pixel, 120 dpi gives 12 and 144 dpi
    // gives 10.
    runtime.TwipsPerPixelX = 1440 / impl_->resources.scale.dpi;
    runtime.DecimalSeparator = UserDecimalSeparator();
}

Binding::~Binding()
{
    // The callbacks hold plain pointers to the Impl and its views, so they are removed first. From
    // then on a change in the model reaches nothing that is about to be freed.
    Form& form = impl_->form;
    for (auto& [key, view] : impl_->views)
        view->control->Changed = nullptr;
    form.ControlCreated = nullptr;
    form.ShowRequested = nullptr;
    form.SavePictureRequested = nullptr;
    form.SaveFigureRequested = nullptr;
    form.CaptionChanged = nullptr;
    // Owned bindings go before this window, because Windows destroys the owned windows together
    // with their owner.
    impl_->owned.clear();
    if (!form.owner()) {
        Runtime& runtime = form.runtime();
        runtime.processPendingHook = nullptr;
        runtime.messageBoxHook = nullptr;
        runtime.confirmHook = nullptr;
        runtime.saveFileHook = nullptr;
        runtime.showFormHook = nullptr;
    }
    // After a normal close the window of a form without an owner is already gone. An owned one was
    // only hidden and is destroyed here.
    if (IsWindow(impl_->window)) {
        impl_->closeAllowed = true;
        DestroyWindow(impl_->window);
    }
    Forget(impl_->window);
}

HWND Binding::window() const { return impl_->window; }

int RunForm(Form& form)
{
    Binding binding(form);
    // Load is raised only after binding, so that whatever it changes, shows or asks already
    // reaches the window and the hooks.
    form.raiseLoad();
    // The window leaves only through Unload; the loop ends with it (WM_DESTROY posts the quit).
    MSG message;
    // GetMessageW returns 0 for the quit message and -1 on an error, and the loop ends on either.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        Dispatch(message);
    return 0;
}

}  // namespace ui::win32
