#include "sim/simulated_receiver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace sim {

namespace {

constexpr std::uint8_t ClassNav = 0x01;
constexpr std::uint8_t ClassAck = 0x05;
constexpr std::uint8_t ClassCfg = 0x06;
constexpr std::uint8_t ClassNmea = 0xF0;
constexpr std::uint8_t IdNavStatus = 0x03;
constexpr std::uint8_t IdNavDop = 0x04;
constexpr std::uint8_t IdNavPvt = 0x07;
constexpr std::uint8_t IdNavClock = 0x22;
constexpr std::uint8_t IdNavSat = 0x35;
constexpr std::uint8_t IdAckNak = 0x00;
constexpr std::uint8_t IdAckAck = 0x01;
constexpr std::uint8_t IdCfgMsg = 0x01;
constexpr std::uint8_t IdNmeaGga = 0x00;
constexpr std::uint8_t IdNmeaRmc = 0x04;

constexpr std::uint8_t GnssGps = 0;
constexpr std::uint8_t GnssSbas = 1;
constexpr std::uint8_t GnssGalileo = 2;
constexpr std::uint8_t GnssBeiDou = 3;
constexpr std::uint8_t GnssGlonass = 6;

constexpr int PortCount = 6;
constexpr int LeapSeconds = 18;  // GPS time ahead of UTC
constexpr std::int32_t ClockJumpNs = 1'000'000;  // the receiver steps its clock by 1 ms

// The sky turns sixty times faster than the real one, so that a few minutes show satellites rising
// and setting.
constexpr double SkySpeedUp = 60;

// Little-endian fields written at fixed offsets into a payload of fixed length; out-of-range writes
// throw (a bug in the layout tables below).
class PayloadWriter {
public:
    explicit PayloadWriter(std::size_t length) : bytes_(length, 0) {}
    PayloadWriter& u1(std::size_t offset, std::uint8_t value)
    {
        bytes_.at(offset) = value;
        return *this;
    }
    PayloadWriter& u2(std::size_t offset, std::uint16_t value)
    {
        u1(offset, static_cast<std::uint8_t>(value));
        return u1(offset + 1, static_cast<std::uint8_t>(value >> 8));
    }
    PayloadWriter& u4(std::size_t offset, std::uint32_t value)
    {
        u2(offset, static_cast<std::uint16_t>(value));
        return u2(offset + 2, static_cast<std::uint16_t>(value >> 16));
    }
    PayloadWriter& i1(std::size_t offset, std::int8_t value) { return u1(offset, static_cast<std::uint8_t>(value)); }
    PayloadWriter& i2(std::size_t offset, std::int16_t value) { return u2(offset, static_cast<std::uint16_t>(value)); }
    PayloadWriter& i4(std::size_t offset, std::int32_t value) { return u4(offset, static_cast<std::uint32_t>(value)); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

struct Utc {
    int year;
    unsigned month, day, hour, minute, second;
};

Utc utcOf(std::int64_t unixSeconds)
{
    using namespace std::chrono;
    const sys_seconds t{seconds{unixSeconds}};
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    return {int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()), unsigned(hms.hours().count()),
            unsigned(hms.minutes().count()), unsigned(hms.seconds().count())};
}

// GPS time of week of a UTC second, in ms.
std::uint32_t iTowOf(std::int64_t unixSeconds)
{
    using namespace std::chrono;
    const std::int64_t gpsEpoch = sys_seconds{sys_days{year{1980} / January / 6}}.time_since_epoch().count();
    const std::int64_t gpsSeconds = unixSeconds - gpsEpoch + LeapSeconds;
    return static_cast<std::uint32_t>(gpsSeconds % (7 * 86400) * 1000);
}

std::vector<std::uint8_t> nmeaSentence(const std::string& body)
{
    std::uint8_t checksum = 0;
    for (const char c : body)
        checksum ^= static_cast<std::uint8_t>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", unsigned{checksum});
    const std::string sentence = "$" + body + tail;
    return {sentence.begin(), sentence.end()};
}

// ddmm.mmmmm,N for a latitude (or dddmm.mmmmm,E for a longitude) in 1e-7 degree.
std::string nmeaAngle(std::int32_t angle, int degreeDigits, char positive, char negative)
{
    const double degrees = std::abs(angle) * 1e-7;
    const int whole = static_cast<int>(degrees);
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%08.5f,%c", degreeDigits, whole, (degrees - whole) * 60,
                  angle < 0 ? negative : positive);
    return text;
}

void append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<std::uint8_t> UbxFrame(std::uint8_t msgClass, std::uint8_t msgId, std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> frame;
    frame.reserve(payload.size() + 8);
    for (const std::uint8_t b : {std::uint8_t{0xB5}, std::uint8_t{0x62}, msgClass, msgId,
                                 static_cast<std::uint8_t>(payload.size()), static_cast<std::uint8_t>(payload.size() >> 8)})
        frame.push_back(b);
    frame.insert(frame.end(), payload.begin(), payload.end());
    std::uint8_t a = 0, b = 0;
    for (std::size_t i = 2; i < frame.size(); ++i) {
        a = static_cast<std::uint8_t>(a + frame[i]);
        b = static_cast<std::uint8_t>(b + a);
    }
    frame.push_back(a);
    frame.push_back(b);
    return frame;
}

SimulatedReceiver::SimulatedReceiver(std::uint32_t seed, Sky sky) : random_(seed), skyView_(sky)
{
    rates_ = {{ClassNav, IdNavStatus, 1}, {ClassNav, IdNavDop, 1}, {ClassNav, IdNavPvt, 0},
              {ClassNav, IdNavClock, 0},  {ClassNav, IdNavSat, 0}, {ClassNmea, IdNmeaGga, 1},
              {ClassNmea, IdNmeaRmc, 1}};

    // Orbit periods of the constellations (the elevation cycle of one pass), and how many of each.
    struct Constellation {
        std::uint8_t gnssId;
        int count;
        int firstSv, lastSv;
        double periodS;
    };
    const Constellation constellations[] = {{GnssGps, 10, 1, 32, 43082},    {GnssSbas, 2, 120, 158, 86164},
                                            {GnssGalileo, 8, 1, 36, 50680}, {GnssBeiDou, 8, 1, 63, 46404},
                                            {GnssGlonass, 6, 1, 24, 40544}};
    for (const Constellation& c : constellations) {
        std::vector<int> svIds;
        for (int sv = c.firstSv; sv <= c.lastSv; ++sv)
            svIds.push_back(sv);
        for (int i = 0; i < c.count; ++i) {
            const auto pick = static_cast<std::size_t>(noise(0, static_cast<int>(svIds.size()) - 1));
            Satellite s;
            s.gnssId = c.gnssId;
            s.svId = static_cast<std::uint8_t>(svIds[pick]);
            svIds.erase(svIds.begin() + static_cast<std::ptrdiff_t>(pick));
            // Geostationary SBAS hangs low in the sky; the others pass higher.
            s.peakDeg = c.gnssId == GnssSbas ? 40 : noise(50, 95);
            s.phase = noise(0, 359) * std::numbers::pi / 180;
            s.periodS = c.periodS / SkySpeedUp * (c.gnssId == GnssSbas ? 1000 : 1);
            s.azimuth0Deg = noise(0, 359);
            sky_.push_back(s);
        }
    }
    std::sort(sky_.begin(), sky_.end(), [](const Satellite& x, const Satellite& y) {
        return x.gnssId != y.gnssId ? x.gnssId < y.gnssId : x.svId < y.svId;
    });
    satellites_.resize(sky_.size());
    driftCentre_ = noise(100, 200);
    clockDrift_ = driftCentre_;
    clockBias_ = noise(-400'000, 400'000);
}

int SimulatedReceiver::noise(int lowest, int highest)
{
    // Drawn from the engine directly, so that a seed gives the same sky with every standard library.
    const auto span = static_cast<std::uint32_t>(highest - lowest) + 1;
    return lowest + static_cast<int>(random_() % span);
}

std::uint8_t SimulatedReceiver::rate(std::uint8_t msgClass, std::uint8_t msgId) const
{
    for (const OutputRate& r : rates_)
        if (r.msgClass == msgClass && r.msgId == msgId)
            return r.rate;
    return 0;
}

SimulatedReceiver::OutputRate* SimulatedReceiver::findRate(std::uint8_t msgClass, std::uint8_t msgId)
{
    for (OutputRate& r : rates_)
        if (r.msgClass == msgClass && r.msgId == msgId)
            return &r;
    return nullptr;
}

// UBX message as command 8 hands it over (no sync characters, no checksum):
//   offset 0  U1  class
//   offset 1  U1  id
//   offset 2  U2  payload length N
//   offset 4  N   payload
void SimulatedReceiver::receiveUbx(const std::uint8_t* message, std::size_t length)
{
    if (!message || length < 4)
        return;
    const std::size_t payloadLength = message[2] | std::size_t{message[3]} << 8;
    if (length - 4 < payloadLength)
        return;  // cut short: never a frame the receiver could take in
    if (message[0] != ClassCfg || message[1] != IdCfgMsg)
        return;  // no other configuration is simulated
    answerCfgMsg({message + 4, payloadLength});
}

// CFG-MSG payload, in its three forms:
//   poll (2 bytes):     msgClass, msgId
//   port 0 (3 bytes):   msgClass, msgId, rate on the port the message came in on (port 0)
//   all ports (8):      msgClass, msgId, rates on ports 0 to 5
// The answer is ACK-ACK or ACK-NAK (payload: the class and id of CFG-MSG); a poll is answered with the
// 8-byte form first.
void SimulatedReceiver::answerCfgMsg(std::span<const std::uint8_t> payload)
{
    OutputRate* target = payload.size() >= 2 ? findRate(payload[0], payload[1]) : nullptr;
    const bool known = payload.size() == 2 || payload.size() == 3 || payload.size() == PortCount + 2;
    const std::uint8_t cfgMsg[] = {ClassCfg, IdCfgMsg};
    if (!target || !known) {
        append(answers_, UbxFrame(ClassAck, IdAckNak, cfgMsg));
        return;
    }
    if (payload.size() == 2) {
        PayloadWriter reply(PortCount + 2);
        reply.u1(0, target->msgClass).u1(1, target->msgId).u1(2, target->rate);
        append(answers_, UbxFrame(ClassCfg, IdCfgMsg, reply.bytes()));
    } else {
        target->rate = payload[2];  // ports 1 to 5 lead nowhere in the unit
    }
    append(answers_, UbxFrame(ClassAck, IdAckAck, cfgMsg));
}

void SimulatedReceiver::produce(std::uint64_t nowMs, std::vector<std::uint8_t>& out)
{
    append(out, answers_);
    answers_.clear();
    while (std::uint64_t{solution_ + 1} * SolutionIntervalMs <= nowMs) {
        solve();
        emitSolution(out);
    }
}

bool SimulatedReceiver::due(std::uint8_t msgClass, std::uint8_t msgId) const
{
    const std::uint8_t r = rate(msgClass, msgId);
    return r != 0 && (solution_ - 1) % r == 0;
}

bool SimulatedReceiver::hasFix() const
{
    return skyView_ == Sky::Open && solution_ > WarmUpSolutions;
}

void SimulatedReceiver::solve()
{
    ++solution_;
    const double t = solution_ * (SolutionIntervalMs / 1000.0);
    utcSeconds_ = AttachedAtUnixSeconds + static_cast<std::int64_t>(t);
    nano_ = noise(-450, 450);
    const bool fixed = hasFix();

    usedCount_ = 0;
    for (std::size_t i = 0; i < sky_.size(); ++i) {
        const Satellite& sat = sky_[i];
        SatelliteState& state = satellites_[i];
        const double angle = sat.phase + 2 * std::numbers::pi * t / sat.periodS;
        const double elev = std::clamp(sat.peakDeg * std::sin(angle) - 10, -90.0, 90.0);
        state.elev = static_cast<std::int8_t>(std::lround(elev));
        state.azim = static_cast<std::int16_t>(std::lround(std::fmod(sat.azimuth0Deg + 360 * t / sat.periodS, 360.0)));
        // Below a few degrees the signal is lost behind the horizon's clutter.
        if (elev < 3 || skyView_ == Sky::Hidden) {
            state.cno = 0;
        } else {
            const int weaker = sat.gnssId == GnssSbas ? 4 : sat.gnssId == GnssGlonass ? 2 : 0;
            const double cno = 22 + 24 * std::sin(elev * std::numbers::pi / 180) - weaker + noise(-2, 2);
            state.cno = static_cast<std::uint8_t>(std::clamp(cno, 0.0, 55.0));
        }
        state.used = fixed && sat.gnssId != GnssSbas && state.cno >= 25 && state.elev >= 5;
        state.prRes = static_cast<std::int16_t>(state.used ? noise(-30, 30) : 0);
        usedCount_ += state.used ? 1 : 0;
    }

    // The oscillator wanders around its drift; the receiver steps its clock a millisecond at a time.
    clockDrift_ = std::clamp(clockDrift_ + noise(-3, 3), driftCentre_ - 40, driftCentre_ + 40);
    clockBias_ += clockDrift_;
    if (clockBias_ > ClockJumpNs / 2)
        clockBias_ -= ClockJumpNs;
    if (clockBias_ < -ClockJumpNs / 2)
        clockBias_ += ClockJumpNs;
}

void SimulatedReceiver::emitSolution(std::vector<std::uint8_t>& out) const
{
    if (due(ClassNav, IdNavStatus))
        append(out, UbxFrame(ClassNav, IdNavStatus, navStatus()));
    if (due(ClassNav, IdNavDop))
        append(out, UbxFrame(ClassNav, IdNavDop, navDop()));
    if (due(ClassNav, IdNavPvt))
        append(out, UbxFrame(ClassNav, IdNavPvt, navPvt()));
    if (due(ClassNav, IdNavClock))
        append(out, UbxFrame(ClassNav, IdNavClock, navClock()));
    if (due(ClassNav, IdNavSat))
        append(out, UbxFrame(ClassNav, IdNavSat, navSat()));
    if (due(ClassNmea, IdNmeaRmc))
        append(out, nmeaRmc());
    if (due(ClassNmea, IdNmeaGga))
        append(out, nmeaGga());
}

// NAV-PVT payload, 92 bytes:
//   0 U4 iTOW ms        4 U2 year          6 U1 month       7 U1 day        8 U1 hour
//   9 U1 min           10 U1 sec          11 X1 valid      12 U4 tAcc ns   16 I4 nano ns
//  20 U1 fixType       21 X1 flags        22 X1 flags2     23 U1 numSV     24 I4 lon 1e-7 deg
//  28 I4 lat 1e-7 deg  32 I4 height mm    36 I4 hMSL mm    40 U4 hAcc mm   44 U4 vAcc mm
//  48 I4 velN mm/s     52 I4 velE mm/s    56 I4 velD mm/s  60 I4 gSpeed mm/s
//  64 I4 headMot 1e-5 deg                 68 U4 sAcc mm/s  72 U4 headAcc 1e-5 deg
//  76 U2 pDOP 0.01     78 X1 flags3       79 .. 83 reserved
//  84 I4 headVeh 1e-5 deg                 88 I2 magDec 1e-2 deg                90 U2 magAcc 1e-2 deg
std::vector<std::uint8_t> SimulatedReceiver::navPvt() const
{
    const bool fixed = hasFix();
    // Date and time come from the receiver's own clock at first, confirmed only once it has a fix; with
    // no satellite heard, they never come.
    const bool timeKnown = skyView_ == Sky::Open && solution_ + 2 > WarmUpSolutions;
    const std::uint8_t valid = fixed ? 0x07 : timeKnown ? 0x03 : 0x00;
    const Utc utc = utcOf(utcSeconds_);
    PayloadWriter p(92);
    p.u4(0, iTowOf(utcSeconds_))
        .u2(4, static_cast<std::uint16_t>(utc.year))
        .u1(6, static_cast<std::uint8_t>(utc.month))
        .u1(7, static_cast<std::uint8_t>(utc.day))
        .u1(8, static_cast<std::uint8_t>(utc.hour))
        .u1(9, static_cast<std::uint8_t>(utc.minute))
        .u1(10, static_cast<std::uint8_t>(utc.second))
        .u1(11, valid)
        .u4(12, fixed ? 25 : 0xFFFFFFFF)
        .i4(16, nano_)
        .u1(20, fixed ? 3 : 0)        // 3D fix
        .u1(21, fixed ? 0x01 : 0x00)  // gnssFixOK
        .u1(22, fixed ? 0xE0 : 0x00)  // confirmedAvai, confirmedDate, confirmedTime
        .u1(23, static_cast<std::uint8_t>(usedCount_))
        .i4(24, fixed ? FixLongitude : 0)
        .i4(28, fixed ? FixLatitude : 0)
        .i4(32, fixed ? FixHeightMsl + GeoidSeparation : 0)
        .i4(36, fixed ? FixHeightMsl : 0)
        .u4(40, fixed ? 1400 : 0xFFFFFFFF)
        .u4(44, fixed ? 2100 : 0xFFFFFFFF)
        .u4(68, fixed ? 120 : 20000)
        .u4(72, 18000000)
        .u2(76, fixed ? 128 : 9999);
    return p.bytes();
}

// NAV-CLOCK payload, 20 bytes:
//   0 U4 iTOW ms   4 I4 clkB ns   8 I4 clkD ns/s   12 U4 tAcc ns   16 U4 fAcc ps/s
std::vector<std::uint8_t> SimulatedReceiver::navClock() const
{
    const bool fixed = hasFix();
    PayloadWriter p(20);
    p.u4(0, iTowOf(utcSeconds_))
        .i4(4, clockBias_)
        .i4(8, clockDrift_)
        .u4(12, fixed ? 25 : 0xFFFFFFFF)
        .u4(16, fixed ? 180 : 0xFFFFFFFF);
    return p.bytes();
}

// NAV-SAT payload, 8 + 12 * numSvs bytes:
//   0 U4 iTOW ms   4 U1 version (1)   5 U1 numSvs   6 U1[2] reserved
//   then per satellite, at 8 + 12k:
//     0 U1 gnssId   1 U1 svId   2 U1 cno dBHz   3 I1 elev degree   4 I2 azim degree   6 I2 prRes 0.1 m
//     8 X4 flags: bits 0-2 qualityInd, bit 3 svUsed, bits 4-5 health, bits 8-10 orbitSource,
//                 bit 11 ephAvail
std::vector<std::uint8_t> SimulatedReceiver::navSat() const
{
    PayloadWriter p(8 + 12 * sky_.size());
    p.u4(0, iTowOf(utcSeconds_)).u1(4, 1).u1(5, static_cast<std::uint8_t>(sky_.size()));
    for (std::size_t k = 0; k < sky_.size(); ++k) {
        const SatelliteState& s = satellites_[k];
        const std::size_t block = 8 + 12 * k;
        const bool tracked = s.cno > 0;
        const std::uint32_t quality = s.used ? 7 : tracked ? 4 : 1;
        const std::uint32_t flags = quality | (s.used ? 0x08u : 0u) | 1u << 4 | (tracked ? 1u << 8 | 1u << 11 : 0u);
        p.u1(block, sky_[k].gnssId)
            .u1(block + 1, sky_[k].svId)
            .u1(block + 2, s.cno)
            .i1(block + 3, s.elev)
            .i2(block + 4, s.azim)
            .i2(block + 6, s.prRes)
            .u4(block + 8, flags);
    }
    return p.bytes();
}

// NAV-STATUS payload, 16 bytes:
//   0 U4 iTOW ms   4 U1 gpsFix   5 X1 flags (gpsFixOk, diffSoln, wknSet, towSet)   6 X1 fixStat
//   7 X1 flags2    8 U4 ttff ms  12 U4 msss ms
std::vector<std::uint8_t> SimulatedReceiver::navStatus() const
{
    const bool fixed = hasFix();
    PayloadWriter p(16);
    p.u4(0, iTowOf(utcSeconds_))
        .u1(4, fixed ? 3 : 0)
        .u1(5, fixed ? 0x0D : skyView_ == Sky::Open ? 0x0C : 0x00)
        .u4(8, fixed ? (WarmUpSolutions + 1) * SolutionIntervalMs : 0)
        .u4(12, solution_ * SolutionIntervalMs);
    return p.bytes();
}

// NAV-DOP payload, 18 bytes, each DOP in 0.01:
//   0 U4 iTOW ms   4 U2 gDOP   6 U2 pDOP   8 U2 tDOP   10 U2 vDOP   12 U2 hDOP   14 U2 nDOP   16 U2 eDOP
std::vector<std::uint8_t> SimulatedReceiver::navDop() const
{
    const bool fixed = hasFix();
    const auto dop = [fixed](std::uint16_t value) { return fixed ? value : std::uint16_t{9999}; };
    PayloadWriter p(18);
    p.u4(0, iTowOf(utcSeconds_))
        .u2(4, dop(145))
        .u2(6, dop(128))
        .u2(8, dop(69))
        .u2(10, dop(106))
        .u2(12, dop(72))
        .u2(14, dop(55))
        .u2(16, dop(46));
    return p.bytes();
}

std::vector<std::uint8_t> SimulatedReceiver::nmeaRmc() const
{
    const Utc utc = utcOf(utcSeconds_);
    char time[16], date[16];
    std::snprintf(time, sizeof time, "%02u%02u%02u.00", utc.hour, utc.minute, utc.second);
    std::snprintf(date, sizeof date, "%02u%02u%02d", utc.day, utc.month, utc.year % 100);
    if (skyView_ == Sky::Hidden)
        return nmeaSentence("GNRMC,,V,,,,,,,,,,N");
    if (!hasFix())
        return nmeaSentence(std::string("GNRMC,") + time + ",V,,,,,,," + date + ",,,N");
    return nmeaSentence(std::string("GNRMC,") + time + ",A," + nmeaAngle(FixLatitude, 2, 'N', 'S') + "," +
                        nmeaAngle(FixLongitude, 3, 'E', 'W') + ",0.004,," + date + ",,,A");
}

std::vector<std::uint8_t> SimulatedReceiver::nmeaGga() const
{
    const Utc utc = utcOf(utcSeconds_);
    char time[16];
    std::snprintf(time, sizeof time, "%02u%02u%02u.00", utc.hour, utc.minute, utc.second);
    if (!hasFix())
        return nmeaSentence(std::string("GNGGA,") + (skyView_ == Sky::Open ? time : "") + ",,,,,0,00,99.99,,,,,,");
    char tail[64];
    std::snprintf(tail, sizeof tail, ",1,%02d,0.72,%.1f,M,%.1f,M,,", usedCount_, FixHeightMsl / 1000.0,
                  GeoidSeparation / 1000.0);
    return nmeaSentence(std::string("GNGGA,") + time + "," + nmeaAngle(FixLatitude, 2, 'N', 'S') + "," +
                        nmeaAngle(FixLongitude, 3, 'E', 'W') + tail);
}

}  // namespace sim
