#include "ui/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <algorithm>
#include <vector>

#include "ui/qt/control_widgets.h"
#include "ui/qt/form_window.h"
#include "ui/qt/model_text.h"
#include "ui/qt/series_widgets.h"

namespace ui::qt {

namespace {

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// The form's window: a frame named after its title, not a bare panel.
class FormWindowInterface : public QAccessibleWidget {
public:
    explicit FormWindowInterface(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    QString text(QAccessible::Text t) const override
    {
        // A name set explicitly on the widget wins; the title only fills in for an empty one.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

// A label: its caption is its name; it is told which captions label it and which controls it labels,
// offers its click as an action where it has one, and a status line is a status bar.
class LabelInterface : public QAccessibleWidget {
public:
    // The role is settled here once: a later change of live() would not alter it.
    explicit LabelInterface(LabelWidget* widget)
        : QAccessibleWidget(widget, widget->label().live() ? QAccessible::StatusBar : QAccessible::StaticText),
          label_(widget->label())
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    // The flag in each pair says what the returned widget is to this label: Labelled for a control
    // it captions, Label for a caption that names it. Controls without a widget in this window are
    // left out.
    Relations relations(QAccessible::Relation match) const override
    {
        Relations found;
        if (match & QAccessible::Labelled)
            for (const Control* labelled : label_.labelled())
                if (QWidget* target = WidgetOf(*labelled, *widget()->window()))
                    found.append({QAccessible::queryAccessibleInterface(target), QAccessible::Labelled});
        // A label keeps no link back to its captions, so the labels of the form are searched for
        // those that list this one.
        if (match & QAccessible::Label)
            for (const Control* control : label_.form().controls()) {
                if (control->kind() != Kind::Label)
                    continue;
                const auto& named = static_cast<const Label*>(control)->labelled();
                if (std::find(named.begin(), named.end(), &label_) != named.end())
                    if (QWidget* caption = WidgetOf(*control, *widget()->window()))
                        found.append({QAccessible::queryAccessibleInterface(caption), QAccessible::Label});
            }
        // Both kinds answered above are masked out, so the base class cannot add its own answer to
        // them; if nothing else was asked for, it is not consulted.
        const auto others = QAccessible::Relation(match & ~(QAccessible::Label | QAccessible::Labelled));
        return others ? found + QAccessibleWidget::relations(others) : found;
    }

    // Its one action, where it has one, is the click.
    QStringList actionNames() const override
    {
        // The action goes by Qt's standard press name, which callers pass back to doAction; the
        // label's own wording appears only as the localized name.
        return label_.actionName().empty() ? QStringList() : QStringList{pressAction()};
    }
    QString localizedActionName(const QString& name) const override
    {
        return name == pressAction() && !label_.actionName().empty() ? ToQString(label_.actionName()) : QString();
    }
    QString localizedActionDescription(const QString& name) const override { return localizedActionName(name); }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        // A key of 0 means no shortcut; a key of 'K' is reported as "Ctrl+K".
        if (name != pressAction() || label_.actionKey() == 0)
            return {};
        return {QStringLiteral("Ctrl+") + QChar::fromLatin1(label_.actionKey())};
    }
    void doAction(const QString& name) override
    {
        // Tested again because a caller may name the action without having asked whether it is
        // offered. The click then takes the same path as one made with the mouse.
        if (name == pressAction() && !label_.actionName().empty())
            label_.userClick();
    }

private:
    Label& label_;
};

// A picture box is a chart: its children are the shapes that stand for something now, left to right.
// Grid lines and their captions are decoration and stay out of the tree.
class ChartInterface : public QAccessibleWidget {
public:
    explicit ChartInterface(PictureBoxWidget* chart) : QAccessibleWidget(chart, QAccessible::Chart), chart_(chart) {}

    int childCount() const override { return static_cast<int>(bars().size()); }
    QAccessibleInterface* child(int index) const override
    {
        // The list is built anew for each query, so an index based on an earlier childCount may
        // have run past the end.
        const std::vector<ShapeWidget*> shown = bars();
        if (index < 0 || index >= static_cast<int>(shown.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(shown[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<ShapeWidget*> shown = bars();
        // A null child is looked up as a null pointer, which the list does not contain, and so
        // gives -1 like a stranger.
        const auto found = std::find(shown.begin(), shown.end(), child ? child->object() : nullptr);
        return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Both the point and rect() are in screen coordinates. Where bars overlap, the leftmost
        // one answers.
        for (ShapeWidget* bar : bars())
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar); face->rect().contains(x, y))
                return face;
        return nullptr;
    }

private:
    // The shapes standing for something now, left to right.
    std::vector<ShapeWidget*> bars() const
    {
        std::vector<ShapeWidget*> shown;
        // The value is tested for presence, not size: a visible bar standing for 0 still counts.
        for (ShapeWidget* bar : chart_->innerArea()->findChildren<ShapeWidget*>(Qt::FindDirectChildrenOnly))
            if (bar->shape().Visible() && bar->shape().AccessibleValue())
                shown.push_back(bar);
        // Stable, so bars with the same Left keep their child order and their indices do not swap
        // between queries.
        std::stable_sort(shown.begin(), shown.end(), [](const ShapeWidget* a, const ShapeWidget* b) {
            return a->shape().Left() < b->shape().Left();
        });
        return shown;
    }

    PictureBoxWidget* chart_;
};

// One bar of the chart: its name, and the value it stands for.
class BarInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit BarInterface(ShapeWidget* bar) : QAccessibleWidget(bar, QAccessible::Graphic), shape_(bar->shape()) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller turns the void pointer straight into a QAccessibleValueInterface, so it must
        // point at that base, not at the start of the object.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // The chart, past the inner area that holds the bars.
    QAccessibleInterface* parent() const override
    {
        // Must agree with ChartInterface, which lists the bars as its own children; the plain
        // widget parent would be the inner area.
        return QAccessible::queryAccessibleInterface(widget()->parentWidget()->parentWidget());
    }
    QString text(QAccessible::Text t) const override
    {
        // Four significant digits: 41.256 reads as "41.26 dB-Hz".
        if (t == QAccessible::Value)
            return QString::number(value(), 'g', 4) + QStringLiteral(" dB-Hz");
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return value(); }
    void setCurrentValue(const QVariant&) override {}  // shown, not set
    // An invalid QVariant reports that there is no upper limit.
    QVariant maximumValue() const override { return QVariant(); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return QVariant(); }

private:
    // An interface may still be queried after its shape has lost its value and left the chart's
    // list; it then reads 0.
    double value() const { return shape_.AccessibleValue().value_or(0); }
    const Shape& shape_;
};

// A picture is a graphic, named by its control's accessible name.
class PictureInterface : public QAccessibleWidget {
public:
    explicit PictureInterface(QWidget* picture) : QAccessibleWidget(picture, QAccessible::Graphic) {}
};

// A plot or a status band: a chart with no children, whose description says what is drawn.
class SeriesInterface : public QAccessibleWidget {
public:
    explicit SeriesInterface(QWidget* series) : QAccessibleWidget(series, QAccessible::Chart) {}
};

QAccessibleInterface* InterfaceFor(const QString&, QObject* object)
{
    if (auto* window = qobject_cast<FormWindow*>(object))
        return new FormWindowInterface(window);
    if (auto* label = qobject_cast<LabelWidget*>(object))
        return new LabelInterface(label);
    if (auto* chart = qobject_cast<PictureBoxWidget*>(object))
        return new ChartInterface(chart);
    if (auto* bar = qobject_cast<ShapeWidget*>(object)) {
        // A bar of a chart stands for a value; any other shape (a legend's swatch) is a graphic.
        if (bar->parentWidget() && qobject_cast<PictureBoxWidget*>(bar->parentWidget()->parentWidget()))
            return new BarInterface(bar);
        return new PictureInterface(bar);
    }
    if (qobject_cast<PlotWidget*>(object) || qobject_cast<StatusBandWidget*>(object))
        return new SeriesInterface(static_cast<QWidget*>(object));
    if (auto* picture = qobject_cast<ImageWidget*>(object))
        return new PictureInterface(picture);
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces()
{
    // The initialiser of a local static runs on the first call only, which makes later calls
    // harmless.
    static const bool installed = [] {
        QAccessible::installFactory(InterfaceFor);
        return true;
    }();
    (void)installed;
}

QWidget* WidgetOf(const Control& control, const QWidget& window)
{
    // Searches all levels, so controls inside a picture box are found too. Null if no widget has
    // the name, as for a timer, whose driver is not a widget.
    return window.findChild<QWidget*>(QString::fromStdString(control.qualifiedName()));
}

void TieCaptions(const Form& form, QWidget& window)
{
    for (const Control* control : form.controls()) {
        if (control->kind() != Kind::Label)
            continue;
        for (const Control* labelled : static_cast<const Label*>(control)->labelled()) {
            // Labels are passed over here because LabelInterface::relations reports those ties
            // itself.
            if (labelled->kind() == Kind::Label)
                continue;
            auto* caption = qobject_cast<QLabel*>(WidgetOf(*control, window));
            if (caption != nullptr)
                caption->setBuddy(WidgetOf(*labelled, window));
            // A QLabel holds a single buddy, so the search ends at the first match: a caption
            // naming a label, a list and a text box is tied to the list.
            break;
        }
    }
}

}  // namespace ui::qt
