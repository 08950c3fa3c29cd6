// The benchmark program's entry. It sets the heap up as the program does (RetainFreedHeapMemory),
// so that everything measured here, ours and the peers alike, runs under the program's heap
// setting; SKINSLICE_BENCH_DEFAULT_HEAP=1 leaves the C library's default for comparison.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/heap_policy.h"

int main(int argc, char** argv) {
  const bool default_heap = std::getenv("SKINSLICE_BENCH_DEFAULT_HEAP") != nullptr;
  if (!default_heap) skinslice::RetainFreedHeapMemory();
  benchmark::AddCustomContext("heap", default_heap ? "C library default" : "program setting (RetainFreedHeapMemory)");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
