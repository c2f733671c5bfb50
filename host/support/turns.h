// Threads that take turns in an order fixed beforehand, whatever the
// scheduler does: turn j belongs to one thread, and it begins once turn j - 1
// has ended, on whichever thread that was. What the threads do in their turns
// is done one turn at a time, in the same order in every run, though
// different threads do it; ending a turn and beginning the next is a
// synchronisation, so each turn sees all that the turns before it did.
#ifndef ORVANE_HOST_SUPPORT_TURNS_H
#define ORVANE_HOST_SUPPORT_TURNS_H

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace orvane {

class Turns {
public:
  // owners[j] is the thread, from 0 to threads - 1, whose turn j is.
  Turns(std::vector<int> owners, int threads);

  // The turns of thread, in their order.
  std::vector<size_t> TurnsOf(int thread) const;
  // Waits until turn may begin, every turn before it having ended, on the
  // thread it belongs to; false when the turns were abandoned instead.
  bool Await(size_t turn);
  // Ends turn, which the calling thread began: the next one may begin.
  void End(size_t turn);
  // Lets every thread that waits for its turn go, and every one that will:
  // Await answers false from now on. For a thread that cannot take its
  // turns (an error, a thread that never started), so that none waits for
  // it forever.
  void Abandon();

  Turns(const Turns &) = delete;
  Turns &operator=(const Turns &) = delete;

private:
  const std::vector<int> owners_;
  std::mutex mutex_;
  // One for each thread: woken when the turn that may begin is its own.
  std::vector<std::condition_variable> woken_;
  size_t next_ = 0; // the turn that may begin
  bool abandoned_ = false;
};

} // namespace orvane

#endif
