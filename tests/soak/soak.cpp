// tempravox_soak [--hours H] [--seed S]: the window on the simulated bus for H hours of virtual time
// (default 3) while two units misbehave: unplugs and re-plugs, failed and short reads, switches between
// the units, corrupted, truncated and hostile-length UBX frames and garbage between frames, and settings
// changed now and then (some while the unit is unplugged). Prints its figures; exits 1 when a check
// fails:
//   - no handle or device-information set is left open: none while no unit is open, two while one is,
//     none after shut-down;
//   - every intact frame is decoded, unless a fault could have cost it: one in flight when a transfer
//     failed or the unit went, or one starting within the 3076 bytes (the longest frame the parser
//     accepts) after a fault in the stream or a short read;
//   - after each fault the window decodes an intact frame again within RecoveryBoundMs;
//   - after every read-back the window shows the settings the unit holds, i.e. every command it
//     acknowledged;
//   - the resident memory grows by at most MemoryGrowthLimitKb from the end of the first tenth of the
//     run to its end.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/main_window.h"
#include "gnss/ubx_parser.h"
#include "protocol/command_reports.h"
#include "protocol/constellations.h"
#include "protocol/dynamic_model.h"
#include "sim/simulated_platform.h"
#include "sim/simulated_receiver.h"
#include "text/number_text.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A false header hides at most this much of the stream after it: header, longest payload, checksum.
constexpr std::uint64_t ShadowBytes = 6 + gnss::UbxParser::MaxPayload + 2;
// A frame the unit has produced reaches the window within this time, unless a fault takes it.
constexpr std::uint64_t InFlightMs = 300;
// A frame not decoded this long after it was produced is lost.
constexpr std::uint64_t JudgeAfterMs = 3000;
// The stream runs at about 780 bytes a second, so a shadow lasts about 4 s; then the next solution
// (1 s), finding a re-plugged unit and reading it back (0.2 s), and a margin.
constexpr std::uint64_t RecoveryBoundMs = 8000;
constexpr long MemoryGrowthLimitKb = 512;

// AddressSanitizer holds freed memory back in quarantine: resident memory then says nothing of leaks
// (which it reports itself).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ResidentMemoryMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ResidentMemoryMeaningful = false;
#else
constexpr bool ResidentMemoryMeaningful = true;
#endif
#else
constexpr bool ResidentMemoryMeaningful = true;
#endif

std::uint64_t frameHash(std::uint8_t msgClass, std::uint8_t msgId, const std::uint8_t* payload, std::size_t length)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&](std::uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
    mix(msgClass);
    mix(msgId);
    mix(static_cast<std::uint8_t>(length));
    mix(static_cast<std::uint8_t>(length >> 8));
    for (std::size_t i = 0; i < length; ++i)
        mix(payload[i]);
    return hash;
}

long residentKb()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Emitted {
    std::uint64_t hash;
    std::uint64_t offset;  // of its first byte in the unit's stream
    std::uint64_t timeMs;  // when the receiver produced it
};

// Bytes of the stream that do not come from the receiver: [begin, end) offsets.
struct StreamFault {
    std::uint64_t begin;
    std::uint64_t end;
    std::uint64_t timeMs;
};

// The simulated receiver's stream with faults spliced in between its frames, and a record of every
// intact UBX frame it produces while the window listens.
class FaultyReceiver : public sim::StreamSource {
public:
    explicit FaultyReceiver(std::uint32_t seed) : inner_(seed) {}

    void receiveUbx(const std::uint8_t* message, std::size_t length) override { inner_.receiveUbx(message, length); }

    void produce(std::uint64_t nowMs, std::vector<std::uint8_t>& out) override
    {
        const std::size_t start = out.size();
        inner_.produce(nowMs, out);
        if (recording)
            recordFrames(out, start, nowMs + attachedAtMs);
        offset_ += out.size() - start;
        if (!splice_.empty() && out.size() > start) {  // between two frames, as the receiver goes on
            faults.push_back({offset_, offset_ + splice_.size(), nowMs + attachedAtMs});
            out.insert(out.end(), splice_.begin(), splice_.end());
            offset_ += splice_.size();
            splice_.clear();
        }
    }

    void splice(Bytes bytes) { splice_.insert(splice_.end(), bytes.begin(), bytes.end()); }
    std::uint64_t offset() const { return offset_; }

    bool recording = false;
    std::uint64_t attachedAtMs = 0;  // the bus time of the unit's clock 0
    std::deque<Emitted> frames;
    std::deque<StreamFault> faults;

private:
    void recordFrames(const Bytes& out, std::size_t start, std::uint64_t timeMs)
    {
        std::size_t i = start;
        while (i + 8 <= out.size()) {
            if (out[i] != gnss::UbxSync1 || out[i + 1] != gnss::UbxSync2) {
                ++i;  // NMEA
                continue;
            }
            const std::size_t length = out[i + 4] | out[i + 5] << 8;
            frames.push_back({frameHash(out[i + 2], out[i + 3], &out[i + 6], length), offset_ + (i - start), timeMs});
            i += 8 + length;
        }
    }

    sim::SimulatedReceiver inner_;
    Bytes splice_;
    std::uint64_t offset_ = 0;
};

enum class Fault {
    Unplug,
    FailedRead,
    ShortRead,
    Switch,
    CorruptedFrame,
    TruncatedFrame,
    HostileLength,
    Garbage,
    SettingWhileUnplugged,
    Count
};
const char* const FaultNames[] = {"unplug",          "failed read",    "short read", "switch", "corrupted frame",
                                  "truncated frame", "hostile length", "garbage",    "setting while unplugged"};

// A transfer fault on a unit at a moment: frames in flight then may be lost; after a short read the
// parser may also be inside a false frame for up to ShadowBytes.
struct TransferFault {
    std::uint64_t timeMs;
    std::uint64_t offset;  // the receiver's offset then
    bool shadow;
};

class Soak {
public:
    Soak(double hours, std::uint32_t seed) : random_(seed), endMs_(static_cast<std::uint64_t>(hours * 3600000.0))
    {
        for (int i = 0; i < 2; ++i) {
            sim::UnitDescription d = sim::UnitOfThisBuild();
            d.serial = i == 0 ? U"SOAK-A" : U"SOAK-B";
            d.manufacturer = U"Tempravox";
            d.product = U"KSQ-5528";
            units_[i] = &bus_.attach(d);
            auto receiver = std::make_unique<FaultyReceiver>(seed * 2 + static_cast<std::uint32_t>(i));
            receivers_[i] = receiver.get();
            receivers_[i]->attachedAtMs = bus_.nowMs();
            units_[i]->setReceiver(std::move(receiver));
        }
        form_.UbxMessageHandled = [this](window::frmMain&, const gnss::UbxFrame& frame, bool) { decoded(frame); };
    }

    int run()
    {
        form_.raiseLoad();
        afterEvent();
        handlesAtStart_ = bus_.openHandles();
        scheduleNextFault();
        std::uint64_t nextSettingMs = 30000;
        std::uint64_t nextJudgeMs = 1000;
        const std::uint64_t memoryStartMs = endMs_ / 10;
        while (bus_.nowMs() < endMs_) {
            const std::uint64_t now = bus_.nowMs();
            if (now >= nextFaultMs_)
                injectFault();
            for (int i = 0; i < 2; ++i)
                if (replugAtMs_[i] != 0 && now >= replugAtMs_[i]) {
                    replugAtMs_[i] = 0;
                    bus_.reattach(*units_[i]);
                    faultEnded(now);
                }
            if (now >= nextSettingMs) {
                changeSetting();
                nextSettingMs = now + uniform(5000, 60000);
            }
            form_.Timer.expire();
            afterEvent();
            if (now >= nextJudgeMs) {
                judge(now >= JudgeAfterMs ? now - JudgeAfterMs : 0);
                nextJudgeMs = now + 1000;
                // The bus's logs are for tests that read them; here they would only fill to their limits.
                bus_.clearCalls();
                for (sim::SimulatedUnit* unit : units_)
                    unit->clearReceivedReports();
            }
            if (memoryStartKb_ == 0 && now >= memoryStartMs)
                memoryStartKb_ = residentKb();
            bus_.advance(static_cast<std::uint64_t>(std::max(form_.Timer.Interval(), 1)));
        }
        const long memoryEndKb = residentKb();
        const int handlesBeforeClose = bus_.openHandles();
        form_.userClose();
        check(bus_.openHandles() == 0, "a handle is open after shut-down");
        if (ResidentMemoryMeaningful)
            check(memoryEndKb - memoryStartKb_ <= MemoryGrowthLimitKb, "resident memory grew");
        report(handlesBeforeClose, memoryEndKb);
        return failures_ == 0 ? 0 : 1;
    }

private:
    std::uint64_t uniform(std::uint64_t low, std::uint64_t high)
    {
        return std::uniform_int_distribution<std::uint64_t>(low, high)(random_);
    }

    void scheduleNextFault() { nextFaultMs_ = bus_.nowMs() + uniform(1000, 20000); }

    void check(bool holds, const std::string& what)
    {
        if (holds)
            return;
        if (++failures_ <= 20)
            std::fprintf(stderr, "soak: at %.3f s: %s\n", static_cast<double>(bus_.nowMs()) / 1000, what.c_str());
    }

    // The unit the window has open, or -1.
    int openUnit() const
    {
        const window::AppState& s = form_.state;
        const int picked = form_.SerNo.ListIndex();
        if (!form_.unit.isOpen() || picked < 0 || static_cast<std::size_t>(picked) >= s.ListedUnits.size())
            return -1;
        return s.ListedUnits[static_cast<std::size_t>(picked)].serial == u"SOAK-A" ? 0 : 1;
    }

    // After each tick or user action: what is open, the handles, and a read-back just made.
    void afterEvent()
    {
        if (shortReadPending_ && bus_.shortenNextRead == 0 && listening_ >= 0) {
            // The read just made came back short: the parser may now be inside a false frame.
            shortReadPending_ = false;
            transferFaults_[listening_].push_back({bus_.nowMs(), receivers_[listening_]->offset(), true});
        }
        const int open = openUnit();
        if (open != listening_) {
            if (listening_ >= 0)  // closed or switched away: what was in flight is gone
                transferFaults_[listening_].push_back({bus_.nowMs(), receivers_[listening_]->offset(), false});
            for (int i = 0; i < 2; ++i)
                receivers_[i]->recording = i == open;
            listening_ = open;
        }
        check(bus_.openHandles() == (form_.unit.isOpen() ? 2 : 0), "handles open: " + std::to_string(bus_.openHandles()));
        check(bus_.openDeviceInfoSets() == 0 && bus_.heldPreparsedData() == 0, "a device-information set is held");
        const bool loaded = form_.state.ConfigLoaded;
        if (loaded && !configLoaded_ && open >= 0)
            checkReadBack(*units_[open]);
        configLoaded_ = loaded;
    }

    void checkReadBack(const sim::SimulatedUnit& unit)
    {
        ++readBacks_;
        const sim::UnitSettings& held = unit.configuration().settings();
        const double frequency = held.frequencyHz + held.frequencyFraction / 4294967296.0;
        const std::uint8_t mask = held.gnssMask;
        const bool shown =
            form_.OUT1EN.Value() == (held.outputEnabled ? 1 : 0) &&
            form_.Out1Freq.Text() == text::FormatShortest(frequency, form_.runtime().DecimalSeparator) &&
            form_.FLL.Value() == (held.fll ? 1 : 0) && form_.Out_power.Value() == (held.lowPower ? 1 : 0) &&
            form_.GNSS_GPS.Value() == ((mask & protocol::GnssMaskGps) ? 1 : 0) &&
            form_.GNSS_SBAS.Value() == ((mask & protocol::GnssMaskSbas) ? 1 : 0) &&
            form_.GNSS_Galileo.Value() == ((mask & protocol::GnssMaskGalileo) ? 1 : 0) &&
            form_.GNSS_BeiDou.Value() == ((mask & protocol::GnssMaskBeiDou) ? 1 : 0) &&
            form_.GNSS_GLONASS.Value() == ((mask & protocol::GnssMaskGlonass) ? 1 : 0) &&
            form_.dynmodel.ListIndex() == protocol::ListIndexFor(held.dynamicModel);
        check(shown, "the read-back does not show the unit's settings");
    }

    void decoded(const gnss::UbxFrame& ubx)
    {
        const int open = openUnit();
        if (open < 0)
            return;
        const std::uint64_t hash = frameHash(ubx.msgClass, ubx.msgId, ubx.payload.data(), ubx.payload.size());
        auto& frames = receivers_[open]->frames;
        const auto match = std::find_if(frames.begin(), frames.end(), [&](const Emitted& f) { return f.hash == hash; });
        if (match == frames.end()) {
            // Judged lost already (the unit kept it while nobody read it), or none the receiver sent.
            const bool late = std::find(lostHashes_.begin(), lostHashes_.end(), hash) != lostHashes_.end();
            ++(late ? lateFrames_ : falseFrames_);
            return;
        }
        for (auto lost = frames.begin(); lost != match; ++lost)
            judgeLost(open, *lost);
        const Emitted frame = *match;
        frames.erase(frames.begin(), match + 1);
        ++framesDecoded_;
        if (faultEndMs_ != 0 && frame.timeMs >= faultEndMs_) {
            const std::uint64_t recovery = bus_.nowMs() - faultEndMs_;
            maxRecoveryMs_ = std::max(maxRecoveryMs_, recovery);
            check(recovery <= RecoveryBoundMs, "recovery took " + std::to_string(recovery) + " ms");
            ++recovered_;
            faultEndMs_ = 0;
        }
        if (faultEndMs_ == 0)
            ++framesAfterFaults_;
    }

    // Frames produced before `beforeMs` and never decoded.
    void judge(std::uint64_t beforeMs)
    {
        for (int i = 0; i < 2; ++i) {
            auto& frames = receivers_[i]->frames;
            while (!frames.empty() && frames.front().timeMs < beforeMs) {
                judgeLost(i, frames.front());
                frames.pop_front();
            }
            // Faults that can no longer excuse a frame still to be judged.
            const std::uint64_t oldest = frames.empty() ? receivers_[i]->offset() : frames.front().offset;
            auto& stream = receivers_[i]->faults;
            while (!stream.empty() && stream.front().end + ShadowBytes < oldest)
                stream.pop_front();
            auto& transfer = transferFaults_[i];
            while (!transfer.empty() && transfer.front().timeMs + 60000 < beforeMs)
                transfer.pop_front();
        }
    }

    void judgeLost(int unit, const Emitted& frame)
    {
        ++framesLost_;
        lostHashes_.push_back(frame.hash);
        if (lostHashes_.size() > 1000)
            lostHashes_.pop_front();
        for (const StreamFault& f : receivers_[unit]->faults)
            if (frame.offset >= f.begin && frame.offset < f.end + ShadowBytes)
                return;
        for (const TransferFault& f : transferFaults_[unit]) {
            if (frame.timeMs <= f.timeMs && frame.timeMs + InFlightMs >= f.timeMs)
                return;
            if (f.shadow && frame.timeMs >= f.timeMs && frame.offset < f.offset + ShadowBytes)
                return;
        }
        ++framesLostUnexcused_;
        check(false, "an intact frame was lost without a fault (offset " + std::to_string(frame.offset) + ")");
    }

    void faultEnded(std::uint64_t atMs)
    {
        if (faultEndMs_ != 0)
            ++overlapped_;  // a fault came before the last one's recovery
        faultEndMs_ = atMs;
    }

    // An intact NAV-CLOCK-sized frame the receiver never sent, to be broken.
    Bytes bogusFrame()
    {
        Bytes payload(20);
        for (auto& byte : payload)
            byte = static_cast<std::uint8_t>(uniform(0, 255));
        return sim::UbxFrame(0x01, 0x22, payload);
    }

    void injectFault()
    {
        const auto kind = static_cast<Fault>(uniform(0, static_cast<int>(Fault::Count) - 1));
        const int open = listening_;
        const std::uint64_t now = bus_.nowMs();
        bool injected = true;
        switch (kind) {
        case Fault::Unplug:
        case Fault::SettingWhileUnplugged: {
            const int unit = open >= 0 && uniform(0, 3) > 0 ? open : static_cast<int>(uniform(0, 1));
            if (replugAtMs_[unit] != 0) {
                injected = false;
                break;
            }
            bus_.detach(*units_[unit]);
            replugAtMs_[unit] = now + uniform(200, 5000);
            if (kind == Fault::SettingWhileUnplugged && unit == open)
                changeSetting();  // the unit is gone, the window does not know yet: the send fails
            break;
        }
        case Fault::FailedRead:
            injected = open >= 0;
            bus_.failNextRead = injected;
            break;
        case Fault::ShortRead:
            injected = open >= 0;
            bus_.shortenNextRead = injected ? static_cast<std::uint32_t>(uniform(1, 64)) : 0;
            shortReadPending_ = injected;
            break;
        case Fault::Switch:
            if (form_.SerNo.ListCount() == 2 && open >= 0)
                form_.SerNo.userSelect(1 - form_.SerNo.ListIndex());
            else
                injected = false;
            afterEvent();
            break;
        case Fault::CorruptedFrame: {
            Bytes frame = bogusFrame();
            frame[uniform(2, frame.size() - 1)] ^= static_cast<std::uint8_t>(uniform(1, 255));
            spliceInto(open, frame);
            break;
        }
        case Fault::TruncatedFrame: {
            Bytes frame = bogusFrame();
            frame.resize(uniform(3, frame.size() - 1));
            spliceInto(open, frame);
            break;
        }
        case Fault::HostileLength: {
            // Beyond the longest frame (dropped at once), or the longest itself (hides the most).
            const auto length = static_cast<std::uint16_t>(
                uniform(0, 1) == 0 ? uniform(gnss::UbxParser::MaxPayload + 1, 0xFFFF) : gnss::UbxParser::MaxPayload);
            spliceInto(open, {0xB5, 0x62, 0x01, 0x07, static_cast<std::uint8_t>(length),
                              static_cast<std::uint8_t>(length >> 8)});
            break;
        }
        case Fault::Garbage: {
            Bytes garbage(uniform(1, 200));
            for (auto& byte : garbage)  // sync characters now and then, so that false starts happen
                byte = uniform(0, 7) == 0 ? gnss::UbxSync1 : static_cast<std::uint8_t>(uniform(0, 255));
            spliceInto(open, garbage);
            break;
        }
        case Fault::Count:
            break;
        }
        if (injected && kind != Fault::Count) {
            ++faults_[static_cast<int>(kind)];
            if (kind != Fault::Unplug && kind != Fault::SettingWhileUnplugged)
                faultEnded(now);
        }
        scheduleNextFault();
    }

    void spliceInto(int unit, const Bytes& bytes)
    {
        receivers_[unit >= 0 ? unit : static_cast<int>(uniform(0, 1))]->splice(bytes);
    }

    // One setting changed as a user would change it, on the unit open (or just unplugged).
    void changeSetting()
    {
        if (!form_.state.ConfigLoaded)
            return;
        ui::CheckBox* const boxes[] = {&form_.GNSS_GPS, &form_.GNSS_SBAS, &form_.GNSS_Galileo, &form_.GNSS_BeiDou,
                                       &form_.GNSS_GLONASS, &form_.FLL, &form_.Out_power, &form_.OUT1EN};
        switch (uniform(0, 2)) {
        case 0: {
            ui::CheckBox* box = boxes[uniform(0, std::size(boxes) - 1)];
            if (box->Enabled())
                box->userClick();
            break;
        }
        case 1:
            if (form_.dynmodel.Enabled() && form_.dynmodel.ListCount() > 0)
                form_.dynmodel.userSelect(static_cast<int>(uniform(0, form_.dynmodel.ListCount() - 1)));
            break;
        default: {
            if (!form_.Out1Freq.Enabled())
                break;
            std::string text = std::to_string(uniform(1, 1600000000));
            if (uniform(0, 1) == 0)
                text += std::string(1, form_.runtime().DecimalSeparator) + std::to_string(uniform(0, 999));
            form_.Out1Freq.userEdit(text);
            form_.FindFreq.userClick();
            break;
        }
        }
        ++settingsChanged_;
        afterEvent();
    }

    void report(int handlesBeforeClose, long memoryEndKb) const
    {
        unsigned long total = 0;
        for (int i = 0; i < static_cast<int>(Fault::Count); ++i)
            total += faults_[i];
        std::printf("simulated hours        %.2f\n", static_cast<double>(endMs_) / 3600000.0);
        std::printf("faults injected        %lu:", total);
        for (int i = 0; i < static_cast<int>(Fault::Count); ++i)
            std::printf(" %s %lu%s", FaultNames[i], faults_[i], i + 1 < static_cast<int>(Fault::Count) ? "," : "\n");
        std::printf("settings changed       %lu, read-backs checked %lu\n", settingsChanged_, readBacks_);
        std::printf("frames decoded         %lu, of them after a fault's recovery %lu\n", framesDecoded_,
                    framesAfterFaults_);
        std::printf("frames lost            %lu (to a fault), %lu without one; %lu of those lost came late; "
                    "false frames passed %lu\n",
                    framesLost_ - framesLostUnexcused_, framesLostUnexcused_, lateFrames_, falseFrames_);
        std::printf("recoveries             %lu measured, %lu overlapped by the next fault; longest %.3f s "
                    "(bound %.1f s)\n",
                    recovered_, overlapped_, static_cast<double>(maxRecoveryMs_) / 1000,
                    static_cast<double>(RecoveryBoundMs) / 1000);
        std::printf("open handles           %d at start, %d at the end, %d after shut-down\n", handlesAtStart_,
                    handlesBeforeClose, bus_.openHandles());
        std::printf("resident memory        %ld kB after the first tenth, %ld kB at the end\n", memoryStartKb_,
                    memoryEndKb);
        std::printf("checks failed          %d\n", failures_);
    }

    std::mt19937 random_;
    std::uint64_t endMs_;
    sim::SimulatedPlatform bus_;
    app::MainWindow form_{bus_};
    sim::SimulatedUnit* units_[2] = {};
    FaultyReceiver* receivers_[2] = {};
    std::deque<TransferFault> transferFaults_[2];
    std::uint64_t replugAtMs_[2] = {0, 0};
    std::uint64_t nextFaultMs_ = 0;
    int listening_ = -1;
    bool configLoaded_ = false;
    bool shortReadPending_ = false;

    int failures_ = 0;
    int handlesAtStart_ = 0;
    long memoryStartKb_ = 0;
    unsigned long faults_[static_cast<int>(Fault::Count)] = {};
    unsigned long settingsChanged_ = 0;
    unsigned long readBacks_ = 0;
    unsigned long framesDecoded_ = 0;
    unsigned long framesAfterFaults_ = 0;
    unsigned long framesLost_ = 0;
    unsigned long framesLostUnexcused_ = 0;
    unsigned long falseFrames_ = 0;
    unsigned long lateFrames_ = 0;
    std::deque<std::uint64_t> lostHashes_;
    unsigned long recovered_ = 0;
    unsigned long overlapped_ = 0;
    std::uint64_t faultEndMs_ = 0;
    std::uint64_t maxRecoveryMs_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    double hours = 3;
    std::uint32_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--hours") == 0)
            hours = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    if (argc % 2 == 0 || hours <= 0) {
        std::fprintf(stderr, "usage: tempravox_soak [--hours H] [--seed S]\n");
        return 2;
    }
    Soak soak(hours, seed);
    return soak.run();
}
