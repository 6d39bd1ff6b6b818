// The seeded pen stroke that the vector fit benchmark times and its identity
// test pins: loops and straight runs at changing speed, a pixel of jitter, a
// pressure swell.
#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace kvtest {

struct looping_sample {
  double x, y, pressure;
};

inline std::vector<looping_sample> looping_stroke(int n) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> jitter(-0.8, 0.8);
  std::vector<looping_sample> v;
  double t = 0;
  for (int i = 0; i < n; ++i) {
    const double u = double(i) / n;
    t += 0.3 + 2.5 * std::fabs(std::sin(7 * u));
    const double x = 400 + 6 * t + 60 * std::cos(t / 9) + jitter(rng);
    const double y = 500 + 120 * std::sin(t / 13) + jitter(rng);
    const double p = 2000 + 1500 * std::sin(20 * u) + 50 * jitter(rng);
    v.push_back({x, y, p});
  }
  return v;
}

}  // namespace kvtest
