// The alarm check that every tick of the clock runs, four times a second, over a long list.
#include <benchmark/benchmark.h>

#include "alarms/AlarmRules.h"
#include "alarms/FireAlarm.h"
#include "platform/text/DateTime.h"

namespace {

// Armed alarms that are not due: the pass looks at each and fires none, as on most ticks.
void BM_CheckAlarms(benchmark::State& state) {
  vd::Talarms alarms;
  const vd::TDateTime later = vd::Now() + 1;
  for (int i = 0; i < state.range(0); ++i) {
    vd::Talarm* a = vd::NewAlarm(&alarms);
    a->FWhen = later + i / 1440.0;
    a->FArmed = true;
  }
  alarms.FLoadDone = true;
  for (auto _ : state) vd::CheckAlarms(&alarms);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckAlarms)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
