// Answer bodies read from an open file in pieces, so that a download of any size streams
// without being held in memory, and a Range answer sends just its slice.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace lyravine::http {

// `length` bytes of the file `fd` from `offset`; owns the descriptor.
struct FileSlice {
  FileSlice(int fd_in, uint64_t offset_in, uint64_t length_in)
      : fd(fd_in), offset(offset_in), length(length_in) {}
  ~FileSlice() {
    if (fd >= 0) ::close(fd);
  }
  FileSlice(const FileSlice&) = delete;
  FileSlice& operator=(const FileSlice&) = delete;

  int fd;
  uint64_t offset;
  uint64_t length;
};

// A Beast body over a FileSlice (responses only).
struct FileSliceBody {
  using value_type = std::shared_ptr<const FileSlice>;

  static std::uint64_t size(const value_type& body) { return body ? body->length : 0; }

  class writer {
   public:
    using const_buffers_type = boost::asio::const_buffer;

    template <bool kIsRequest, class Fields>
    writer(const boost::beast::http::header<kIsRequest, Fields>&, const value_type& body)
        : body_(body), position_(body ? body->offset : 0), remaining_(body ? body->length : 0) {}

    void init(boost::beast::error_code& error) { error = {}; }

    boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& error) {
      error = {};
      if (remaining_ == 0) return boost::none;
      buffer_.resize(kPieceBytes);
      const std::size_t want =
          static_cast<std::size_t>(std::min<uint64_t>(remaining_, kPieceBytes));
      ssize_t got = 0;
      do {
        got = ::pread(body_->fd, buffer_.data(), want, static_cast<off_t>(position_));
      } while (got < 0 && errno == EINTR);
      if (got <= 0) {
        // The stored bytes never shrink; a short file means the disk lost them.
        error = boost::beast::error_code(got < 0 ? errno : EIO, boost::system::system_category());
        return boost::none;
      }
      position_ += static_cast<uint64_t>(got);
      remaining_ -= static_cast<uint64_t>(got);
      return std::make_pair(const_buffers_type(buffer_.data(), static_cast<std::size_t>(got)),
                            remaining_ > 0);
    }

   private:
    static constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;

    value_type body_;
    uint64_t position_;
    uint64_t remaining_;
    std::string buffer_;
  };
};

}  // namespace lyravine::http
