// team.cpp: the thread team of the threaded lifting and its backing-off barrier.
#include "cubic/team.h"

#include <chrono>
#include <new>
#include <system_error>

#include "cubic/state.h"
#include "internal/fatal.h"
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

// Waits until ready() holds: spins (when allowed; about 1 µs per check when the value comes
// soon), then yields the core, then sleeps in short naps, so that waiting threads on an
// oversubscribed machine give the working ones their cores.
template <class Ready>
void wait_until(Ready ready, bool spin) {
    if (spin)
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

inline uint64_t generation_of(uint64_t c) { return c >> 48; }

} // namespace

ThreadTeam::ThreadTeam(int threads, bool spin) : spin_(spin) {
    if (threads < 1) threads = 1;
    try {
        threads_.reserve((size_t)threads);
    } catch (const std::bad_alloc &) {
        fatal("out of memory");
    }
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
    quit_.store(true, std::memory_order_release);
    for (std::thread &t : threads_) t.join();
}

// Claims and runs items of phase `generation` until none is left (or the phase is over).
// The job is read only after a successful claim: its phase cannot end before the claimed
// items are done, so its slot is not being rewritten.
void ThreadTeam::work(uint64_t generation, int worker) {
    uint64_t c = claim_.load(std::memory_order_acquire);
    for (;;) {
        if (generation_of(c) != generation) return;
        const uint64_t count = (c >> kItemBits) & kItemMask, next = c & kItemMask;
        const uint64_t grain = (c >> kGrainShift) & kGrainMask;
        if (next >= count) return;
        const uint64_t take = count - next < grain ? count - next : grain;
        if (!claim_.compare_exchange_weak(c, c + take, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        const Job &j = jobs_[generation & 1];
        for (uint64_t i = next; i < next + take; i++) j.fn(j.ctx, (int64_t)i, worker);
        done_.fetch_add((int64_t)take, std::memory_order_acq_rel);
        c = claim_.load(std::memory_order_acquire);
    }
}

void ThreadTeam::serve(int worker) {
    uint64_t seen = 0;
    for (;;) {
        uint64_t c = 0;
        wait_until(
            [&] {
                c = claim_.load(std::memory_order_acquire);
                return generation_of(c) != seen || quit_.load(std::memory_order_acquire);
            },
            spin_);
        if (quit_.load(std::memory_order_acquire)) return;
        seen = generation_of(c);
        work(seen, worker);
    }
}

void ThreadTeam::run(int64_t count, int64_t grain, void (*fn)(void *, int64_t, int), void *ctx) {
    if (count <= 0) return;
    if (size_ == 1 || count == 1 || (uint64_t)count > kItemMask) {
        for (int64_t i = 0; i < count; i++) fn(ctx, i, 0);
        return;
    }
    generation_ = (generation_ + 1) & 0xFFFF;
    if (generation_ == 0) generation_ = 1; // 0 is the state before the first phase
    Job &j = jobs_[generation_ & 1];
    j.fn = fn;
    j.ctx = ctx;
    // At least the grain asked for, and about four claims per thread: every claim is an
    // atomic update of one shared word.
    int64_t want = count / (4 * (int64_t)size_);
    if (want < grain) want = grain;
    const uint64_t g = want < 1 ? 1 : want > (int64_t)kGrainMask ? kGrainMask : (uint64_t)want;
    done_.store(0, std::memory_order_relaxed);
    claim_.store((generation_ << kGenShift) | (g << kGrainShift) | ((uint64_t)count << kItemBits),
                 std::memory_order_release);
    work(generation_, 0);
    wait_until([&] { return done_.load(std::memory_order_acquire) == count; }, spin_);
}

int PhaseRunner::workers() const { return team_ ? team_->size() : 1; }

void PhaseRunner::run_on_team(int64_t count, int64_t grain, void (*fn)(void *, int64_t, int), void *ctx) {
    team_->run(count, grain, fn, ctx);
}

} // namespace dz
