// A headless window for the GNSS stream tests: the chart laid out as start-up does, a platform that
// records the clock settings it is handed, and a record of every frame that reached the window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "gnss/ubx_bytes.h"
#include "handlers/nav_messages.h"
#include "gnss/ubx_parser.h"
#include "window/main_window.h"
#include "sim/simulated_receiver.h"
#include "tools/ubxdump/headless_window.h"

namespace gnss_test {

// Refuses times Windows refuses (a field out of range), as the real call does, and every other time
// with `refusal` when that is set; records all it is given.
class ClockPlatform : public platform::NullPlatform {
public:
    std::vector<platform::SYSTEMTIME> clockSettings;
    std::uint32_t refusal = platform::ERROR_SUCCESS;
    bool SetSystemTime(const platform::SYSTEMTIME& time) override
    {
        clockSettings.push_back(time);
        const bool inRange = time.wMilliseconds < 1000 && time.wSecond < 60 && time.wMinute < 60 && time.wHour < 24;
        lastError = inRange ? refusal : platform::ERROR_INVALID_PARAMETER;
        return lastError == platform::ERROR_SUCCESS;
    }
    std::uint32_t GetLastError() override { return lastError; }

private:
    std::uint32_t lastError = platform::ERROR_SUCCESS;
};

struct HandledFrame {
    std::uint8_t msgClass;
    std::uint8_t msgId;
    std::vector<std::uint8_t> payload;  // as the window was handed it
    bool actedOn;
    friend bool operator==(const HandledFrame&, const HandledFrame&) = default;
    // "0A 04 [01 02 03] ignored"
    friend void PrintTo(const HandledFrame& f, std::ostream* out)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%02X %02X", unsigned{f.msgClass}, unsigned{f.msgId});
        *out << text << " [";
        for (std::size_t i = 0; i < f.payload.size(); ++i) {
            std::snprintf(text, sizeof text, "%s%02X", i ? " " : "", unsigned{f.payload[i]});
            *out << text;
        }
        *out << "] " << (f.actedOn ? "acted on" : "ignored");
    }
};

class GnssWindow : public ::testing::Test {
protected:
    GnssWindow()
    {
        form.UbxMessageHandled = [this](window::frmMain&, const gnss::UbxFrame& frame, bool actedOn) {
            handled.push_back({frame.msgClass, frame.msgId, {frame.payload.begin(), frame.payload.end()}, actedOn});
        };
    }

    void feed(const std::vector<std::uint8_t>& bytes)
    {
        for (const std::uint8_t b : bytes)
            handlers::ParseUbxByte(form, b);
    }
    void deliver(std::uint8_t msgClass, std::uint8_t msgId, const std::vector<std::uint8_t>& payload)
    {
        feed(sim::UbxFrame(msgClass, msgId, payload));
    }
    // Counts the yields from now on, calling `atYield` at each.
    void onYield(std::function<void()> atYield)
    {
        form.runtime().processPendingHook = [this, atYield = std::move(atYield)] {
            ++yields;
            if (atYield)
                atYield();
        };
    }

    ClockPlatform os;
    ubxdump::HeadlessWindow window{os};
    window::frmMain& form = window.form;
    std::vector<HandledFrame> handled;
    int yields = 0;
};

}  // namespace gnss_test
