/*
 * Orders work across threads with one mutex, a counter of the turn that may begin and a condition
 * variable per thread. An owner calls Await, works if it answers true, then calls End. It must
 * take its turns in ascending order.
 */
#include "support/turns.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace orvane {

Turns::Turns(std::vector<int> owners, int threads)
    : owners_(std::move(owners)), woken_(static_cast<size_t>(threads > 0 ? threads : 0)) {
  for (const int owner : owners_)
    if (owner < 0 || owner >= threads)
      throw std::invalid_argument("a turn of thread " + std::to_string(owner) + " among " +
                                  std::to_string(threads) + " threads");
}

std::vector<size_t> Turns::TurnsOf(int thread) const {
  std::vector<size_t> mine;
  for (size_t turn = 0; turn < owners_.size(); ++turn)
    if (owners_[turn] == thread) mine.push_back(turn);
  return mine;
}

bool Turns::Await(size_t turn) {
  std::unique_lock<std::mutex> lock(mutex_);
  woken_[static_cast<size_t>(owners_[turn])].wait(lock, [&] { return abandoned_ || next_ == turn; });
  return !abandoned_;
}

void Turns::End(size_t turn) {
  const std::lock_guard<std::mutex> lock(mutex_);
  next_ = turn + 1;
  // Only the owner should wait on its variable, so waking one is enough. After the last turn next_
  // equals the size and nobody is woken.
  if (next_ < owners_.size()) woken_[static_cast<size_t>(owners_[next_])].notify_one();
}

void Turns::Abandon() {
  const std::lock_guard<std::mutex> lock(mutex_);
  abandoned_ = true;
  for (std::condition_variable &woken : woken_) woken.notify_all();
}

} // namespace orvane
