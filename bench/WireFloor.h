#pragma once

// The floors the benchmarks hold their figures against: the time the bytes take on the wire and
// the pauses the sensor prescribes, which no implementation can go below.
namespace veltrano::bench {

// One byte at 4800 baud, 8N1.
constexpr double kByteMs = 10.0 * 1000.0 / 4800.0;

// A connect: the sensor switched off for 500 ms, 101 wake-up frames of 5 bytes, and the read of
// 'V' whose reply takes `versionReplyBytes`.
inline double connectFloorMs(double versionReplyBytes) { return 500.0 + (101 * 5 + 3 + versionReplyBytes) * kByteMs; }

}  // namespace veltrano::bench
