// team.h: a team of threads for the phases of one threaded lifting. The calling thread is
// worker 0; the others are started by the constructor and joined by the destructor, so
// nothing outlives the call. Between phases the workers wait at a spinning barrier that
// backs off to yielding and then to short sleeps, so that a team larger than the free
// cores does not starve the threads that have work.
#ifndef DZ_CUBIC_TEAM_H
#define DZ_CUBIC_TEAM_H

#include <stdint.h>

#include <atomic>
#include <memory>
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

    // Workers in all (those that the system refused to start included: their items go to
    // the others).
    int size() const { return size_; }
    // No more phases: lets the workers leave while the calling thread goes on (the
    // destructor joins them); a phase after it runs on the calling thread alone.
    void release();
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
    // The items of a phase are cut into one range per worker, the same cut for the same
    // count: worker w takes the items of range w first, then those left in the others.
    // Phases that repeat every step (the same points, the same rows) thus mostly run on the
    // thread that ran them the step before, whose cache holds their words, while a worker
    // that is late loses its items to the others. A range's claim word: generation (16
    // bits, wrapping) | end (24 bits) | next item (24 bits). Phases of more items run on
    // the calling thread alone.
    static constexpr int kItemBits = 24, kGenShift = 48;
    static constexpr uint64_t kItemMask = ((uint64_t)1 << kItemBits) - 1;
    struct alignas(64) Range {
        std::atomic<uint64_t> claim{0};
    };

    // Runs what is left of range r, adding the items run to `ran`; returns false once the
    // phase is over.
    bool work_range(uint64_t generation, int r, int worker, uint64_t grain, int64_t &ran);
    void work(uint64_t generation, int worker, uint64_t grain);
    void serve(int worker);

    int size_ = 1;
    bool spin_ = true;
    uint64_t generation_ = 0; // of the last phase; the calling thread's own
    Job jobs_[2];
    std::vector<std::thread> threads_;
    std::unique_ptr<Range[]> ranges_; // size_ of them
    alignas(64) std::atomic<uint64_t> phase_{0}; // generation | grain (the workers' signal)
    alignas(64) std::atomic<int64_t> done_{0};
    std::atomic<bool> quit_{false};
    bool released_ = false; // the calling thread's own
};

} // namespace dz

#endif // DZ_CUBIC_TEAM_H
