// Building and parsing the "Alarms" value: it is written every two minutes and read at start.
#include <string>

#include <benchmark/benchmark.h>

#include "alarms/AlarmRules.h"
#include "alarms/AlarmStore.h"

namespace {

// Every third alarm (i = 0, 3, 6, …) gets a two-line reminder, and the others get none; repeat
// kinds cycle through 0 to 9.
void Fill(vd::Talarms& alarms, int count) {
  for (int i = 0; i < count; ++i) {
    vd::Talarm* a = vd::NewAlarm(&alarms);
    a->FAlarmName = "Alarm " + std::to_string(i);
    a->FSound = "/usr/share/sounds/alarm.wav";
    a->FReminder = i % 3 ? "" : "Call back about the order\r\nand the invoice";
    // Each alarm is an hour later than the one before: i = 24 gives 45000.5 + 1 = 45001.5.
    a->FWhen = 45000.5 + i / 24.0;
    a->FRepeat = static_cast<std::uint8_t>(i % 10);
  }
}

void BM_WriteAlarms(benchmark::State& state) {
  vd::Talarms alarms;
  Fill(alarms, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vd::WriteAlarmsTo(&alarms));
  // Reported per alarm, so the 10, 1000 and 40000 lists compare by rate.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteAlarms)->Arg(10)->Arg(1000)->Arg(40000)->Unit(benchmark::kMicrosecond);

void BM_ReadAlarms(benchmark::State& state) {
  vd::Talarms source;
  Fill(source, static_cast<int>(state.range(0)));
  const auto bytes = vd::WriteAlarmsTo(&source);
  for (auto _ : state) {
    // A fresh list each pass, so every read starts empty; its teardown is timed along with it.
    vd::Talarms alarms;
    vd::ReadAlarmsFrom(bytes, &alarms);
    benchmark::DoNotOptimize(alarms.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadAlarms)->Arg(10)->Arg(1000)->Arg(40000)->Unit(benchmark::kMicrosecond);

}  // namespace
