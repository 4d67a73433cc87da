// The top-level window of a bound form. It goes only once the form's Unload handler has run: a close
// request is handed to the model.
#pragma once

#include <QCloseEvent>
#include <QWidget>
#include <functional>

namespace ui::qt {

// A fixed single border: a title with only the close box, and a size the user cannot change.
inline constexpr Qt::WindowFlags FixedSingleBorder = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                                     Qt::MSWindowsFixedSizeDialogHint;

class FormWindow : public QWidget {
    Q_OBJECT
public:
    FormWindow() : QWidget(nullptr, FixedSingleBorder) {}
    std::function<void()> closeRequested;
    bool closeAllowed = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (closeAllowed) {
            event->accept();
            return;
        }
        event->ignore();
        if (closeRequested)
            closeRequested();
    }
};

}  // namespace ui::qt
