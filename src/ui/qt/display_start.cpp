/*
 * Constructs the QApplication under a temporary message handler that queues non-fatal Qt messages
 * in file-level state. A fatal one ends the process inside the handler; otherwise the former
 * handler is put back and the queue is replayed through it in order.
 */
#include "ui/qt/display_start.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ui::qt {

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

const char* startingProgram = "";
std::vector<HeldMessage> heldMessages;

std::string Describe(const char* name)
{
    // A variable set to an empty string also reads as unset.
    const char* value = std::getenv(name);
    return std::string(name) + (value && *value ? "=" + std::string(value) : " unset");
}

// Qt's only way out of a platform that will not start is a fatal message; everything it says before
// that waits until it is known whether the start succeeded.
void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, context.category ? context.category : "", text});
        return;
    }
    std::string looked = Describe("DISPLAY") + ", " + Describe("WAYLAND_DISPLAY");
    if (std::getenv("QT_QPA_PLATFORM"))
        looked += ", " + Describe("QT_QPA_PLATFORM");
    std::fprintf(stderr, "%s: no display found (%s); tempravoxctl works without one\n", startingProgram,
                 looked.c_str());
    std::fflush(stderr);
    // Returning would let Qt abort; _Exit also skips static destructors and atexit handlers while
    // the application is half constructed.
    std::_Exit(NoDisplayStatus);
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, const char* program)
{
    startingProgram = program;
    const QtMessageHandler previous = qInstallMessageHandler(HoldWhileStarting);
    auto application = std::make_unique<QApplication>(argc, argv);
    // Must precede the replay: HoldWhileStarting would otherwise append to the vector being
    // iterated.
    qInstallMessageHandler(previous);
    for (const HeldMessage& held : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
        qt_message_output(held.type, context, held.text);
    }
    heldMessages.clear();
    return application;
}

}  // namespace ui::qt
