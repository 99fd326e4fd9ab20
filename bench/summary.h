// What the benchmark measured, and the summary printed from it after the
// runs: ratios, bytes per second, growth, and whether each goal is met
// (informational: timing never fails the program).
#ifndef VORNELFOCUS_BENCH_SUMMARY_H
#define VORNELFOCUS_BENCH_SUMMARY_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// What the summary needs to know of each benchmark beside its time.
struct case_info {
    double bytes_read = 0;     // bytes the computation must read, per iteration
    double rows = 0;           // scan rows stored per iteration (scans only)
    double expected_heap = -1; // heap requests the library must make per iteration
};

struct measured {
    double seconds = 0; // per iteration, the least of the repetitions
    double heap = -1;   // heap requests per iteration (ours only)
    bool failed = false;
    std::string error;
};

// Filled by registration: every benchmark's case_info under its full name
// (case/ours, case/transcription, case/floor), and the case names in order.
extern std::map<std::string, case_info> g_cases;
extern std::vector<std::string> g_registered;
// Filled by the reporter as the benchmarks run.
extern std::map<std::string, measured> g_results;

// The console reporter that also keeps each run's time and heap counter.
class summary_reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &reports) override;
};

// Prints the ratio table, the growth and the goals.
void print_summary();

// Prints every benchmark that failed (a result that differs from the
// transcription) and returns how many did.
int report_failures();

} // namespace bench

#endif
