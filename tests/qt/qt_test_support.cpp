#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

namespace qttest {

namespace {

QApplication* application = nullptr;

// The application goes when the tests are done, before the program's static objects, some of which
// (input devices) it still needs when it goes.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete application;
        application = nullptr;
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace

QApplication& Application()
{
    if (!application) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "tempravox-tests";
        static char* argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
    }
    return *application;
}

bool WaitUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace qttest
