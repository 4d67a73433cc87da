#include "ui/qt/qt_binding.h"

#include <QImage>
#include <QPainter>

#include <clocale>

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>
#include <unordered_map>
#include <unordered_set>

#include "ui/qt/accessibility.h"
#include "ui/qt/control_widgets.h"
#include "ui/qt/form_window.h"
#include "ui/qt/fonts.h"
#include "ui/qt/keyboard.h"
#include "ui/qt/model_text.h"
#include "ui/qt/pictures.h"
#include "ui/qt/quit_signals.h"

namespace ui::qt {

namespace {

// The controls' widgets drawn into a picture of the size asked for, on a white background: each
// widget painted by itself (QWidget::render), so the picture is as sharp at any size.
bool SaveFigure(QWidget& window, const Form::FigureRequest& request)
{
    constexpr int FigureMarginPixels = 8;
    std::vector<QWidget*> widgets;
    QRect region;
    for (const Control* control : request.controls)
        if (QWidget* widget = WidgetOf(*control, window); widget != nullptr && control->Visible()) {
            widgets.push_back(widget);
            region = region.united(QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()));
        }
    if (widgets.empty() || region.isEmpty() || request.widthPixels <= 0 || request.heightPixels <= 0)
        return false;
    region.adjust(-FigureMarginPixels, -FigureMarginPixels, FigureMarginPixels, FigureMarginPixels);
    QImage image(request.widthPixels, request.heightPixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(static_cast<double>(request.widthPixels) / region.width(),
                  static_cast<double>(request.heightPixels) / region.height());
    for (QWidget* widget : widgets)
        widget->render(&painter, widget->mapTo(&window, QPoint(0, 0)) - region.topLeft(), QRegion(),
                       QWidget::DrawChildren);
    painter.end();
    return image.save(QString::fromStdString(request.path), "PNG");
}

// A yield lets the toolkit run unless it ran moments ago: the window yields once per satellite of a
// chart update and once at the end of every poll tick, microseconds after the event loop delivered
// the tick, and each run is a pass over every event source. Input that comes meanwhile waits at most
// this long, for the next yield or the return to the loop.
constexpr qint64 ToolkitRanRecentlyMs = 2;

// When the toolkit last delivered an event, to anything.
class ToolkitActivity : public QObject {
public:
    ToolkitActivity() { lastDelivery.start(); }
    bool ranRecently() const { return lastDelivery.elapsed() < ToolkitRanRecentlyMs; }

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        lastDelivery.restart();
        return false;
    }

private:
    QElapsedTimer lastDelivery;
};

// The model's numbers take a one-byte separator; a locale whose separator is not ASCII gets the point.
char SystemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    if (point.isEmpty() || point.front().unicode() > 0x7f)
        return '.';
    return static_cast<char>(point.front().unicode());
}

}  // namespace

struct Binding::Impl {
    struct Entry {
        Control* control = nullptr;
        ControlView view;
        std::uint64_t zOrderSeen = 0;
    };

    Impl(Binding& owner, Form& form) : owner(owner), form(form) {}

    void bind(Control& control);
    void changed(Control& control);
    void stackAsLoaded();
    void bringToFront(const ControlView& view);
    void show();
    void showMessage(const MessageBoxRequest& request);
    bool confirm(const MessageBoxRequest& request);
    std::string saveFileName(const SaveFileRequest& request);
    void showOwned(Form& owned);
    void requestClose();

    Binding& owner;
    Form& form;
    FormWindow window;
    ToolkitActivity toolkit;
    std::unordered_map<const Control*, Entry> entries;
    std::unordered_set<QWidget*> windowedWidgets;
    bool closing = false;
    // The bindings of the windows this one owns, made on their first Show.
    std::vector<std::unique_ptr<Binding>> owned;
};

void Binding::Impl::bind(Control& control)
{
    QWidget* parent = &window;
    if (const auto container = entries.find(control.Parent()); container != entries.end())
        parent = container->second.view.container ? container->second.view.container : parent;
    Entry entry{&control, CreateView(control, *parent), control.zOrder()};
    if (entry.view.windowed)
        windowedWidgets.insert(entry.view.widget);
    entries[&control] = std::move(entry);
    control.Changed = [this, &control] { changed(control); };
}

void Binding::Impl::changed(Control& control)
{
    Entry& entry = entries.at(&control);
    entry.view.mirror();
    if (control.zOrder() != entry.zOrderSeen) {
        entry.zOrderSeen = control.zOrder();
        bringToFront(entry.view);
    }
}

// As a window loads its controls, one created earlier lies in front of one created later.
void Binding::Impl::stackAsLoaded()
{
    const auto& controls = form.controls();
    for (const bool windowed : {false, true})
        for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
            const ControlView& view = entries.at(*it).view;
            if (view.widget && view.windowed == windowed)
                view.widget->raise();
        }
}

// To the front of its own layer: a lightweight control stays below the windowed ones beside it.
void Binding::Impl::bringToFront(const ControlView& view)
{
    if (!view.widget)
        return;
    if (!view.windowed)
        for (QObject* sibling : view.widget->parentWidget()->children()) {
            auto* widget = qobject_cast<QWidget*>(sibling);
            if (widget && widget != view.widget && windowedWidgets.count(widget)) {
                view.widget->stackUnder(widget);
                return;
            }
        }
    view.widget->raise();
}

void Binding::Impl::show()
{
    // A window closed before may be shown again.
    closing = false;
    window.closeAllowed = false;
    if (!window.isVisible()) {
        // Centred with its frame, as far as the frame is known once the native window exists.
        window.winId();
        QRect frame = window.frameGeometry();
        if (const QScreen* screen = window.screen())
            frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    window.raise();
    window.activateWindow();
}

void Binding::Impl::showMessage(const MessageBoxRequest& request)
{
    QString text = ToQString(request.text);
    text.replace("\r\n", "\n");
    QMessageBox box(QMessageBox::Information, ToQString(request.title), text, QMessageBox::Ok, &window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool Binding::Impl::confirm(const MessageBoxRequest& request)
{
    QString text = ToQString(request.text);
    text.replace("\r\n", "\n");
    QMessageBox box(QMessageBox::Question, ToQString(request.title), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow() ? QApplication::activeWindow() : &window);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::string Binding::Impl::saveFileName(const SaveFileRequest& request)
{
    const QString filter = ToQString(request.filterName) + " (*." + ToQString(request.extension) + ")";
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), ToQString(request.title),
                                                      ToQString(request.fileName), filter);
    // A path the model's 8-bit text cannot hold is refused rather than written somewhere else.
    if (path.isEmpty() || ToQString(ToModelText(path)) != path)
        return {};
    return ToModelText(path);
}

void Binding::Impl::showOwned(Form& owned)
{
    this->owned.push_back(std::make_unique<Binding>(owned));
}

void Binding::Impl::requestClose()
{
    if (closing)
        return;
    closing = true;
    form.userClose();
    // Posted behind Unload, so it runs once Unload has.
    form.runtime().post([this] {
        window.closeAllowed = true;
        window.close();
        // From inside the close box's own close event a nested close() does not hide the window.
        window.hide();
        if (owner.Closed)
            owner.Closed();
    });
}

Binding::Binding(Form& form) : impl_(std::make_unique<Impl>(*this, form))
{
    InstallFontSubstitutes();
    FormWindow& window = impl_->window;
    window.setWindowTitle(ToQString(form.Caption()));
    window.setWindowIcon(WindowIcon());
    window.setFont(ToQFont(form.font()));
    window.setFixedSize(Pixels(form.ClientWidth()), Pixels(form.ClientHeight()));
    window.closeRequested = [impl = impl_.get()] { impl->requestClose(); };
    form.CaptionChanged = [impl = impl_.get()] { impl->window.setWindowTitle(ToQString(impl->form.Caption())); };

    InstallAccessibleInterfaces();
    for (Control* control : form.controls())
        impl_->bind(*control);
    impl_->stackAsLoaded();
    ApplyTabOrder(form, window);
    AddActionShortcuts(form, window);
    TieCaptions(form, window);
    form.ControlCreated = [impl = impl_.get()](Control& control) {
        impl->bind(control);
        impl->bringToFront(impl->entries.at(&control).view);
    };
    form.ShowRequested = [impl = impl_.get()] { impl->show(); };
    form.PictureExtension = "png";
    form.SavePictureRequested = [impl = impl_.get()](const std::string& path) {
        return impl->window.grab().save(ToQString(path), "PNG");
    };
    form.SaveFigureRequested = [impl = impl_.get()](const Form::FigureRequest& request) {
        return SaveFigure(impl->window, request);
    };
    if (form.owner())
        return;  // the runtime is the owner's, and its binding serves it

    Runtime& runtime = form.runtime();
    QCoreApplication::instance()->installEventFilter(&impl_->toolkit);
    runtime.processPendingHook = [impl = impl_.get()] {
        if (!impl->toolkit.ranRecently())
            QCoreApplication::processEvents();
    };
    runtime.messageBoxHook = [impl = impl_.get()](const MessageBoxRequest& request) { impl->showMessage(request); };
    runtime.confirmHook = [impl = impl_.get()](const MessageBoxRequest& request) { return impl->confirm(request); };
    runtime.saveFileHook = [impl = impl_.get()](const SaveFileRequest& request) { return impl->saveFileName(request); };
    runtime.showFormHook = [impl = impl_.get()](Form& owned) { impl->showOwned(owned); };
    runtime.TwipsPerPixelX = TwipsPerPixel;
    runtime.DecimalSeparator = SystemDecimalSeparator();
}

Binding::~Binding()
{
    Form& form = impl_->form;
    for (auto& [key, entry] : impl_->entries)
        entry.control->Changed = nullptr;
    form.ControlCreated = nullptr;
    form.ShowRequested = nullptr;
    form.SavePictureRequested = nullptr;
    form.SaveFigureRequested = nullptr;
    form.CaptionChanged = nullptr;
    impl_->owned.clear();
    if (form.owner())
        return;
    Runtime& runtime = form.runtime();
    runtime.processPendingHook = nullptr;
    runtime.messageBoxHook = nullptr;
    runtime.confirmHook = nullptr;
    runtime.saveFileHook = nullptr;
    runtime.showFormHook = nullptr;
    QCoreApplication::instance()->removeEventFilter(&impl_->toolkit);
}

QWidget& Binding::window() const { return impl_->window; }

void Binding::close() { impl_->requestClose(); }

int RunForm(QApplication& application, Form& form)
{
    // QApplication set the C library's locale from the environment; numbers are written and read with
    // the user's separator explicitly, so everything else keeps the C spelling (the simulated receiver's
    // NMEA text, for one).
    std::setlocale(LC_NUMERIC, "C");
    Binding binding(form);
    // The window leaves only through Unload; the loop ends with it.
    application.setQuitOnLastWindowClosed(false);
    binding.Closed = [] { QCoreApplication::exit(0); };
    const QuitSignals quitSignals([&binding] { binding.close(); });
    form.raiseLoad();
    return application.exec();
}

bool OpenUrl(const std::string& url)
{
    const QUrl target(ToQString(url));
    if (!target.isValid() || (target.scheme() != "http" && target.scheme() != "https"))
        return false;
    return QDesktopServices::openUrl(target);
}

}  // namespace ui::qt
