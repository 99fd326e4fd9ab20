// Work spread over threads with the results in the order of the work: the
// same figures on one thread as on many.
#ifndef VORNELFOCUS_EVALUATION_PARALLEL_H
#define VORNELFOCUS_EVALUATION_PARALLEL_H

#include <atomic>
#include <thread>
#include <vector>

namespace vfeval {

template <typename Result, typename Item, typename Work>
std::vector<Result> run_in_parallel(const std::vector<Item> &items, int threads, Work work)
{
    std::vector<Result> results(items.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next++; i < items.size(); i = next++)
            results[i] = work(items[i]);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread &t : pool)
        t.join();
    return results;
}

} // namespace vfeval

#endif
