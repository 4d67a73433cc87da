/*
 * Turns the form's tab order into Qt focus links and gives labels with an action key a window-wide
 * Ctrl shortcut.
 */
#include "ui/qt/keyboard.h"

#include <QKeySequence>
#include <QShortcut>

#include "ui/qt/accessibility.h"

namespace ui::qt {

void ApplyTabOrder(const Form& form, QWidget& window)
{
    QWidget* previous = nullptr;
    for (const Control* control : form.tabOrder()) {
        QWidget* widget = WidgetOf(*control, window);
        if (widget == nullptr)
            continue;
        // Qt links pairs, so A, B, C becomes A-B then B-C; a control without a widget leaves the
        // chain unbroken.
        if (previous != nullptr)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void AddActionShortcuts(const Form& form, QWidget& window)
{
    for (Control* control : form.controls()) {
        if (control->kind() != Kind::Label)
            continue;
        auto& label = static_cast<Label&>(*control);
        if (label.actionKey() == 0)
            continue;
        // Key 83 gives Ctrl+S. The window owns the shortcut, which refers to the label, so the
        // label must outlive it.
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(label.actionKey())), &window);
        // The click a user's would be: refused while the label is disabled or hidden.
        QObject::connect(shortcut, &QShortcut::activated, &window, [&label] { label.userClick(); });
    }
}

}  // namespace ui::qt
