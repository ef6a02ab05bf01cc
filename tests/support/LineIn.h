// A transmitter's trainer signal as a line input hears it, for SDL's disk
// audio driver (SDL_DISKAUDIOFILEIN): mono float samples at 44.1 kHz,
// inverted pulses 400 us wide on a DC offset, box-filtered into samples.
// A frame every 22.5 ms from 5 ms on: one pulse, then one after each
// interval.
#pragma once

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace support {

constexpr double kLineInRate = 44100;

// The moments (in seconds) of the train's pulses over `seconds`.
inline std::vector<double> TrainerPulseTimes(double seconds, const std::vector<int>& intervalsUs) {
  std::vector<double> edges;
  for (double frame = 0.005; frame < seconds; frame += 0.0225) {
    double t = frame;
    edges.push_back(t);
    for (int us : intervalsUs) edges.push_back(t += us * 1e-6);
  }
  return edges;
}

inline void WriteTrainerLineIn(const std::string& path, double seconds, const std::vector<int>& intervalsUs) {
  const std::vector<double> edges = TrainerPulseTimes(seconds, intervalsUs);
  std::vector<float> samples(static_cast<std::size_t>(seconds * kLineInRate));
  std::size_t next = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    double t0 = i / kLineInRate, t1 = (i + 1) / kLineInRate, inside = 0;
    while (next < edges.size() && edges[next] + 400e-6 <= t0) ++next;
    for (std::size_t k = next; k < edges.size() && edges[k] < t1; ++k)
      inside += std::max(0.0, std::min(t1, edges[k] + 400e-6) - std::max(t0, edges[k]));
    samples[i] = static_cast<float>(0.1 - 0.4 * inside * kLineInRate);
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(samples.data()),
             static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

}  // namespace support
