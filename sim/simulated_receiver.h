// The GNSS receiver inside a simulated unit: one navigation solution per second for a fixed antenna
// position under a moving sky, written out as real UBX frames and NMEA sentences on the receiver port
// the unit listens to (port 0).
//
// Scenario. The antenna stands still at FixLatitude / FixLongitude / FixHeightMsl. Some 34 satellites
// of GPS, SBAS, Galileo, BeiDou and GLONASS cross the sky, some below the horizon at any time; their
// C/N0 follows their elevation with a little noise, and those high and strong enough are used in the
// solution (SBAS never). The first WarmUpSolutions solutions have no fix: date and time are not valid
// (the last two of them valid but not fully resolved), position zero, no satellite used. The receiver
// clock drifts by some 100 to 200 ns/s and wanders a little. An antenna that sees no sky (indoors,
// covered) hears no satellite: the receiver never gets a fix, its date and time stay invalid, and every
// satellite it lists has 0 dBHz and is unused.
//
// Messages. NAV-STATUS, NAV-DOP, NMEA GGA and RMC are on from the start, as the unit's firmware leaves
// the receiver; NAV-PVT, NAV-CLOCK and NAV-SAT are off until a CFG-MSG switches them on. A CFG-MSG
// (set for port 0, or for all six ports; or a poll) is answered with ACK-ACK, or ACK-NAK for a message
// the receiver does not know or an unknown form; a message cut short is dropped unanswered.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "sim/stream_source.h"

namespace sim {

// A UBX frame as a receiver writes it: 0xB5 0x62, class, id, length (LE), payload, CK_A, CK_B.
std::vector<std::uint8_t> UbxFrame(std::uint8_t msgClass, std::uint8_t msgId, std::span<const std::uint8_t> payload);

class SimulatedReceiver : public StreamSource {
public:
    static constexpr std::int32_t FixLatitude = 473768870;   // 1e-7 degree
    static constexpr std::int32_t FixLongitude = 85416940;   // 1e-7 degree
    static constexpr std::int32_t FixHeightMsl = 408200;     // mm
    static constexpr std::int32_t GeoidSeparation = 47600;   // mm, ellipsoid above mean sea level
    static constexpr std::uint32_t SolutionIntervalMs = 1000;
    static constexpr std::uint32_t WarmUpSolutions = 5;
    // UTC when the unit was attached (its clock at 0 ms): 2024-02-28 23:59:50, so that the first
    // minute crosses midnight into a leap day.
    static constexpr std::int64_t AttachedAtUnixSeconds = 1709164790;

    enum class Sky { Open, Hidden };

    explicit SimulatedReceiver(std::uint32_t seed, Sky sky = Sky::Open);

    // A UBX message from command 8: class, id, length (LE), payload; bytes after the payload are ignored.
    void receiveUbx(const std::uint8_t* message, std::size_t length) override;
    // Every solution due up to nowMs (solution k at (k + 1) seconds), and the answers to CFG-MSG.
    void produce(std::uint64_t nowMs, std::vector<std::uint8_t>& out) override;

    // The drift its oscillator wanders around (it starts there), ns/s.
    std::int32_t driftCentre() const { return driftCentre_; }

    // Output rate on port 0, in solutions per message (0 = off); 0 for a message it does not know.
    std::uint8_t rate(std::uint8_t msgClass, std::uint8_t msgId) const;

private:
    struct Satellite {
        std::uint8_t gnssId;
        std::uint8_t svId;
        double peakDeg;     // highest elevation of its pass, before the offset below
        double phase;       // radians
        double periodS;     // of its elevation cycle
        double azimuth0Deg;
    };
    struct SatelliteState {
        std::uint8_t cno = 0;  // dBHz
        std::int8_t elev = 0;  // degree
        std::int16_t azim = 0; // degree
        std::int16_t prRes = 0; // 0.1 m
        bool used = false;
    };
    struct OutputRate {
        std::uint8_t msgClass;
        std::uint8_t msgId;
        std::uint8_t rate;
    };

    void answerCfgMsg(std::span<const std::uint8_t> payload);
    OutputRate* findRate(std::uint8_t msgClass, std::uint8_t msgId);
    bool due(std::uint8_t msgClass, std::uint8_t msgId) const;
    bool hasFix() const;
    void solve();
    void emitSolution(std::vector<std::uint8_t>& out) const;
    std::vector<std::uint8_t> navPvt() const;
    std::vector<std::uint8_t> navClock() const;
    std::vector<std::uint8_t> navSat() const;
    std::vector<std::uint8_t> navStatus() const;
    std::vector<std::uint8_t> navDop() const;
    std::vector<std::uint8_t> nmeaRmc() const;
    std::vector<std::uint8_t> nmeaGga() const;
    int noise(int lowest, int highest);

    std::mt19937 random_;
    Sky skyView_;
    std::vector<Satellite> sky_;
    std::vector<OutputRate> rates_;
    std::vector<std::uint8_t> answers_;  // ACKs and poll replies waiting for the next produce

    // The current solution.
    std::uint32_t solution_ = 0;  // solutions made so far
    std::vector<SatelliteState> satellites_;
    std::int64_t utcSeconds_ = 0;  // Unix time of the solution's whole second
    std::int32_t nano_ = 0;        // ns
    std::int32_t clockBias_ = 0;   // ns
    std::int32_t clockDrift_ = 0;  // ns/s
    std::int32_t driftCentre_ = 0; // ns/s
    int usedCount_ = 0;
};

}  // namespace sim
