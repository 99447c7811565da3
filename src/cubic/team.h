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
    explicit ThreadTeam(int threads);
    ~ThreadTeam();
    ThreadTeam(const ThreadTeam &) = delete;
    ThreadTeam &operator=(const ThreadTeam &) = delete;

    int size() const { return size_; }
    // Runs fn(ctx, item, worker) for every item of 0 .. count-1 across the team, taking
    // `grain` consecutive items at a time; returns when all are done (their writes visible).
    void run(int64_t count, int64_t grain, void (*fn)(void *, int64_t, int), void *ctx);

  private:
    void work(int worker);
    void serve(int worker);

    int size_ = 1;
    std::vector<std::thread> threads_;
    // The current phase, published by the release increment of generation_.
    void (*fn_)(void *, int64_t, int) = nullptr;
    void *ctx_ = nullptr;
    int64_t count_ = 0, grain_ = 1;
    alignas(64) std::atomic<uint64_t> generation_{0};
    alignas(64) std::atomic<int64_t> next_{0};
    alignas(64) std::atomic<int> arrived_{0};
    std::atomic<bool> quit_{false};
};

} // namespace dz

#endif // DZ_CUBIC_TEAM_H
