// SIGTERM, SIGINT and SIGHUP end the program as closing its window does: the handler only wakes the
// event loop, which then asks the window to close, so Unload runs on the window's thread as usual.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace ui::qt {

// While it exists, the three signals call `quit` from the event loop; the previous dispositions come
// back when it goes. One at a time per process.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    std::function<void()> quit_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace ui::qt
