#include <benchmark/benchmark.h>

#include "platform/text/FormatDateTime.h"

namespace {

// The clock formats its caption four times a second; these are its default format and a
// long format of the kind a locale supplies.
const vd::TDateTime Moment = vd::EncodeDate(2024, 3, 5) + vd::EncodeTime(14, 7, 9, 45);

void BM_ClockFormat(benchmark::State& state) {
  const vd::TFormatSettings settings = vd::EnglishFormatSettings();
  for (auto _ : state) benchmark::DoNotOptimize(vd::FormatDateTime("hh:mm:ss", Moment, settings));
}
BENCHMARK(BM_ClockFormat);

void BM_LongLocaleFormat(benchmark::State& state) {
  const vd::TFormatSettings settings = vd::EnglishFormatSettings();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        vd::FormatDateTime("dddddd 'at' tt (zzz ms), \"week day\" aaa", Moment, settings));
  }
}
BENCHMARK(BM_LongLocaleFormat);

void BM_EmptyFormat(benchmark::State& state) {
  const vd::TFormatSettings settings = vd::EnglishFormatSettings();
  for (auto _ : state) benchmark::DoNotOptimize(vd::FormatDateTime("", Moment, settings));
}
BENCHMARK(BM_EmptyFormat);

}  // namespace
