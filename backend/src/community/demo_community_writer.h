// The pieces the community demo is written with: the people by handle, the objects they upload
// and one batch of document writes.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "core/value.h"
#include "docs/database.h"
#include "docs/write.h"
#include "files/object_store.h"

namespace lyravine::community {

struct DemoCommunityMember {
  std::string uid;
  std::string name;   // as a producer, the name on their beats
  std::string email;  // empty for people with an account, who send no requests here
};

class DemoCommunityWriter {
 public:
  DemoCommunityWriter(files::ObjectStore& objects, std::string public_url, Timestamp now);

  Timestamp now() const { return now_; }
  // Timestamps `minutes` before now.
  Timestamp MinutesAgo(int64_t minutes) const;

  void AddMember(std::string_view handle, DemoCommunityMember member);
  // The member of `handle`; failed-precondition names a handle the cast lacks.
  Result<const DemoCommunityMember*> Member(std::string_view handle) const;

  // Stores `bytes` at `path` as an upload of `handle`'s and answers the download address.
  Result<std::string> Upload(std::string_view handle, const std::string& path,
                             std::string_view content_type, std::string_view bytes);

  Status Set(const std::string& path, Map fields);
  void Add(docs::Write write) { writes_.push_back(std::move(write)); }
  // Commits every write added so far, in one commit.
  Status Commit(docs::Database& database);

 private:
  files::ObjectStore& objects_;
  std::string public_url_;
  Timestamp now_;
  std::map<std::string, DemoCommunityMember, std::less<>> members_;
  std::vector<docs::Write> writes_;
};

// The parts of the demo, each adding its writes to `writer` (demo_community.cpp runs them).
Status AddDemoPeople(DemoCommunityWriter& writer);
Status AddDemoMatchAndChat(DemoCommunityWriter& writer);
Status AddDemoBeats(DemoCommunityWriter& writer);

}  // namespace lyravine::community
