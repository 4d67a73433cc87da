#include "ui/win32/control_windows.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/form.h"
#include "ui/list_view.h"
#include "ui/win32/model_text.h"

namespace ui::win32 {

Resources::~Resources()
{
    for (auto& [key, font] : fonts_)
        DeleteObject(font);
    for (auto& [key, brush] : brushes_)
        DeleteObject(brush);
}

HFONT Resources::font(const Font& font)
{
    // The requested family at the requested point size, at the screen's dpi.
    const int height = -static_cast<int>(std::lround(font.pointSize * scale.dpi / 72.0));
    const auto key = std::make_pair(font.family, height);
    if (const auto found = fonts_.find(key); found != fonts_.end())
        return found->second;
    const HFONT made =
        CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, ToWide(font.family).c_str());
    fonts_[key] = made;
    return made;
}

HBRUSH Resources::brush(COLORREF colour)
{
    if (const auto found = brushes_.find(colour); found != brushes_.end())
        return found->second;
    const HBRUSH made = CreateSolidBrush(colour);
    brushes_[colour] = made;
    return made;
}

void SetToolTip(Resources& resources, const ControlView& view, const RECT& place)
{
    if (resources.toolTips == nullptr || view.control->ToolTipText().empty())
        return;
    static std::vector<std::wstring> texts;  // the tool tips keep a pointer to each text
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    if (view.window != nullptr) {
        tool.uFlags |= TTF_IDISHWND;
        tool.hwnd = resources.formWindow;
        tool.uId = reinterpret_cast<UINT_PTR>(view.window);
    } else {
        tool.hwnd = view.container;
        tool.uId = reinterpret_cast<UINT_PTR>(view.control);
        tool.rect = place;
    }
    TOOLINFOW known = tool;
    known.lpszText = nullptr;
    if (SendMessageW(resources.toolTips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&known))) {
        if (view.window == nullptr)
            SendMessageW(resources.toolTips, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    texts.push_back(ToWide(view.control->ToolTipText()));
    tool.lpszText = texts.back().data();
    SendMessageW(resources.toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

namespace {

constexpr UINT_PTR SubclassId = 1;

void MirrorCaption(HWND window, const std::string& caption)
{
    const std::wstring wanted = ToWide(caption);
    const int length = GetWindowTextLengthW(window);
    std::wstring shown(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, shown.data(), length + 1);
    shown.resize(static_cast<std::size_t>(length));
    if (shown != wanted)
        SetWindowTextW(window, wanted.c_str());
}

// Place, size (never below zero), Enabled, Visible, and the name label's text.
void MirrorPlacement(const ControlView& view, const Resources& resources, int extraHeight = 0)
{
    const Control& control = *view.control;
    // Windows would leave the focus with a window that can no longer take input; the form takes it
    // until a handler gives it back.
    if ((!control.Enabled() || !control.Visible()) && GetFocus() == view.window)
        SetFocus(resources.formWindow);
    const Scale& scale = resources.scale;
    const int width = std::max(0, scale.pixels(control.Width()));
    const int height = std::max(0, scale.pixels(control.Height())) + extraHeight;
    SetWindowPos(view.window, nullptr, scale.pixels(control.Left()), scale.pixels(control.Top()), width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    EnableWindow(view.window, control.Enabled());
    ShowWindow(view.window, control.Visible() ? SW_SHOWNA : SW_HIDE);
    // What the control's look says beyond its name (the frequency box's red) goes with the name, as
    // standard controls carry no description of their own.
    if (view.nameLabel != nullptr) {
        std::string name = view.name;
        if (!control.AccessibleDescription().empty())
            name += ", " + control.AccessibleDescription();
        MirrorCaption(view.nameLabel, name);
    }
}

std::wstring WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

HWND CreateChild(const wchar_t* windowClass, DWORD style, DWORD extendedStyle, HWND container, Resources& resources)
{
    return CreateWindowExW(extendedStyle, windowClass, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, container,
                           reinterpret_cast<HMENU>(resources.nextId++), GetModuleHandleW(nullptr), nullptr);
}

// A check box: the model toggles the value when the click reaches it; the box shows what the model
// holds (BS_CHECKBOX, not BS_AUTOCHECKBOX, never checks itself).
void MakeCheckBox(ControlView& view, Resources& resources)
{
    auto& box = static_cast<CheckBox&>(*view.control);
    view.window = CreateChild(L"BUTTON", BS_CHECKBOX | WS_TABSTOP, 0, view.container, resources);
    view.mirror = [&view, &box, &resources] {
        MirrorPlacement(view, resources);
        MirrorCaption(view.window, box.Caption());
        SendMessageW(view.window, BM_SETCHECK, box.Value() != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    };
    view.command = [&view, &box](WORD code) {
        if (code != BN_CLICKED)
            return;
        box.userClick();
        Mirror(view);  // the click may wait, or be refused by a control disabled meanwhile
    };
}

// A wheel turned over a list that does not hold the focus must not change it; the list that holds
// the focus takes it as a selection by the user.
LRESULT CALLBACK ListWheel(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if ((message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) && GetFocus() != window)
        return 0;
    return DefSubclassProc(window, message, wParam, lParam);
}

// A report-view list: its headings once, its rows whenever they change, each cell plain text.
void MakeListView(ControlView& view, Resources& resources)
{
    auto& list = static_cast<ListView&>(*view.control);
    view.window = CreateChild(WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP,
                              0, view.container, resources);
    ListView_SetExtendedListViewStyle(view.window, LVS_EX_FULLROWSELECT);
    auto rowsShown = std::make_shared<std::uint64_t>(0);
    auto headingsShown = std::make_shared<std::size_t>(0);
    view.mirror = [&view, &list, &resources, rowsShown, headingsShown] {
        MirrorPlacement(view, resources);
        const auto& headings = list.headings();
        for (std::size_t i = *headingsShown; i < headings.size(); ++i) {
            std::wstring heading = ToWide(headings[i].heading);
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = heading.data();
            column.cx = resources.scale.pixels(headings[i].width);
            ListView_InsertColumn(view.window, static_cast<int>(i), &column);
        }
        *headingsShown = std::max(*headingsShown, headings.size());
        if (*rowsShown == list.rowsVersion())
            return;
        *rowsShown = list.rowsVersion();
        SendMessageW(view.window, WM_SETREDRAW, FALSE, 0);
        ListView_DeleteAllItems(view.window);
        int index = 0;
        for (const ListView::Row& row : list.rows()) {
            for (std::size_t cell = 0; cell < row.size() && cell < headings.size(); ++cell) {
                std::wstring text = ToWide(row[cell]);
                LVITEMW item{};
                item.mask = LVIF_TEXT;
                item.iItem = index;
                item.iSubItem = static_cast<int>(cell);
                item.pszText = text.data();
                if (cell == 0)
                    ListView_InsertItem(view.window, &item);
                else
                    ListView_SetItem(view.window, &item);
            }
            ++index;
        }
        SendMessageW(view.window, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(view.window, nullptr, TRUE);
    };
}

void MakeComboBox(ControlView& view, Resources& resources)
{
    auto& list = static_cast<ComboBox&>(*view.control);
    view.window = CreateChild(L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, view.container, resources);
    SetWindowSubclass(view.window, ListWheel, SubclassId, 0);
    auto shown = std::make_shared<std::vector<std::string>>();
    view.mirror = [&view, &list, &resources, shown] {
        // The window's height includes the dropped-down list; the closed field keeps the control's.
        // The field's item height leaves room for its three-pixel frame above and below.
        const int itemHeight = std::max(1, resources.scale.pixels(list.Height()) - 6);
        if (SendMessageW(view.window, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) != itemHeight)
            SendMessageW(view.window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight);
        MirrorPlacement(view, resources, resources.scale.pixels(200 * 15));
        if (*shown != list.items()) {
            SendMessageW(view.window, CB_RESETCONTENT, 0, 0);
            for (const std::string& item : list.items())
                SendMessageW(view.window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(item).c_str()));
            *shown = list.items();
        }
        if (SendMessageW(view.window, CB_GETCURSEL, 0, 0) != list.ListIndex())
            SendMessageW(view.window, CB_SETCURSEL, static_cast<WPARAM>(list.ListIndex()), 0);
    };
    view.command = [&view, &list](WORD code) {
        // A choice is taken when made: with the list closed at each change (keys, wheel), with it open
        // when the user picks an item, not while the highlight moves.
        const bool dropped = SendMessageW(view.window, CB_GETDROPPEDSTATE, 0, 0) != 0;
        if (!(code == CBN_SELENDOK || (code == CBN_SELCHANGE && !dropped)))
            return;
        const auto index = static_cast<int>(SendMessageW(view.window, CB_GETCURSEL, 0, 0));
        if (index < 0)
            return;
        list.userSelect(index);
        Mirror(view);  // the list shows the model's selection, whether or not the choice was taken yet
    };
}

// A key's character code as the KeyPress event carries it: 8-bit, Enter 13, Backspace 8; none (-1)
// for Delete.
int CharacterCode(WPARAM character)
{
    if (character == 0x7f)
        return -1;
    return character > 0xff ? '?' : static_cast<int>(character);
}

// What was last mirrored, so the caret moves only when the model moves it, and the selection stays.
struct TextBoxShown {
    std::uint64_t focusRequests = 0;
    int selStart = -1;
};

struct TextBoxInput {
    ControlView* view;
    TextBox* box;
    std::shared_ptr<TextBoxShown> shown;
};

// Text first, as the caret position is clamped to the model's text; taking the text may rewrite the
// box (a character the code page lacks), which puts the caret back where the user left it.
void TakeUserEdit(ControlView& view, TextBox& box, TextBoxShown& shown)
{
    if (view.mirroring)
        return;
    DWORD caret = 0;
    SendMessageW(view.window, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    const std::string edited = ToModelText(WindowText(view.window));
    if (edited != box.Text())
        box.userEdit(edited);
    // The caret is where the user put it: the model follows without the box placing it again, which
    // would drop the selection the user is making.
    shown.selStart = static_cast<int>(caret);
    box.SelStart(static_cast<int>(caret));
}

// KeyPress comes before the key changes the text, and the key still reaches the box; Enter, which a
// one-line box has no use for, is kept from it (and from the dialog keys, which would take it as
// the default button's).
LRESULT CALLBACK TextBoxKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* input = reinterpret_cast<TextBoxInput*>(data);
    switch (message) {
    case WM_GETDLGCODE:
        if (lParam != 0 && reinterpret_cast<const MSG*>(lParam)->message == WM_KEYDOWN
            && reinterpret_cast<const MSG*>(lParam)->wParam == VK_RETURN)
            return DLGC_WANTALLKEYS | DefSubclassProc(window, message, wParam, lParam);
        break;
    case WM_CHAR: {
        const int code = CharacterCode(wParam);
        if (code >= 0)
            input->box->userKeyPress(code);
        if (wParam == '\r')
            return 0;
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        TakeUserEdit(*input->view, *input->box, *input->shown);
        return result;
    }
    case WM_KEYDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
        // The caret moves with arrows, Home, End and the mouse, and the model follows it.
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        if (message != WM_MOUSEMOVE || (wParam & MK_LBUTTON) != 0)
            TakeUserEdit(*input->view, *input->box, *input->shown);
        return result;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, TextBoxKeys, SubclassId);
        delete input;
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

DWORD AlignmentStyle(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Right:
        return ES_RIGHT;
    case Alignment::Center:
        return ES_CENTER;
    case Alignment::Left:
        break;
    }
    return ES_LEFT;
}

void MakeTextBox(ControlView& view, Resources& resources)
{
    auto& box = static_cast<TextBox&>(*view.control);
    // Created with its alignment: not every edit control takes a new one later.
    view.window = CreateChild(L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP | AlignmentStyle(box.alignment()), WS_EX_CLIENTEDGE,
                              view.container, resources);
    auto shown = std::make_shared<TextBoxShown>();
    SetWindowSubclass(view.window, TextBoxKeys, SubclassId,
                      reinterpret_cast<DWORD_PTR>(new TextBoxInput{&view, &box, shown}));
    view.mirror = [&view, &box, &resources, shown] {
        MirrorPlacement(view, resources);
        const int limit = box.MaxLength() > 0 ? box.MaxLength() : 32767;
        if (static_cast<int>(SendMessageW(view.window, EM_GETLIMITTEXT, 0, 0)) != limit)
            SendMessageW(view.window, EM_SETLIMITTEXT, static_cast<WPARAM>(limit), 0);
        const LONG_PTR style = GetWindowLongPtrW(view.window, GWL_STYLE);
        const LONG_PTR aligned = (style & ~static_cast<LONG_PTR>(ES_LEFT | ES_CENTER | ES_RIGHT)) | AlignmentStyle(box.alignment());
        if (aligned != style) {
            SetWindowLongPtrW(view.window, GWL_STYLE, aligned);
            InvalidateRect(view.window, nullptr, TRUE);
        }
        std::optional<COLORREF> colour;
        if (box.BackColor())
            colour = ToColorRef(*box.BackColor());
        if (colour != view.backColour) {
            view.backColour = colour;
            InvalidateRect(view.window, nullptr, TRUE);
        }

        bool placeCaret = box.SelStart() != shown->selStart;
        const std::wstring text = ToWide(box.Text());
        if (WindowText(view.window) != text) {
            SetWindowTextW(view.window, text.c_str());
            placeCaret = true;
        }
        // The focus comes with the caret where it was: a box that keeps the focus keeps its selection.
        if (box.focusRequests() != shown->focusRequests) {
            shown->focusRequests = box.focusRequests();
            SetFocus(view.window);
        }
        if (placeCaret) {
            shown->selStart = box.SelStart();
            SendMessageW(view.window, EM_SETSEL, static_cast<WPARAM>(box.SelStart()), box.SelStart());
        }
    };
    view.command = [&view, &box, shown](WORD code) {
        if (code == EN_CHANGE)
            TakeUserEdit(view, box, *shown);
    };
}

void MakeCommandButton(ControlView& view, Resources& resources)
{
    auto& button = static_cast<CommandButton&>(*view.control);
    view.window = CreateChild(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, view.container, resources);
    view.mirror = [&view, &button, &resources] {
        MirrorPlacement(view, resources);
        MirrorCaption(view.window, button.Caption());
    };
    view.command = [&button](WORD code) {
        if (code == BN_CLICKED)
            button.userClick();
    };
}

// A picture box: a sunken two-pixel border (the client edge) around the inner area, its client area,
// which holds its controls.
void MakePictureBox(ControlView& view, Resources& resources)
{
    view.window = CreateChild(resources.containerClass, WS_CLIPCHILDREN, WS_EX_CLIENTEDGE, view.container, resources);
    // Its window text, never drawn, names it for assistive tools, with what it shows in words.
    view.mirror = [&view, &resources] {
        MirrorPlacement(view, resources);
        const Control& picture = *view.control;
        std::string text = picture.AccessibleName();
        if (!picture.AccessibleDescription().empty())
            text += (text.empty() ? "" : ": ") + picture.AccessibleDescription();
        MirrorCaption(view.window, text);
    };
}

// The timer runs while Enabled with a positive Interval; a new Interval restarts it. Its id is the
// control's address, so the form's WM_TIMER finds it.
void MakeTimer(ControlView& view, Resources& resources)
{
    auto& timer = static_cast<Timer&>(*view.control);
    auto runningMs = std::make_shared<int>(0);
    view.mirror = [&timer, &resources, runningMs] {
        const auto id = reinterpret_cast<UINT_PTR>(&timer);
        const int wanted = timer.Enabled() && timer.Interval() > 0 ? timer.Interval() : 0;
        if (wanted == *runningMs)
            return;
        if (wanted == 0)
            KillTimer(resources.formWindow, id);
        else
            SetTimer(resources.formWindow, id, static_cast<UINT>(wanted), nullptr);
        *runningMs = wanted;
    };
}

// The name a box or list does not give itself: its accessible name, or the caption that labels it.
std::string NameFromOutside(const Control& control)
{
    if (control.kind() != Kind::TextBox && control.kind() != Kind::ComboBox)
        return {};
    if (!control.AccessibleName().empty())
        return control.AccessibleName();
    for (const Control* other : control.form().controls()) {
        if (other->kind() != Kind::Label)
            continue;
        const auto& caption = static_cast<const Label&>(*other);
        for (const Control* labelled : caption.labelled())
            if (labelled == &control)
                return caption.Caption();
    }
    return {};
}

}  // namespace

std::unique_ptr<ControlView> CreateView(Control& control, HWND container, Resources& resources)
{
    auto view = std::make_unique<ControlView>();
    view->control = &control;
    view->container = container;
    view->font = resources.font(control.font() ? *control.font() : control.form().font());
    switch (control.kind()) {
    case Kind::CheckBox:
        MakeCheckBox(*view, resources);
        break;
    case Kind::ComboBox:
        MakeComboBox(*view, resources);
        break;
    case Kind::TextBox:
        MakeTextBox(*view, resources);
        break;
    case Kind::CommandButton:
        MakeCommandButton(*view, resources);
        break;
    case Kind::PictureBox:
        MakePictureBox(*view, resources);
        break;
    case Kind::Timer:
        MakeTimer(*view, resources);
        break;
    case Kind::ListView:
        MakeListView(*view, resources);
        break;
    case Kind::Label:
    case Kind::Shape:
    case Kind::Line:
    case Kind::Image:
    case Kind::Plot:
    case Kind::StatusBand:
        break;
    }
    if (view->window != nullptr) {
        SendMessageW(view->window, WM_SETFONT, reinterpret_cast<WPARAM>(view->font), FALSE);
        SetToolTip(resources, *view, RECT{});
        view->name = NameFromOutside(control);
        if (!view->name.empty())
            view->nameLabel = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0, 0,
                                              container, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    Mirror(*view);
    return view;
}

void Mirror(ControlView& view)
{
    if (!view.mirror || view.mirroring)
        return;
    view.mirroring = true;
    view.mirror();
    view.mirroring = false;
}

}  // namespace ui::win32
