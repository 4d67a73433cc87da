#include "ui/runtime.h"

namespace ui {

void Runtime::post(std::function<void()> event)
{
    pending_.push_back(std::move(event));
    drain();
}

void Runtime::DoEvents()
{
    ++yieldDepth_;
    if (processPendingHook)
        processPendingHook();
    drain();
    --yieldDepth_;
}

void Runtime::runHandler(const std::function<void()>& handler)
{
    if (!handler)
        return;
    ++handlerDepth_;
    // A yield belongs to the handler that makes it: a handler entered from inside a yield does not
    // inherit it, so events posted meanwhile wait for its own yield or for it to return.
    const int savedYield = yieldDepth_;
    yieldDepth_ = 0;
    handler();
    yieldDepth_ = savedYield;
    --handlerDepth_;
    if (handlerDepth_ == 0)
        drain();
}

void Runtime::MsgBox(const MessageBoxRequest& request)
{
    if (messageBoxHook)
        messageBoxHook(request);
}

bool Runtime::Confirm(const MessageBoxRequest& request) { return confirmHook && confirmHook(request); }

std::string Runtime::SaveFileName(const SaveFileRequest& request)
{
    return saveFileHook ? saveFileHook(request) : std::string();
}

void Runtime::drain()
{
    while (!pending_.empty() && (handlerDepth_ == 0 || yieldDepth_ > 0)) {
        auto event = std::move(pending_.front());
        pending_.pop_front();
        runHandler(event);
    }
}

}  // namespace ui
