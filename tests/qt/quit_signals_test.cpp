// A termination signal ends the program as closing the window does: the receiver's messages are
// switched off at the unit, both handles are closed and the event loop returns 0.
#include <gtest/gtest.h>

#include <signal.h>

#include <QTimer>

#include "app/main_window.h"
#include "qt_test_support.h"
#include "sim/simulated_platform.h"
#include "ui/qt/qt_binding.h"

namespace {

TEST(QuitSignals, CloseTheWindowAsItsCloseBoxDoes)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QApplication& application = qttest::Application();
        sim::SimulatedPlatform bus;
        sim::SimulatedUnit& unit = bus.attach(sim::UnitOfThisBuild());
        app::MainWindow form(bus);

        // Once the unit is open with its configuration read, the signal arrives from outside the loop.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (form.state.ConfigLoaded) {
                poll.stop();
                unit.clearReceivedReports();
                ::raise(signal);
            }
        });
        poll.start(5);

        EXPECT_EQ(ui::qt::RunForm(application, form), 0);

        EXPECT_EQ(bus.openHandles(), 0);
        const auto& received = unit.receivedReports();
        ASSERT_EQ(received.size(), 3u);
        const std::uint8_t ids[] = {0x35, 0x22, 0x07};  // NAV-SAT, NAV-CLOCK, NAV-PVT
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(received[i][1], 8);     // command 8: a receiver message
            EXPECT_EQ(received[i][2], 0x06);  // CFG-MSG
            EXPECT_EQ(received[i][3], 0x01);
            EXPECT_EQ(received[i][7], ids[i]);
            EXPECT_EQ(received[i][8], 0);  // rate 0: off
        }
    }
    // The dispositions from before are back.
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
