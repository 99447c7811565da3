// team.cpp: the thread team of the threaded lifting and its backing-off barrier.
#include "cubic/team.h"

#include <chrono>
#include <system_error>

#include "cubic/state.h"
#include "internal/thresholds.h"

namespace dz {

namespace {

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Waits until ready() holds: spins (about 1 µs per check when the value comes soon), then
// yields the core, then sleeps in short naps, so that waiting threads on an oversubscribed
// machine give the working ones their cores.
template <class Ready>
void wait_until(Ready ready) {
    for (int i = 0; i < thresholds::kTeamSpins; i++) {
        if (ready()) return;
        cpu_relax();
    }
    for (int i = 0; i < thresholds::kTeamYields; i++) {
        if (ready()) return;
        std::this_thread::yield();
    }
    while (!ready()) std::this_thread::sleep_for(std::chrono::microseconds(thresholds::kTeamNapMicroseconds));
}

} // namespace

ThreadTeam::ThreadTeam(int threads) {
    if (threads < 1) threads = 1;
    threads_.reserve((size_t)threads);
    for (int w = 1; w < threads; w++) {
        try {
            threads_.emplace_back([this, w] { serve(w); });
        } catch (const std::system_error &) {
            break; // run with the threads that started
        }
    }
    size_ = 1 + (int)threads_.size();
}

ThreadTeam::~ThreadTeam() {
    quit_.store(true, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    for (std::thread &t : threads_) t.join();
}

void ThreadTeam::work(int worker) {
    for (;;) {
        const int64_t i0 = next_.fetch_add(grain_, std::memory_order_relaxed);
        if (i0 >= count_) return;
        const int64_t i1 = i0 + grain_ < count_ ? i0 + grain_ : count_;
        for (int64_t i = i0; i < i1; i++) fn_(ctx_, i, worker);
    }
}

void ThreadTeam::serve(int worker) {
    uint64_t seen = 0;
    for (;;) {
        wait_until([&] { return generation_.load(std::memory_order_acquire) != seen; });
        seen = generation_.load(std::memory_order_acquire);
        if (quit_.load(std::memory_order_relaxed)) return;
        work(worker);
        arrived_.fetch_add(1, std::memory_order_release);
    }
}

void ThreadTeam::run(int64_t count, int64_t grain, void (*fn)(void *, int64_t, int), void *ctx) {
    if (count <= 0) return;
    if (size_ == 1 || count == 1) {
        for (int64_t i = 0; i < count; i++) fn(ctx, i, 0);
        return;
    }
    fn_ = fn;
    ctx_ = ctx;
    count_ = count;
    grain_ = grain < 1 ? 1 : grain;
    next_.store(0, std::memory_order_relaxed);
    arrived_.store(0, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    work(0);
    const int others = size_ - 1;
    wait_until([&] { return arrived_.load(std::memory_order_acquire) == others; });
}

int PhaseRunner::workers() const { return team_ ? team_->size() : 1; }

void PhaseRunner::run_on_team(int64_t count, int64_t grain, void (*fn)(void *, int64_t, int), void *ctx) {
    team_->run(count, grain, fn, ctx);
}

} // namespace dz
