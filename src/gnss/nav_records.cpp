#include "gnss/nav_records.h"

namespace gnss {

// NAV-PVT payload, fields read (of 92 bytes):
//   offset  0  U4  iTOW   ms
//   offset  4  U2  year
//   offset  6  U1  month
//   offset  7  U1  day
//   offset  8  U1  hour
//   offset  9  U1  min
//   offset 10  U1  sec
//   offset 11  X1  valid
//   offset 16  I4  nano   ns
//   offset 20  U1  fixType
//   offset 21  X1  flags
//   offset 23  U1  numSV
//   offset 24  I4  lon    1e-7 degree
//   offset 28  I4  lat    1e-7 degree
//   offset 36  I4  hMSL   mm
std::optional<NavPvt> DecodeNavPvt(Payload payload)
{
    if (!FieldFits(payload, 36, 4))
        return std::nullopt;
    NavPvt m;
    m.iTOW = U4(payload, 0);
    m.year = U2(payload, 4);
    m.month = U1(payload, 6);
    m.day = U1(payload, 7);
    m.hour = U1(payload, 8);
    m.min = U1(payload, 9);
    m.sec = U1(payload, 10);
    m.valid = U1(payload, 11);
    m.nano = I4(payload, 16);
    m.fixType = U1(payload, 20);
    m.flags = U1(payload, 21);
    m.numSV = U1(payload, 23);
    m.lon = I4(payload, 24);
    m.lat = I4(payload, 28);
    m.hMSL = I4(payload, 36);
    return m;
}

// NAV-CLOCK payload, fields read (of 20 bytes):
//   offset  0  U4  iTOW  ms
//   offset  4  I4  clkB  ns
//   offset  8  I4  clkD  ns/s
std::optional<NavClock> DecodeNavClock(Payload payload)
{
    if (!FieldFits(payload, 8, 4))
        return std::nullopt;
    NavClock m;
    m.iTOW = U4(payload, 0);
    m.clkB = I4(payload, 4);
    m.clkD = I4(payload, 8);
    return m;
}

// NAV-SAT payload, fields read:
//   offset  0           U4  iTOW   ms
//   offset  5           U1  numSvs
//   offset  8 + 12k     12-byte block of satellite k, k = 0 .. numSvs - 1:
//     block offset 0    U1  gnssId
//     block offset 1    U1  svId
//     block offset 2    U1  cno    dBHz
//     block offset 3    I1  elev   degree
//     block offset 8    X4  flags  (only its low byte: svUsed)
std::optional<NavSat> DecodeNavSat(Payload payload)
{
    if (!FieldFits(payload, 5, 1))
        return std::nullopt;
    NavSat m;
    m.iTOW = U4(payload, 0);
    m.numSvs = U1(payload, 5);
    if (!FieldFits(payload, 0, 8 + 12 * std::size_t{m.numSvs}))
        return std::nullopt;
    for (std::size_t k = 0; k < m.numSvs; ++k) {
        const std::size_t block = 8 + 12 * k;
        m.blocks[k].gnssId = U1(payload, block);
        m.blocks[k].svId = U1(payload, block + 1);
        m.blocks[k].cno = U1(payload, block + 2);
        m.blocks[k].elev = I1(payload, block + 3);
        m.blocks[k].flags = U1(payload, block + 8);
    }
    return m;
}

}  // namespace gnss
