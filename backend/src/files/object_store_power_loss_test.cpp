// What a power cut leaves of uploads: the store runs on a disk that loses power at every step
// of an upload in turn, then starts again on what was durable. An upload the store answered
// must be whole; one it did not answer may be lost, but never half visible.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>

#include "files/object_store.h"
#include "files/sha256.h"
#include "files/testing/power_loss_disk.h"
#include "files/testing/read_all.h"
#include "temp_dir.h"

namespace lyravine::files {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kPowerLossLimit = 1 << 16;
constexpr int64_t kPowerLossStart = 1'700'000'000'000'000;
constexpr std::string_view kPath = "beats/a.mp3";

auth::Caller Uploader() {
  auth::Caller caller;
  caller.uid = "u1";
  return caller;
}

std::string Pattern(std::size_t size, int seed) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>((i * 31 + seed) % 251));
  return bytes;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> FilesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  return names;
}

// What the store answered before power went.
struct Acknowledged {
  std::string session;    // the resumable session, once started
  uint64_t received = 0;  // the bytes of the session the store took
  bool stored = false;    // the object itself
};

struct Scenario {
  std::string name;
  std::optional<std::string> before;  // bytes already stored at kPath
  std::string bytes;
  std::function<void(ObjectStore&, const std::string& bytes, Acknowledged&)> run;
};

void PutAtOnce(ObjectStore& store, const std::string& bytes, Acknowledged& ack) {
  Result<ObjectInfo> put = store.Put(Uploader(), kPath, "audio/mpeg", bytes);
  ASSERT_TRUE(put.ok()) << put.status().ToString();
  ack.stored = true;
}

// Sends the bytes in three chunks (none when there are no bytes).
void UploadInChunks(ObjectStore& store, const std::string& bytes, Acknowledged& ack) {
  Result<UploadProgress> started = store.StartUpload(Uploader(), kPath, "audio/mpeg", bytes.size());
  ASSERT_TRUE(started.ok()) << started.status().ToString();
  ack.session = started->id;
  ack.stored = started->object.has_value();
  const std::size_t chunk = (bytes.size() + 2) / 3;
  for (std::size_t offset = 0; offset < bytes.size(); offset += chunk) {
    Result<UploadProgress> sent =
        store.AppendChunk(Uploader(), ack.session, offset, bytes.substr(offset, chunk));
    ASSERT_TRUE(sent.ok()) << sent.status().ToString();
    ack.received = sent->received;
    ack.stored = sent->object.has_value();
  }
  ASSERT_TRUE(ack.stored);
}

// One machine: a data directory on a disk that can lose power, the database and the store.
class Machine {
 public:
  Machine() { OpenDatabase(); }

  // Stores `bytes` at kPath with power on, and closes the store.
  void Prepare(const std::string& bytes) {
    std::unique_ptr<ObjectStore> store = OpenStore();
    ASSERT_TRUE(store->Put(Uploader(), kPath, "audio/mpeg", bytes).ok());
  }

  // Runs `scenario` until power goes at `step` (counted from the store's opening), or to its
  // end when `step` is nullopt; answers the number of disk calls made before the loss.
  std::size_t RunUntilPowerLoss(const Scenario& scenario, std::optional<std::size_t> step,
                                Acknowledged& ack) {
    disk_.LosePowerAtStep(step.value_or(std::numeric_limits<std::size_t>::max()));
    try {
      std::unique_ptr<ObjectStore> store = OpenStore();
      scenario.run(*store, scenario.bytes, ack);
    } catch (const PowerLost&) {
      EXPECT_TRUE(step.has_value()) << "power went although no step was chosen";
    }
    return disk_.steps();
  }

  // Starts again on what was durable.
  std::unique_ptr<ObjectStore> Restart() {
    database_.reset();
    EXPECT_TRUE(disk_.Restart().ok());
    OpenDatabase();
    return OpenStore();
  }

  fs::path Objects() const { return dir_.path() / "objects"; }

 private:
  void OpenDatabase() {
    database_ = docs::Database::Open(docs::DatabaseOptions{dir_.path(), &clock_}).value();
  }
  std::unique_ptr<ObjectStore> OpenStore() {
    return ObjectStore::Open(*database_, ObjectStoreOptions{.data_dir = dir_.path(),
                                                            .max_upload_bytes = kPowerLossLimit,
                                                            .clock = &clock_,
                                                            .disk = &disk_})
        .value();
  }

  testing::TempDir dir_;
  ManualClock clock_{kPowerLossStart};
  PowerLossDisk disk_{dir_.path()};
  std::unique_ptr<docs::Database> database_;
};

// The object at kPath after the restart, read back through its download address; checks that
// its bytes are the ones its record describes.
std::optional<std::string> StoredBytes(ObjectStore& store) {
  Result<std::vector<ObjectInfo>> records = store.List();
  EXPECT_TRUE(records.ok()) << records.status().ToString();
  if (!records.ok() || records->empty()) return std::nullopt;
  EXPECT_EQ(records->size(), 1u);
  const ObjectInfo& info = records->front();
  EXPECT_EQ(info.path, kPath);
  Result<OpenObject> opened = store.OpenForDownload(kPath, info.token, std::nullopt);
  EXPECT_TRUE(opened.ok()) << opened.status().ToString();
  if (!opened.ok()) return std::nullopt;
  std::string bytes = ReadAll(opened->file.get());
  EXPECT_EQ(bytes.size(), info.size);
  EXPECT_EQ(Sha256Hex(bytes), info.sha256);
  return bytes;
}

// After the restart: the object is whole (new when acknowledged, else new, old or none), no
// bytes lie without a record, and an unfinished session keeps every chunk it acknowledged and
// can still finish.
void ExpectNothingHalfVisible(Machine& machine, ObjectStore& store, const Scenario& scenario,
                              const Acknowledged& ack) {
  const std::optional<std::string> stored = StoredBytes(store);
  if (ack.stored) {
    EXPECT_EQ(stored, scenario.bytes) << "an acknowledged upload was lost";
  } else {
    EXPECT_TRUE(stored == scenario.before || stored == scenario.bytes) << "a mixed object";
  }
  EXPECT_EQ(FilesIn(machine.Objects()).size(), stored ? 1u : 0u) << "bytes without a record";
  EXPECT_TRUE(FilesIn(machine.Objects() / "tmp").empty());
  const std::vector<std::string> uploads = FilesIn(machine.Objects() / "uploads");
  if (ack.session.empty() || stored == scenario.bytes) {
    EXPECT_LE(uploads.size(), 1u);
    return;
  }
  Result<UploadProgress> progress = store.QueryUpload(Uploader(), ack.session);
  ASSERT_TRUE(progress.ok()) << "an acknowledged session was lost: "
                             << progress.status().ToString();
  EXPECT_GE(progress->received, ack.received) << "an acknowledged chunk was lost";
  const std::string kept = ReadFile(machine.Objects() / "uploads" / ack.session);
  EXPECT_EQ(kept, scenario.bytes.substr(0, progress->received));
  Result<UploadProgress> finished = store.AppendChunk(Uploader(), ack.session, progress->received,
                                                      scenario.bytes.substr(progress->received));
  ASSERT_TRUE(finished.ok()) << finished.status().ToString();
  EXPECT_EQ(StoredBytes(store), scenario.bytes);
}

// Runs `scenario` on a fresh machine that loses power at `step`, or after the scenario's end
// when nullopt, then checks what the restart finds; answers the disk calls made before the loss.
std::size_t RunAndCheck(const Scenario& scenario, std::optional<std::size_t> step) {
  Machine machine;
  if (scenario.before) machine.Prepare(*scenario.before);
  Acknowledged ack;
  const std::size_t made = machine.RunUntilPowerLoss(scenario, step, ack);
  EXPECT_EQ(ack.stored, !step.has_value());
  std::unique_ptr<ObjectStore> store = machine.Restart();
  ExpectNothingHalfVisible(machine, *store, scenario, ack);
  return made;
}

TEST(ObjectStorePowerLossTest, UploadsAreWholeOrAbsentAfterAPowerLossAtEveryStep) {
  const std::string bytes = Pattern(3000, 7);
  const Scenario scenarios[] = {
      {"simple upload", std::nullopt, bytes, PutAtOnce},
      {"simple upload over an object", Pattern(500, 3), bytes, PutAtOnce},
      {"resumable upload", std::nullopt, bytes, UploadInChunks},
      {"resumable upload over an object", Pattern(500, 3), bytes, UploadInChunks},
      {"empty resumable upload", std::nullopt, "", UploadInChunks},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    const std::size_t steps = RunAndCheck(scenario, std::nullopt);
    ASSERT_GT(steps, 0u);
    for (std::size_t step = 0; step < steps; ++step) {
      SCOPED_TRACE("power lost at step " + std::to_string(step));
      EXPECT_EQ(RunAndCheck(scenario, step), step);
    }
  }
}

}  // namespace
}  // namespace lyravine::files
