// What an operator recorded about a picture for the image check: its safe-search likelihoods
// and labels, kept by the picture's SHA-256 fingerprint in the reserved collection
// `__moderation/{sha256}`, which clients can never read or write.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "core/value.h"
#include "docs/database.h"

namespace lyravine::services {

// The likelihood scale of safe-search answers, in rising order.
enum class Likelihood { kUnknown, kVeryUnlikely, kUnlikely, kPossible, kLikely, kVeryLikely };

// "UNKNOWN", "VERY_UNLIKELY", "UNLIKELY", "POSSIBLE", "LIKELY" or "VERY_LIKELY".
std::string_view LikelihoodName(Likelihood likelihood);
// The likelihood with this name; invalid-argument naming the accepted names otherwise.
Result<Likelihood> ParseLikelihood(std::string_view name);

// A picture nobody recorded counts as harmless everywhere.
struct SafeSearch {
  Likelihood adult = Likelihood::kVeryUnlikely;
  Likelihood spoof = Likelihood::kVeryUnlikely;
  Likelihood medical = Likelihood::kVeryUnlikely;
  Likelihood violence = Likelihood::kVeryUnlikely;
  Likelihood racy = Likelihood::kVeryUnlikely;
};

struct ModerationRecord {
  std::string sha256;  // 64 lowercase hex digits: the record's id
  SafeSearch safe_search;
  std::vector<std::string> labels;  // label descriptions, in the operator's order
  std::string file_name;            // the file the operator recorded, for listings
  Timestamp recorded_at;            // set by Put
};

// Reads and writes the records with service rights. The database must outlive this object.
class ModerationRecords {
 public:
  explicit ModerationRecords(docs::Database& database) : database_(database) {}

  // The record of the picture with this fingerprint; nullopt when none was made.
  Result<std::optional<ModerationRecord>> Find(std::string_view sha256);
  // Creates or replaces the record of record.sha256; recorded_at becomes the commit time.
  Status Put(const ModerationRecord& record);
  // not-found when the fingerprint has no record.
  Status Remove(std::string_view sha256);
  // Every record, in fingerprint order.
  Result<std::vector<ModerationRecord>> List();

 private:
  docs::Database& database_;
};

}  // namespace lyravine::services
