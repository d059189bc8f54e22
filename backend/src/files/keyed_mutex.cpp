/*
 * Keeps one mutex per key in a map, with a count of holders and waiters under `mutex_`. Acquire
 * counts itself in before blocking, and Release erases the entry when the count falls to zero.
 */
#include "files/keyed_mutex.h"

namespace lyravine::files {

KeyedMutex::Lock::~Lock() {
  if (owner_ != nullptr) owner_->Release(entry_);
}

KeyedMutex::Lock KeyedMutex::Acquire(std::string_view key) {
  Entries::iterator entry;
  {
    std::lock_guard lock(mutex_);
    // The count goes up under `mutex_` before waiting, so Release cannot erase an entry a waiter
    // still holds an iterator to; std::map iterators survive other insertions and erasures.
    entry = entries_.try_emplace(std::string(key)).first;
    ++entry->second.users;
  }
  // Waiting happens outside mutex_, so other keys stay free meanwhile.
  entry->second.mutex.lock();
  return Lock(this, entry);
}

void KeyedMutex::Release(Entries::iterator entry) {
  // Unlocks before taking `mutex_`, and erases only when no holder or waiter remains.
  entry->second.mutex.unlock();
  std::lock_guard lock(mutex_);
  if (--entry->second.users == 0) entries_.erase(entry);
}

}  // namespace lyravine::files
