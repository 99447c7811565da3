// team.h: a team of threads for the phases of one threaded lifting. The calling thread is
// worker 0; the others are started by the constructor and joined by the destructor, so
// nothing outlives the call. Between phases the workers wait at a spinning barrier that
// backs off to yielding and then to short sleeps, so that a team larger than the free
// cores does not starve the threads that have work.
#ifndef DZ_CUBIC_TEAM_H
#define DZ_CUBIC_TEAM_H

#include <stdint.h>

#include <atomic>
#include <thread>
#include <vector>

namespace dz {

class ThreadTeam {
  public:
    // Up to `threads` workers in all (at least 1); fewer when the system refuses a thread.
    // spin: whether waiting workers spin before they yield (not when the team outnumbers
    // the cores it may use).
    ThreadTeam(int threads, bool spin);
    ~ThreadTeam();
    ThreadTeam(const ThreadTeam &) = delete;
    ThreadTeam &operator=(const ThreadTeam &) = delete;

    int size() const { return size_; }
    // Runs fn(ctx, item, worker) for every item of 0 .. count-1 across the team, taking
    // `grain` consecutive items at a time; returns when all are done (their writes visible).
    // The calling thread takes items too and never waits for a worker that has not begun:
    // a phase ends when its items are done, whoever did them.
    void run(int64_t count, int64_t grain, void (*fn)(void *, int64_t, int), void *ctx);

  private:
    // A phase: what its items run. Two slots, used in turn, so that the slot of the phase
    // in progress is never rewritten.
    struct Job {
        void (*fn)(void *, int64_t, int) = nullptr;
        void *ctx = nullptr;
    };
    // The claim word: generation (16 bits, wrapping) | grain (12 bits) | count (18 bits) |
    // next item (18 bits). Phases of more items run on the calling thread alone.
    static constexpr int kItemBits = 18, kGrainShift = 2 * kItemBits, kGenShift = 48;
    static constexpr uint64_t kItemMask = ((uint64_t)1 << kItemBits) - 1, kGrainMask = 4095;

    void work(uint64_t generation, int worker);
    void serve(int worker);

    int size_ = 1;
    bool spin_ = true;
    uint64_t generation_ = 0; // of the last phase; the calling thread's own
    Job jobs_[2];
    std::vector<std::thread> threads_;
    alignas(64) std::atomic<uint64_t> claim_{0};
    alignas(64) std::atomic<int64_t> done_{0};
    std::atomic<bool> quit_{false};
};

} // namespace dz

#endif // DZ_CUBIC_TEAM_H
