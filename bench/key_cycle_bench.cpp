// The cost of one key in the process: decode its bytes, run the chooser's
// grid-stage cycle on the screen model, diff and encode the frame. Also
// counts heap allocations and writes per key in steady state.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "chooser/pick_color.h"
#include "console/console.h"
#include "console/console_state.h"
#include "support/memory_terminal.h"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

// Counting replacements of the global allocation functions. GCC takes the
// malloc inside a replaced operator new for a mismatch with the delete.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace colordemo {
namespace {

// Keeps no output: counts bytes and writes only.
class CountingTerminal : public MemoryTerminal {
 public:
  void Write(std::string_view bytes) override {
    bytes_ += static_cast<long>(bytes.size());
    ++writes_;
  }
  long bytes_ = 0;
  long writes_ = 0;
};

struct Run {
  long allocations = 0;
  long writes = 0;
  long bytes = 0;
};

// One chooser call: the first screen, `keys` times `key`, then Enter.
Run Choose(int keys, const std::string& key) {
  CountingTerminal terminal;
  // Each key once the program waits for it, as typed: each is drawn (keys
  // that come at once are drawn as one frame).
  for (int i = 0; i < keys; ++i) terminal.TypeWhenIdle(key);
  terminal.TypeWhenIdle("\r");
  std::string title = " TAMBORIX Color Selection Demo ", subtitle = " Screen Text Colors ";
  std::int16_t initialFg = 10, initialBg = 4, blinkStage = 0, showValues = 1;
  std::int16_t chosenFg = 0, chosenBg = 0, attribute = 0;
  Console console(terminal);
  ConsoleInstallation installation(console);
  long before = gAllocations.load();
  long writesBefore = terminal.writes_;
  long bytesBefore = terminal.bytes_;
  PickColor(title, subtitle, initialFg, initialBg, blinkStage, showValues, chosenFg, chosenBg,
            attribute);
  benchmark::DoNotOptimize(attribute);
  return Run{gAllocations.load() - before, terminal.writes_ - writesBefore,
             terminal.bytes_ - bytesBefore};
}

void KeyCycle(benchmark::State& state, const std::string& key) {
  const int keys = static_cast<int>(state.range(0));
  // Per key in steady state: the difference between a long and a short run.
  Run shortRun = Choose(10, key), longRun = Choose(keys + 10, key);
  for (auto _ : state) benchmark::DoNotOptimize(Choose(keys, key));
  state.counters["time_per_key"] = benchmark::Counter(
      keys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_key"] =
      static_cast<double>(longRun.allocations - shortRun.allocations) / keys;
  state.counters["writes_per_key"] = static_cast<double>(longRun.writes - shortRun.writes) / keys;
  state.counters["bytes_per_key"] = static_cast<double>(longRun.bytes - shortRun.bytes) / keys;
}

BENCHMARK_CAPTURE(KeyCycle, Right, std::string("\x1b[C"))->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KeyCycle, Down, std::string("\x1b[B"))->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KeyCycle, Home, std::string("\x1b[H"))->Arg(1000)->Unit(benchmark::kMicrosecond);

void FirstScreen(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Choose(0, ""));
}
BENCHMARK(FirstScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace colordemo

BENCHMARK_MAIN();
