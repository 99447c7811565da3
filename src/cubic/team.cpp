// team.cpp: the thread team of the threaded lifting and its backing-off barrier.
#include "cubic/team.h"

#include <chrono>
#include <new>
#include <exception>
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

// The calling thread starts worker 1 only; worker 1 starts the others before it serves, so
// that the calling thread goes on with the lifting's set-up while they start (a thread
// start takes some 30 µs on a virtual machine). A worker that never starts leaves its range
// to the others.
ThreadTeam::ThreadTeam(int threads, bool spin) : spin_(spin) {
    if (threads < 1) threads = 1;
    try {
        threads_.resize((size_t)threads - 1); // not joinable until started
        ranges_.reset(new Range[(size_t)threads]); // before the threads start: they read it
    } catch (const std::bad_alloc &) {
        fatal("out of memory");
    }
    size_ = threads;
    if (threads == 1) return;
    try {
        threads_[0] = std::thread([this, threads] {
            for (int w = 2; w < threads && !quit_.load(std::memory_order_acquire); w++) {
                try {
                    threads_[(size_t)w - 1] = std::thread([this, w] { serve(w); });
                } catch (const std::exception &) {
                    break; // run with the threads that started
                }
            }
            serve(1);
        });
    } catch (const std::system_error &) {
        size_ = 1; // the calling thread alone
    }
}

ThreadTeam::~ThreadTeam() {
    quit_.store(true, std::memory_order_release);
    if (threads_.empty() || !threads_[0].joinable()) return;
    threads_[0].join(); // worker 1 has started all the others it started
    for (size_t i = 1; i < threads_.size(); i++)
        if (threads_[i].joinable()) threads_[i].join();
}

void ThreadTeam::release() {
    quit_.store(true, std::memory_order_release);
    released_ = true;
}

// Claims and runs items of range r in phase `generation` until none is left there; false
// when the phase is over (its range words already belong to a later one). The job is read
// only after a successful claim: its phase cannot end before the claimed items are done, so
// its slot is not being rewritten.
bool ThreadTeam::work_range(uint64_t generation, int r, int worker, uint64_t grain, int64_t &ran) {
    std::atomic<uint64_t> &word = ranges_[r].claim;
    uint64_t c = word.load(std::memory_order_acquire);
    for (;;) {
        if (generation_of(c) != generation) return false;
        const uint64_t end = (c >> kItemBits) & kItemMask, next = c & kItemMask;
        if (next >= end) return true;
        const uint64_t take = end - next < grain ? end - next : grain;
        if (!word.compare_exchange_weak(c, c + take, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
        const Job &j = jobs_[generation & 1];
        for (uint64_t i = next; i < next + take; i++) j.fn(j.ctx, (int64_t)i, worker);
        ran += (int64_t)take;
        c = word.load(std::memory_order_acquire);
    }
}

// The worker's own range first, then the others in turn. The items of its own range are
// counted into done_ as soon as that range is empty, before the others are looked at: the
// last worker to finish (the one the phase waits for) then signals without first loading
// the range words of the others, which those have just written; what it takes from them
// is counted once more at the end. The phase cannot end before a count that includes
// every claimed item, so a stale look at a range of a later phase claims nothing.
void ThreadTeam::work(uint64_t generation, int worker, uint64_t grain) {
    int64_t ran = 0;
    bool more = work_range(generation, worker, worker, grain, ran);
    if (ran > 0) done_.fetch_add(ran, std::memory_order_acq_rel);
    ran = 0;
    for (int i = 1; more && i < size_; i++) {
        const int r = worker + i < size_ ? worker + i : worker + i - size_;
        more = work_range(generation, r, worker, grain, ran);
    }
    if (ran > 0) done_.fetch_add(ran, std::memory_order_acq_rel);
}

void ThreadTeam::serve(int worker) {
    uint64_t seen = 0;
    for (;;) {
        uint64_t c = 0;
        wait_until(
            [&] {
                c = phase_.load(std::memory_order_acquire);
                return generation_of(c) != seen || quit_.load(std::memory_order_acquire);
            },
            spin_);
        if (quit_.load(std::memory_order_acquire)) return;
        seen = generation_of(c);
        work(seen, worker, c & kItemMask);
    }
}

void ThreadTeam::run(int64_t count, int64_t grain, void (*fn)(void *, int64_t, int), void *ctx) {
    if (count <= 0) return;
    if (size_ == 1 || released_ || count == 1 || (uint64_t)count > kItemMask) {
        for (int64_t i = 0; i < count; i++) fn(ctx, i, 0);
        return;
    }
    generation_ = (generation_ + 1) & 0xFFFF;
    if (generation_ == 0) generation_ = 1; // 0 is the state before the first phase
    Job &j = jobs_[generation_ & 1];
    j.fn = fn;
    j.ctx = ctx;
    // At least the grain asked for, and about four claims per range: every claim is an
    // atomic update of a shared word.
    int64_t want = count / (4 * (int64_t)size_);
    if (want < grain) want = grain;
    const uint64_t g = want < 1 ? 1 : (uint64_t)want;
    done_.store(0, std::memory_order_relaxed);
    const uint64_t gen = generation_ << kGenShift;
    for (int r = 0; r < size_; r++) {
        const uint64_t lo = (uint64_t)(count * r / size_), hi = (uint64_t)(count * (r + 1) / size_);
        ranges_[r].claim.store(gen | (hi << kItemBits) | lo, std::memory_order_relaxed);
    }
    phase_.store(gen | (g < kItemMask ? g : kItemMask), std::memory_order_release);
    work(generation_, 0, g);
    wait_until([&] { return done_.load(std::memory_order_acquire) == count; }, spin_);
}

int PhaseRunner::workers() const { return team_ ? team_->size() : 1; }

void PhaseRunner::release() {
    if (team_) team_->release();
}

void PhaseRunner::run_on_team(int64_t count, int64_t grain, void (*fn)(void *, int64_t, int), void *ctx) {
    team_->run(count, grain, fn, ctx);
}

} // namespace dz
