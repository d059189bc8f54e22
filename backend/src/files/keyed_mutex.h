// Mutexes by key (an object path, an upload session id), made on first use and dropped once no
// one holds or waits for them, so that work on one object never waits for work on another.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace lyravine::files {

class KeyedMutex {
 private:
  struct Entry {
    std::mutex mutex;
    int users = 0;  // holders and waiters; guarded by KeyedMutex::mutex_
  };
  using Entries = std::map<std::string, Entry, std::less<>>;

 public:
  // Holds one key's mutex until destroyed.
  class Lock {
   public:
    Lock(Lock&& other) noexcept : owner_(other.owner_), entry_(other.entry_) {
      other.owner_ = nullptr;
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    Lock& operator=(Lock&&) = delete;
    ~Lock();

   private:
    friend class KeyedMutex;
    Lock(KeyedMutex* owner, Entries::iterator entry) : owner_(owner), entry_(entry) {}

    KeyedMutex* owner_;
    Entries::iterator entry_;
  };

  KeyedMutex() = default;
  KeyedMutex(const KeyedMutex&) = delete;
  KeyedMutex& operator=(const KeyedMutex&) = delete;

  // Blocks until `key`'s mutex is free and takes it. Must not be called for a key the calling
  // thread already holds.
  [[nodiscard]] Lock Acquire(std::string_view key);

 private:
  void Release(Entries::iterator entry);

  std::mutex mutex_;
  Entries entries_;  // guarded by mutex_
};

}  // namespace lyravine::files
