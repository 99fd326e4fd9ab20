// vornelfocus_autofocus_bench: what the autofocus run adds to the measure's
// own time. A whole run, begin to end, over captures made beforehand (the
// settings it asks, found by a first run), beside the measure alone over the
// same captures and regions. The goal is next and feed within 5 % of the
// measure; the summary at the end prints the share for each measure.
#include "support/sweep_simulator.h"

#include "vornelfocus.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int bench_width = 1024;
constexpr int bench_height = 768;
constexpr int measures[] = {VORNELFOCUS_MEASURE_FIXED, VORNELFOCUS_MEASURE_GRADIENT};

// The run's captures, by setting, made once for each measure.
struct run_inputs {
    vornelfocus_autofocus_plan plan{};
    std::map<int, test_support::image48> captures;
};

const run_inputs &inputs(int measure)
{
    static std::map<int, std::unique_ptr<run_inputs>> cache;
    auto &slot = cache[measure];
    if (!slot) {
        slot = std::make_unique<run_inputs>();
        slot->plan = test_support::plan_of(1000, 1400);
        slot->plan.measure = measure;
        test_support::sweep_simulator sim;
        sim.focus = 1530; // beyond the first range: an extension and a fine step
        sim.width = bench_width;
        sim.height = bench_height;
        sim.noise = 200;
        const test_support::run_trace t = test_support::run_over(slot->plan, sim);
        for (const auto &step : t.steps) {
            if (step.action == VORNELFOCUS_AUTOFOCUS_CAPTURE) {
                slot->captures.emplace(step.setting, sim.capture(step.setting));
            }
        }
    }
    return *slot;
}

std::map<std::string, double> g_seconds;

void whole_run(benchmark::State &state, int measure)
{
    const run_inputs &in = inputs(measure);
    for (auto _ : state) {
        vornelfocus_autofocus *run = nullptr;
        vornelfocus_autofocus_begin(&in.plan, &run);
        vornelfocus_autofocus_step step{};
        step.size = sizeof step;
        while (vornelfocus_autofocus_next(run, &step) == VORNELFOCUS_AUTOFOCUS_CAPTURE) {
            vornelfocus_autofocus_feed(run, step.setting, in.captures.at(step.setting).header());
        }
        benchmark::DoNotOptimize(step.setting);
        vornelfocus_autofocus_end(run);
    }
}

// The measure alone, as the run calls it: each capture once, over the
// measure's own region.
void measure_alone(benchmark::State &state, int measure)
{
    const run_inputs &in = inputs(measure);
    for (auto _ : state) {
        for (const auto &[setting, image] : in.captures) {
            vornelfocus_capture_report r{};
            r.size = sizeof r;
            benchmark::DoNotOptimize(
                vornelfocus_measure_report(measure, 0, image.header(), nullptr, &r));
        }
        benchmark::ClobberMemory();
    }
}

// Keeps each benchmark's least processor time per iteration over its
// repetitions, for the summary: steadier than the wall clock on a busy
// machine (--benchmark_repetitions=9 for a figure to quote).
class keeping_reporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const double seconds = run.GetAdjustedCPUTime();
                const auto kept = g_seconds.find(run.benchmark_name());
                if (kept == g_seconds.end() || seconds < kept->second) {
                    g_seconds[run.benchmark_name()] = seconds;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string measure_name(int measure)
{
    return measure == VORNELFOCUS_MEASURE_FIXED ? "fixed" : "gradient";
}

} // namespace

int main(int argc, char **argv)
{
    for (const int measure : measures) {
        const std::string suffix = "/measure:" + measure_name(measure);
        benchmark::RegisterBenchmark(("run" + suffix).c_str(), whole_run, measure)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("measure" + suffix).c_str(), measure_alone, measure)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    keeping_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nwhat next and feed add to the measure's own time (goal: at most 5 %%), "
                "%d x %d:\n",
                bench_width, bench_height);
    for (const int measure : measures) {
        const std::string suffix = "/measure:" + measure_name(measure);
        const auto r = g_seconds.find("run" + suffix);
        const auto m = g_seconds.find("measure" + suffix);
        if (r != g_seconds.end() && m != g_seconds.end() && m->second > 0.0) {
            std::printf("  %-8s %zu captures: %+.1f %%\n", measure_name(measure).c_str(),
                        inputs(measure).captures.size(), 100.0 * (r->second / m->second - 1.0));
        }
    }
    benchmark::Shutdown();
    return 0;
}
