// The number scan and the number format against the C library on the same
// inputs, in the same run: formatNumber against snprintf("%.7G"), and
// numericValue against strtold. Compare the per-item times of each pair.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "extended/extended.h"
#include "console/number_format.h"
#include "console/numeric_answers.h"

namespace {

using quelmaris::Extended;

// Values such as the program prints: angles and hours, air masses and
// transmissivities, dates, and some very large and very small floats.
const std::vector<float>& sampleValues() {
  static const std::vector<float> values = [] {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> angle(-90.0f, 360.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> integer(-32768, 32767);
    std::uniform_int_distribution<int> decade(-12, 30);
    std::vector<float> result;
    for (int i = 0; i < 4096; ++i) {
      switch (i % 4) {
        case 0: result.push_back(angle(random)); break;
        case 1: result.push_back(unit(random) * 40.0f); break;
        case 2: result.push_back(static_cast<float>(integer(random))); break;
        default: result.push_back(unit(random) * std::pow(10.0f, static_cast<float>(decade(random)))); break;
      }
    }
    return result;
  }();
  return values;
}

// The C library's texts of the same values: what a user would type back.
const std::vector<std::string>& sampleTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> result;
    char buffer[32];
    for (float value : sampleValues()) {
      std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
      result.emplace_back(buffer);
    }
    return result;
  }();
  return texts;
}

void formatNumberOnFloats(benchmark::State& state) {
  quelmaris::setFloatingPointEnvironment();
  const auto& values = sampleValues();
  std::size_t i = 0;
  for (auto _ : state) {
    quelmaris::NumberText text = quelmaris::formatNumber(values[i]);
    benchmark::DoNotOptimize(text);
    i = (i + 1) & (values.size() - 1);  // 4096 entries
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(formatNumberOnFloats);

void snprintfPoint7GOnFloats(benchmark::State& state) {
  quelmaris::setFloatingPointEnvironment();
  const auto& values = sampleValues();
  std::size_t i = 0;
  char buffer[32];
  for (auto _ : state) {
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(values[i]));
    benchmark::DoNotOptimize(buffer);
    i = (i + 1) & (values.size() - 1);  // 4096 entries
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(snprintfPoint7GOnFloats);

void numericValueOnTexts(benchmark::State& state) {
  quelmaris::setFloatingPointEnvironment();
  const auto& texts = sampleTexts();
  std::size_t i = 0;
  for (auto _ : state) {
    Extended value = quelmaris::numericValue(texts[i]);
    benchmark::DoNotOptimize(value);
    i = (i + 1) & (texts.size() - 1);  // 4096 entries
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(numericValueOnTexts);

void strtoldOnTexts(benchmark::State& state) {
  quelmaris::setFloatingPointEnvironment();
  const auto& texts = sampleTexts();
  std::size_t i = 0;
  for (auto _ : state) {
    long double value = std::strtold(texts[i].c_str(), nullptr);
    benchmark::DoNotOptimize(value);
    i = (i + 1) & (texts.size() - 1);  // 4096 entries
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(strtoldOnTexts);

}  // namespace
