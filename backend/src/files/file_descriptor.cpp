/*
 * Closes the owned descriptor on destruction and on move assignment, with ownership passed by
 * Release.
 */
#include "files/file_descriptor.h"

#include <unistd.h>

namespace lyravine::files {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this check, a self-move would close the descriptor and then keep its closed number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

// Leaves -1, so the destructor and later moves close nothing.
int FileDescriptor::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

}  // namespace lyravine::files
