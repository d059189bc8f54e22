// The floor under a query: raw SQLite reading given documents of the service's own store file
// by primary key, with no index scan, no recheck and no encoding.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lyravine::bench {

class DocumentRowsReader {
 public:
  // Opens `data_dir`'s store read-only; throws std::runtime_error when it cannot.
  explicit DocumentRowsReader(const std::filesystem::path& data_dir);
  ~DocumentRowsReader();
  DocumentRowsReader(const DocumentRowsReader&) = delete;
  DocumentRowsReader& operator=(const DocumentRowsReader&) = delete;

  // Reads the rows of `ids` in the top-level collection `collection` in one read transaction;
  // returns the bytes of fields read. Throws when a row is missing.
  std::size_t Read(const std::string& collection, const std::vector<std::string>& ids);

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* collection_ = nullptr;
  sqlite3_stmt* document_ = nullptr;
};

}  // namespace lyravine::bench
