// A window: its caption, fixed client area, font, the controls in creation order, Load and Unload,
// and the runtime its events run on. A second window of the program shares its owner's runtime, so
// the event rules hold across both: one queue, one handler running at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/runtime.h"

namespace ui {

class Form {
public:
    Form(std::string caption, float clientWidth, float clientHeight, Font font);
    // A window owned by `owner`, on its runtime; the owner's binding gives it a window on its first Show
    // (and keeps that binding, so the owned window outlives the owner's binding).
    Form(std::string caption, float clientWidth, float clientHeight, Font font, Form& owner);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Caption() const { return caption_; }
    void Caption(std::string caption)
    {
        if (caption == caption_)
            return;
        caption_ = std::move(caption);
        if (CaptionChanged)
            CaptionChanged();
    }
    // Installed by the binding: the caption changed.
    std::function<void()> CaptionChanged;
    float ClientWidth() const { return clientWidth_; }
    float ClientHeight() const { return clientHeight_; }
    const Font& font() const { return font_; }

    Runtime& runtime() { return *runtime_; }
    const Runtime& runtime() const { return *runtime_; }
    // The window whose runtime this one shares, or none.
    Form* owner() const { return owner_; }

    // Every control, in creation order (run-time array elements appended as they are created).
    const std::vector<Control*>& controls() const { return controls_; }
    Control* find(const std::string& qualifiedName) const;

    // Events of the window itself. Load runs before the window is first shown.
    std::function<void()> Load;
    std::function<void()> Unload;
    void raiseLoad() { runtime_->runHandler(Load); }
    // The user closes the window: Unload, delivered as any outside event.
    void userClose();

    // Installed by the binding: a control created at run time (a control-array element).
    std::function<void(Control&)> ControlCreated;
    // Installed by the binding: Show. An owned window not yet bound asks its runtime's showFormHook.
    std::function<void()> ShowRequested;
    void Show();

    // Writes what the window shows to `path` as a picture; false when the binding could not (or none
    // is installed). The format is the binding's, PictureExtension names it: "png" with Qt, "bmp" with Win32.
    std::string PictureExtension;
    bool SavePicture(const std::string& path) const { return SavePictureRequested && SavePictureRequested(path); }
    std::function<bool(const std::string& path)> SavePictureRequested;
    // Writes a figure of some of its controls, as they are drawn, on a plain background: the box around
    // them scaled to widthPixels x heightPixels (PictureExtension's format). False when the binding could
    // not (or none is installed).
    struct FigureRequest {
        std::string path;
        std::vector<const Control*> controls;
        int widthPixels = 0, heightPixels = 0;
    };
    bool SaveFigure(const FigureRequest& request) const { return SaveFigureRequested && SaveFigureRequested(request); }
    std::function<bool(const FigureRequest&)> SaveFigureRequested;

    // The order Tab takes through the controls that take the focus, every one of them; left empty, the
    // order of creation. Set once, with the table.
    void TabOrder(std::vector<Control*> order) { tabOrder_ = std::move(order); }
    const std::vector<Control*>& tabOrder() const { return tabOrder_; }

    // The text box holding the keyboard focus, if any.
    TextBox* focused() const { return focused_; }

private:
    friend class Control;
    friend class TextBox;
    template <typename T>
    friend class ControlArray;
    void add(Control& control);
    std::uint64_t nextZOrder() { return ++zCounter_; }

    std::string caption_;
    float clientWidth_, clientHeight_;
    Font font_;
    std::unique_ptr<Runtime> ownRuntime_;
    Runtime* runtime_;
    Form* owner_ = nullptr;
    std::vector<Control*> controls_;
    std::vector<Control*> tabOrder_;
    std::uint64_t zCounter_ = 0;
    TextBox* focused_ = nullptr;
};

template <typename T>
void ControlArray<T>::Load(int i)
{
    if (i != Count())
        return;  // elements are created in order, each once
    auto copy = std::make_unique<T>(*elements_.front());
    copy->index_ = i;
    copy->visible_ = false;
    copy->Changed = nullptr;
    Form& form = copy->form();
    copy->zOrder_ = form.nextZOrder();
    elements_.push_back(copy.get());
    form.add(*copy);
    owned_.push_back(std::move(copy));
    if (form.ControlCreated)
        form.ControlCreated(*elements_.back());
}

}  // namespace ui
