// The main window as created, before start-up touches it: every control as a widget with its name,
// kind, caption, place in pixels, tool tip, font and initial state; the fixed-size window.
#include <gtest/gtest.h>

#include <QAccessible>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "handlers/satellite_chart.h"
#include "platform/null_platform.h"
#include "qt_test_support.h"
#include "ui/qt/qt_binding.h"

namespace {

// Compares the bound main window with a table of expected widgets, one row per control, then
// probes what the table can't hold: drawn colours, resolved fonts, window size and flags, the Tab
// ring and the accessible tree. Each test gets a new form and binding, and start-up is not raised,
// so the first values seen are those set when the two are built. Widgets are found by object name,
// index included, as in Sat(0). A control added to the form needs a row here, and a place in the
// Tab list if it takes Tab focus.
enum class Back { NotALabel, Opaque, Transparent };

// One expected control. A null caption or font skips that check, while an empty caption demands
// empty text, so the two are not interchangeable. The Timer row is no widget, so just its name,
// kind and stopped state are compared.
struct Row {
    const char* name;
    const char* kind;     // a class the widget inherits
    const char* caption;  // shown text; for a list, its current text
    QRect pixels;         // twips / 15, in the container's coordinates
    const char* toolTip;
    const char* font;     // requested family; nullptr where the control has no text
    double pointSize;
    bool enabled;
    int checked;  // -1 for controls without a check state
    // Opaque labels must fill their background and transparent ones must not; other kinds are not
    // asked.
    Back back;
};

constexpr const char* WindowFont = "MS Sans Serif";
constexpr const char* SansSerif = "Microsoft Sans Serif";
// Shared by the UTC value and its caption, so the tip is the same over either.
constexpr const char* ClockTip = "Click to set your computer local time from GPS";

// clang-format off
const Row Rows[] = {
    {"dynmodel",        "QComboBox",   "",               {122, 462, 133, 24}, "Satellite receiver dynamic model", WindowFont, 9.75, false, -1, Back::NotALabel},
    {"GNSS_GLONASS",    "QCheckBox",   "GLONASS",        {336, 434, 100, 16}, "GLONASS satellite system", WindowFont, 9.75, true, 0, Back::NotALabel},
    {"GNSS_BeiDou",     "QCheckBox",   "BeiDou",         {336, 413, 100, 16}, "BeiDou satellite system",  WindowFont, 9.75, true, 0, Back::NotALabel},
    {"GNSS_Galileo",    "QCheckBox",   "Galileo",        {336, 392, 100, 16}, "Galileo satellite system", WindowFont, 9.75, true, 0, Back::NotALabel},
    {"GNSS_SBAS",       "QCheckBox",   "SBAS",           {336, 371, 100, 16}, "SBAS satellite system",    WindowFont, 9.75, true, 0, Back::NotALabel},
    {"GNSS_GPS",        "QCheckBox",   "GPS",            {336, 350, 100, 16}, "GPS satellite system",     WindowFont, 9.75, true, 0, Back::NotALabel},
    {"FLL",             "QCheckBox",   "FLL",            {14, 315, 129, 18},  "Enable better ADEV but lower absolute precision", SansSerif, 9.75, false, 0, Back::NotALabel},
    {"Out_power",       "QCheckBox",   "Low power output", {14, 287, 129, 18}, "Reduce OUT power to +1dBm", SansSerif, 9.75, false, 0, Back::NotALabel},
    {"SerNo",           "QComboBox",   "",               {100, 62, 159, 24},  "", SansSerif, 9.75, false, -1, Back::NotALabel},
    {"FindFreq",        "QPushButton", "Set frequency",  {207, 210, 120, 28}, "", SansSerif, 9.75, true, -1, Back::NotALabel},
    {"Out1Freq",        "QLineEdit",   "1000000000",     {13, 208, 167, 32},  "Limits: 1Hz to 1600000000Hz", SansSerif, 13.5, true, -1, Back::NotALabel},
    {"Factory",         "QPushButton", "Factory reset",  {154, 511, 120, 27}, "", SansSerif, 9.75, true, -1, Back::NotALabel},
    {"Diagnostics",     "QPushButton", "Diagnostics",    {13, 511, 120, 27},  "Show diagnostics and blink front light", SansSerif, 9.75, true, -1, Back::NotALabel},
    {"OUT1EN",          "QCheckBox",   "Output enabled", {13, 261, 129, 18},  "", SansSerif, 9.75, true, 1, Back::NotALabel},
    {"Timer",           "QTimer",      nullptr,          {},                  "", nullptr, 0, false, -1, Back::NotALabel},
    {"PicSat",          "QFrame",      nullptr,          {13, 350, 313, 100}, "Satellite signal to noise ratio, dB", nullptr, 0, true, -1, Back::NotALabel},
    {"Sat(0)",          "ui::qt::ShapeWidget", nullptr,  {8, 8, 18, 46},      "", nullptr, 0, true, -1, Back::NotALabel},
    {"CNoLbl(0)",       "QLabel",      "20",             {250, 8, 10, 10},    "", "Small Fonts", 6.75, true, -1, Back::Transparent},
    {"CNoLine(0)",      "ui::qt::LineWidget", nullptr,   {0, 40, 257, 1},     "", nullptr, 0, true, -1, Back::NotALabel},
    {"Sat_average",     "ui::qt::ShapeWidget", nullptr,  {63, 14, 15, 71},    "", nullptr, 0, true, -1, Back::NotALabel},
    {"Image2",          "ui::qt::ImageWidget", nullptr,  {294, 500, 150, 38}, "", nullptr, 0, true, -1, Back::NotALabel},
    {"dynmodel_label",  "QLabel",      "Dynamic model",  {14, 466, 100, 18},  "", WindowFont, 9.75, true, -1, Back::Opaque},
    {"UTC",             "QLabel",      "",               {100, 120, 229, 18}, ClockTip, SansSerif, 9.75, true, -1, Back::Transparent},
    {"GPSposition",     "QLabel",      "",               {100, 147, 229, 18}, "Click to open Google Maps", SansSerif, 9.75, true, -1, Back::Transparent},
    {"Status",          "QLabel",      " No GPS signal", {100, 173, 225, 18}, "", SansSerif, 9.75, true, -1, Back::Opaque},
    {"lblManuf",        "QLabel",      "",               {100, 40, 236, 18},  "", SansSerif, 9.75, true, -1, Back::Transparent},
    {"lblProduct",      "QLabel",      "",               {100, 14, 243, 22},  "", SansSerif, 9.75, true, -1, Back::Transparent},
    {"lblVersion",      "QLabel",      "",               {100, 93, 229, 18},  "", SansSerif, 9.75, true, -1, Back::Transparent},
    {"Label1",          "QLabel",      "Hz",             {186, 216, 26, 18},  "", SansSerif, 9.75, true, -1, Back::Opaque},
    {"lblSerialNumber", "QLabel",      "S/N",            {100, 67, 220, 18},  "", SansSerif, 9.75, true, -1, Back::Transparent},
    {"Label6",          "QLabel",      "Status",         {13, 173, 93, 18},   "", SansSerif, 9.75, true, -1, Back::Opaque},
    {"Label3",          "QLabel",      "Serial number",  {13, 67, 93, 18},    "", SansSerif, 9.75, true, -1, Back::Opaque},
    {"Label4",          "QLabel",      "Manufacturer",   {13, 40, 93, 18},    "", SansSerif, 9.75, true, -1, Back::Opaque},
    {"Label5",          "QLabel",      "Product",        {13, 13, 93, 18},    "", SansSerif, 9.75, true, -1, Back::Opaque},
    {"Label2",          "QLabel",      "Firmware",       {13, 93, 93, 18},    "", SansSerif, 9.75, true, -1, Back::Opaque},
    {"Label13",         "QLabel",      "UTC",            {13, 120, 93, 18},   ClockTip, SansSerif, 9.75, true, -1, Back::Opaque},
    {"Label12",         "QLabel",      "GPS position",   {13, 147, 93, 18},   "Click to open in Google maps", SansSerif, 9.75, true, -1, Back::Opaque},
    {"UnitNotice",      "QLabel",      "",               {110, 14, 230, 177}, "", SansSerif, 9.75, true, -1, Back::Transparent},
};
// clang-format on

QString ShownText(const QObject& object)
{
    // Tries one widget family after another, as Qt has no common text accessor. Check boxes and
    // push buttons both answer as QAbstractButton. A kind not listed gives an empty string.
    if (const auto* label = qobject_cast<const QLabel*>(&object))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&object))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(&object))
        return edit->text();
    if (const auto* list = qobject_cast<const QComboBox*>(&object))
        return list->currentText();
    return {};
}

// Renders the widget with its children and reads one pixel in the widget's own coordinates. Each
// call renders anew, so a change between two calls is seen.
QColor PixelAt(QWidget& widget, QPoint at) { return widget.grab().toImage().pixelColor(at); }

// The application comes from the base class, since widgets can't exist without one. Then the order
// is platform, form, binding: each takes a reference to the one before, and destruction runs the
// other way. The fixture shares its name with the form's class, which is why that class is written
// with its namespace.
class MainWindow : public ::testing::Test, protected qttest::WithApplication {
protected:
    // Searches for QObject, not QWidget, because the Timer control is bound to a QTimer; the
    // widget lookup would return null for it.
    QObject* find(const char* name) const { return binding.window().findChild<QObject*>(name); }
    QWidget* widget(const char* name) const { return binding.window().findChild<QWidget*>(name); }

    platform::NullPlatform os;
    app::MainWindow form{os};
    ui::qt::Binding binding{form};
};

TEST_F(MainWindow, EveryControlIsAWidgetAsTheControlTableDeclaresIt)
{
    std::set<std::string> declared;
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        declared.insert(row.name);
        QObject* object = find(row.name);
        // Stops the whole test at the first missing control, as the checks below dereference the
        // pointer.
        ASSERT_NE(object, nullptr);
        // Asks for inheritance, so a subclass of the named Qt class passes. The class names of the
        // project's own widgets need their namespace in the table.
        EXPECT_TRUE(object->inherits(row.kind)) << object->metaObject()->className();
        auto* w = qobject_cast<QWidget*>(object);
        if (!w) {
            EXPECT_FALSE(static_cast<QTimer*>(object)->isActive()) << "the timer starts disabled";
            continue;
        }
        if (row.caption) {
            EXPECT_EQ(ShownText(*w).toStdString(), row.caption);
        }
        EXPECT_EQ(w->geometry(), row.pixels);
        EXPECT_EQ(w->toolTip().toStdString(), row.toolTip);
        if (row.font) {
            EXPECT_EQ(w->font().family().toStdString(), row.font);
            // This is the size requested in points, which does not depend on the font finally
            // chosen or on the screen's resolution.
            EXPECT_DOUBLE_EQ(w->font().pointSizeF(), row.pointSize);
        }
        EXPECT_EQ(w->isEnabled(), row.enabled);
        if (row.checked >= 0) {
            // The cast is unchecked, so a check state other than -1 belongs only in rows for
            // buttons; those in the table are QCheckBox.
            EXPECT_EQ(static_cast<QAbstractButton*>(w)->isChecked(), row.checked == 1);
        }
        if (row.back != Back::NotALabel) {
            EXPECT_EQ(w->autoFillBackground(), row.back == Back::Opaque);
        }
    }

    std::set<std::string> created;
    // The loop above finds rows without a control; comparing the sets also finds controls without
    // a row.
    for (ui::Control* control : form.controls())
        created.insert(control->qualifiedName());
    EXPECT_EQ(created, declared) << "the table and the window hold the same controls";
}

TEST_F(MainWindow, InitialStatesBeyondTheTable)
{
    // The chart's pieces live inside the picture box.
    QWidget* chart = widget("PicSat");
    // Being descendants, the pieces are clipped by the picture box and move with it, and their
    // places in the table count from its inside.
    for (const char* name : {"Sat(0)", "CNoLbl(0)", "CNoLine(0)", "Sat_average"})
        EXPECT_TRUE(chart->isAncestorOf(widget(name))) << name;

    auto* frequency = qobject_cast<QLineEdit*>(widget("Out1Freq"));
    EXPECT_EQ(frequency->maxLength(), 15);
    // The mask drops the vertical flags, which would otherwise make the comparison fail.
    EXPECT_EQ(frequency->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    auto* status = qobject_cast<QLabel*>(widget("Status"));
    EXPECT_EQ(status->palette().color(QPalette::Window), QColor(255, 128, 128));
    // Just the background is special. The text colour is compared with the window's own, so the
    // test holds under another palette.
    EXPECT_EQ(status->palette().color(QPalette::WindowText), binding.window().palette().color(QPalette::WindowText));
    auto* caption = qobject_cast<QLabel*>(widget("Label6"));
    // An opaque label without a colour of its own fills with the window's colour: it looks
    // transparent but still covers what lies behind it.
    EXPECT_EQ(caption->palette().color(QPalette::Window), binding.window().palette().color(QPalette::Window));

    auto* grid = qobject_cast<QLabel*>(widget("CNoLbl(0)"));
    EXPECT_EQ(grid->palette().color(QPalette::WindowText), QColor(64, 64, 64));
    EXPECT_TRUE(grid->alignment() & Qt::AlignRight);
    EXPECT_TRUE(qobject_cast<QLabel*>(widget("GPSposition"))->wordWrap());

    // Drawn colours: the bar's fill, the average bar's fill and border, the grid line.
    EXPECT_EQ(PixelAt(*widget("Sat(0)"), {9, 23}), QColor(128, 128, 128));
    EXPECT_EQ(PixelAt(*widget("Sat_average"), {7, 35}), QColor(255, 0, 0));
    // The corner pixel is border, and the point before it, the middle of 15 x 71, is fill, so the
    // two colours can't be swapped unnoticed.
    EXPECT_EQ(PixelAt(*widget("Sat_average"), {0, 0}), QColor(0, 128, 0));
    // The line lies at row 40 inside the box, and the 2 added each way steps over the box's frame.
    // Column 150 is clear of the bars, which end at 78, and of the label starting at 250.
    EXPECT_EQ(PixelAt(*chart, {2 + 150, 2 + 40}), QColor(224, 224, 224));
    EXPECT_FALSE(widget("Image2")->grab().toImage().allGray()) << "the name plate is drawn";

    // As the window loads its controls, an earlier one lies in front of a later one: the status line
    // covers the end of its opaque caption "Status" where they overlap.
    EXPECT_EQ(PixelAt(binding.window(), {103, 180}), QColor(255, 128, 128));
}

TEST_F(MainWindow, RequestedFontsFallBackToInstalledMetricCloseFamilies)
{
    // The font keeps the requested family, as the table test checks, while QFontInfo tells which
    // one is really used. The result depends on installed fonts: without Liberation Sans this test
    // fails.
    for (const char* name : {"dynmodel_label", "Status", "CNoLbl(0)"})
        EXPECT_EQ(QFontInfo(widget(name)->font()).family().toStdString(), "Liberation Sans") << name;
}

TEST_F(MainWindow, TheWindowHasAFixedSingleBorderAndOpensCentred)
{
    QWidget& window = binding.window();
    EXPECT_EQ(window.windowTitle().toStdString(), "KSQ-5528 Tempravox");
    // Equal minimum and maximum sizes are what fixes the window; changing one alone would let it
    // be resized.
    EXPECT_EQ(window.minimumSize(), QSize(452, 556));
    EXPECT_EQ(window.maximumSize(), QSize(452, 556));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    const QList<QSize> iconSizes = window.windowIcon().availableSizes();
    EXPECT_TRUE(iconSizes.contains(QSize(16, 16)));
    EXPECT_TRUE(iconSizes.contains(QSize(32, 32)));

    // Building the binding creates the window but must not show it, so this check has to come
    // before Show.
    EXPECT_FALSE(window.isVisible()) << "the window waits for Show";
    form.Show();
    ASSERT_TRUE(window.isVisible());
    // Qt holds a resize within the two limits, so 800 x 900 comes back as 452 x 556.
    window.resize(800, 900);
    EXPECT_EQ(window.size(), QSize(452, 556)) << "the user cannot resize it";
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // One pixel of slack covers rounding, since the centre of an even size falls between two
    // pixels. The frame is counted, so it is the whole window that is centred.
    EXPECT_LE((window.frameGeometry().center() - screenCentre).manhattanLength(), 1);
}

// Tab takes the controls in their order of creation, and round.
TEST_F(MainWindow, TabTakesTheControlsInTheirOrderOfCreation)
{
    // The focus chain is a ring, so the start is free to choose. The table's tabbable controls
    // give the same ring, entered at dynmodel: after OUT1EN it goes on with dynmodel and ends at
    // Out_power.
    const std::vector<std::string> reading{"SerNo", "FindFreq", "Out1Freq", "Factory", "Diagnostics", "OUT1EN",
                                           "dynmodel", "GNSS_GLONASS", "GNSS_BeiDou", "GNSS_Galileo", "GNSS_SBAS",
                                           "GNSS_GPS", "FLL", "Out_power"};
    std::vector<std::string> chain;
    QWidget* start = widget("SerNo");
    ASSERT_NE(start, nullptr);
    QWidget* next = start;
    do {
        // The chain also holds labels, the window and unnamed inner widgets, which are passed
        // over. Disabled controls such as SerNo stay in, because their focus policy is unchanged.
        if ((next->focusPolicy() & Qt::TabFocus) && !next->objectName().isEmpty())
            chain.push_back(next->objectName().toStdString());
        next = next->nextInFocusChain();
    } while (next != start && chain.size() <= reading.size());
    // The walk ends back at SerNo or once it has collected 15 names, one more than expected, so a
    // surplus control gives a mismatch and not an endless loop.
    EXPECT_EQ(chain, reading);
}

// What an assistive tool reads, through Qt's accessible interfaces (the AT-SPI test reads the same from
// outside): the window a frame with its title, captions tied both ways to their values and lists, the
// frequency box named, the chart's bars with their C/N0 and its summary.
TEST_F(MainWindow, AssistiveToolsReadTheWindowItsCaptionsAndTheChart)
{
    // Qt keeps one interface per object, so asking twice gives the same pointer, and the
    // comparisons below can go by address.
    const auto face = [this](const char* name) { return QAccessible::queryAccessibleInterface(widget(name)); };
    // Keeps the partners of one relation in the order reported; the comparisons depend on that
    // order.
    const auto related = [](QAccessibleInterface* from, QAccessible::Relation relation) {
        std::vector<QAccessibleInterface*> found;
        for (const auto& [other, kind] : from->relations(relation))
            found.push_back(other);
        return found;
    };
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&binding.window());
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "KSQ-5528 Tempravox");

    // Labelled asks the caption for what it describes, and Label asks the value for its caption.
    // Each direction is reported separately, so both are checked.
    EXPECT_EQ(related(face("Label2"), QAccessible::Labelled), std::vector{face("lblVersion")});
    EXPECT_EQ(related(face("lblVersion"), QAccessible::Label), std::vector{face("Label2")});
    // One caption serves both the serial number label and the list. The outer parentheses keep the
    // comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(related(face("Label3"), QAccessible::Labelled), (std::vector{face("lblSerialNumber"), face("SerNo")}));
    EXPECT_EQ(related(face("dynmodel"), QAccessible::Label), std::vector{face("dynmodel_label")});
    EXPECT_EQ(face("Status")->role(), QAccessible::StatusBar);
    EXPECT_EQ(face("Out1Freq")->text(QAccessible::Name), "Output frequency in hertz");

    // The elements are made first, then laid out, then filled. The binding already exists here, so
    // it has to pick up the later bars as well.
    handlers::CreateSatelliteChartElements(form);
    handlers::LayOutSatelliteChart(form);
    gnss::NavSat sat;
    // The count says how many blocks are in use, so it must match the two filled below.
    sat.numSvs = 2;
    sat.blocks[0] = {0, 5, 42, 30, gnss::NavSatSvUsed};
    sat.blocks[1] = {0, 9, 36, 30, gnss::NavSatSvUsed};
    handlers::UpdateSatelliteChart(form, sat);
    QAccessibleInterface* chart = face("PicSat");
    EXPECT_EQ(chart->role(), QAccessible::Chart);
    // (42 + 36) / 2 = 39, the same figure the Average bar reports below.
    EXPECT_EQ(chart->text(QAccessible::Description), "2 satellites used, average 39 dB-Hz");
    std::vector<std::pair<QString, double>> bars;
    for (int i = 0; i < chart->childCount(); ++i) {
        QAccessibleInterface* bar = chart->child(i);
        // Child and parent must agree, or a tool could walk down to a bar and not find its way
        // back.
        EXPECT_EQ(bar->parent(), chart);
        bars.emplace_back(bar->text(QAccessible::Name), bar->valueInterface()->currentValue().toDouble());
    }
    // Comparing whole lists fixes count and order as well: the average comes first and no unused
    // bar appears. Satellites are numbered by position, 1 and 2, not by the 5 and 9 in their
    // blocks.
    const std::vector<std::pair<QString, double>> drawn{{"Average", 39}, {"Satellite 1", 42}, {"Satellite 2", 36}};
    EXPECT_EQ(bars, drawn);
}

}  // namespace
