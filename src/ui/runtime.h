// The toolkit runtime one window runs on: event delivery, the yield, the screen, the message box and
// the user's number format. The binding installs the hooks; tests install their own.
//
// Delivery rules the window relies on:
//  - a programmatic Value or ListIndex change raises Click at once, inside the setter (see controls.h);
//  - events from outside (user input, timer expiry, window close) are posted; they reach their handlers
//    only while no handler runs, or inside DoEvents;
//  - a Timer event is never delivered while a Timer handler runs, also not from a yield inside it.
#pragma once

#include <deque>
#include <functional>
#include <string>

namespace ui {

struct MessageBoxRequest {
    std::string title;
    std::string text;  // lines separated by "\r\n"
    // Always the information icon and a single OK button.
};

// A file to save: what the save dialog shows and proposes.
struct SaveFileRequest {
    std::string title;
    std::string fileName;  // proposed; the user may change it and the folder
    std::string filterName;  // "CSV files"
    std::string extension;   // "csv", without the dot
};

class Form;

class Runtime {
public:
    // Posts an outside event; runs it at once when no handler is running.
    void post(std::function<void()> event);

    // Processes all pending window events, then returns.
    void DoEvents();

    // Runs a handler with the bookkeeping of rule 3 (nothing posted is delivered meanwhile, except
    // inside DoEvents).
    void runHandler(const std::function<void()>& handler);

    std::size_t pendingEvents() const { return pending_.size(); }

    // Modal: returns when the user has closed the box.
    void MsgBox(const MessageBoxRequest& request);
    // Modal, with Yes and No and the question icon: whether the user answered Yes.
    bool Confirm(const MessageBoxRequest& request);
    // Modal: the path the user chose to save to, or empty when they cancelled.
    std::string SaveFileName(const SaveFileRequest& request);

    // Installed by the binding: lets the real event loop run once (user input arrives through post()).
    std::function<void()> processPendingHook;
    // Installed by the binding: shows the modal box and returns when it is closed.
    std::function<void(const MessageBoxRequest&)> messageBoxHook;
    std::function<bool(const MessageBoxRequest&)> confirmHook;
    std::function<std::string(const SaveFileRequest&)> saveFileHook;
    // Installed by the binding of the first window: gives an owned window its own binding.
    std::function<void(Form&)> showFormHook;

    // Screen.TwipsPerPixelX: the width of one pixel in twips.
    int TwipsPerPixelX = 15;
    // The decimal separator of the user's regional settings.
    char DecimalSeparator = '.';

private:
    void drain();

    std::deque<std::function<void()>> pending_;
    int handlerDepth_ = 0;
    int yieldDepth_ = 0;
};

}  // namespace ui
