// The figures both start-up benchmarks print: a median with the middle half of the runs,
// and the median of the paired runs' ratios.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace rukt::bench {

struct Figures {
  double milliseconds;  // median
  double low, high;     // the middle half of the runs lies between these
};

struct Series {
  std::vector<double> times;
  Figures Result() const {
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::size_t n = sorted.size();
    return Figures{sorted[n / 2], sorted[n / 4], sorted[(3 * n) / 4]};
  }
};

// Each run of the one program is paired with the run of the other just before it, so a
// passing load on the machine weighs on both sides of a ratio.
inline double PairedRatio(const Series& tested, const Series& peer) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < tested.times.size(); ++i) {
    ratios.push_back(tested.times[i] / peer.times[i]);
  }
  std::sort(ratios.begin(), ratios.end());
  return ratios[ratios.size() / 2];
}

}  // namespace rukt::bench
