/*
 * Tests PowerLossDisk by acting on a fresh temporary directory through it, restarting, and then
 * reading the real files with plain streams, so the check never goes through the disk under test.
 * A table of cases covers which bytes and which names survive a loss. A second test counts steps
 * to show that power goes off at the chosen call, that calls on a WritableFile count and throw
 * too, and that Restart resets the count and powers back on.
 */
#include "files/testing/power_loss_disk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "temp_dir.h"

namespace lyravine::files {
namespace {

namespace fs = std::filesystem;

// What a relative path holds after the loss; nullopt when it is gone.
using Expected = std::map<std::string, std::optional<std::string>>;

// A file that cannot be opened yields nullopt, which an Expected entry uses to mean the name is
// gone after the loss.
std::optional<std::string> Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Writes `bytes` to a new file, syncing them when `sync` says so.
void Write(Disk& disk, const fs::path& file, std::string_view bytes, bool sync) {
  // The WritableFile dies when the helper returns, so no helper leaves a file open across Restart,
  // which Restart requires.
  std::unique_ptr<WritableFile> out = disk.NewFile(file).value();
  ASSERT_TRUE(out->Append(bytes).ok());
  if (sync) {
    ASSERT_TRUE(out->Sync().ok());
  }
}

void Append(Disk& disk, const fs::path& file, std::string_view bytes, bool sync) {
  std::unique_ptr<WritableFile> out = disk.OpenForAppend(file).value();
  ASSERT_TRUE(out->Append(bytes).ok());
  if (sync) {
    ASSERT_TRUE(out->Sync().ok());
  }
}

TEST(PowerLossDiskTest, KeepsOnlyWhatWasSynced) {
  struct Case {
    std::string name;
    std::function<void(Disk&, const fs::path&)> act;
    Expected expected;
  };
  const Case cases[] = {
      {"synced bytes under a synced name",
       [](Disk& disk, const fs::path& d) {
         Write(disk, d / "a", "bytes", true);
         ASSERT_TRUE(disk.SyncDirectory(d).ok());
       },
       {{"a", "bytes"}}},
      {"unsynced bytes under a synced name",
       [](Disk& disk, const fs::path& d) {
         // The name becomes durable but the node's bytes at its last sync are still empty, so the
         // file comes back existing and holding "".
         Write(disk, d / "a", "bytes", false);
         ASSERT_TRUE(disk.SyncDirectory(d).ok());
       },
       {{"a", ""}}},
      {"synced bytes under a name never synced",
       [](Disk& disk, const fs::path& d) { Write(disk, d / "a", "bytes", true); },
       {{"a", std::nullopt}}},
      {"bytes appended after the last sync",
       [](Disk& disk, const fs::path& d) {
         Write(disk, d / "a", "kept", true);
         ASSERT_TRUE(disk.SyncDirectory(d).ok());
         Append(disk, d / "a", " lost", false);
       },
       {{"a", "kept"}}},
      {"a rename made durable only where it arrives",
       [](Disk& disk, const fs::path& d) {
         // Syncing d first makes "tmp" itself durable, otherwise nothing below it would survive.
         ASSERT_TRUE(disk.CreateDirectories(d / "tmp").ok());
         ASSERT_TRUE(disk.SyncDirectory(d).ok());
         Write(disk, d / "tmp" / "a", "bytes", true);
         ASSERT_TRUE(disk.SyncDirectory(d / "tmp").ok());
         // After the rename only d is synced, so d gains "b" while tmp's durable names still list
         // "a"; both names come back, holding the same synced bytes.
         ASSERT_TRUE(disk.Rename(d / "tmp" / "a", d / "b").ok());
         ASSERT_TRUE(disk.SyncDirectory(d).ok());
       },
       {{"tmp/a", "bytes"}, {"b", "bytes"}}},
      {"a rename never synced",
       [](Disk& disk, const fs::path& d) {
         Write(disk, d / "a", "bytes", true);
         ASSERT_TRUE(disk.SyncDirectory(d).ok());
         // Neither d nor anything else is synced after the rename, so d's durable names still say
         // "a" and "b" never existed.
         ASSERT_TRUE(disk.Rename(d / "a", d / "b").ok());
       },
       {{"a", "bytes"}, {"b", std::nullopt}}},
      {"a removal never synced",
       [](Disk& disk, const fs::path& d) {
         Write(disk, d / "a", "bytes", true);
         ASSERT_TRUE(disk.SyncDirectory(d).ok());
         ASSERT_TRUE(disk.Remove(d / "a").ok());
       },
       {{"a", "bytes"}}},
      {"a directory whose parent was never synced",
       [](Disk& disk, const fs::path& d) {
         // "sub" is never added to d's durable names, so syncing "sub" alone does not keep it or
         // its file.
         ASSERT_TRUE(disk.CreateDirectories(d / "sub").ok());
         Write(disk, d / "sub" / "a", "bytes", true);
         ASSERT_TRUE(disk.SyncDirectory(d / "sub").ok());
       },
       {{"sub", std::nullopt}, {"sub/a", std::nullopt}}},
      {"a file that was there before the disk and one beside it that never went through it",
       [](Disk& disk, const fs::path& d) {
         // These files bypass the disk. Remove makes the disk take in "old" as already durable, so
         // the unsynced removal is undone; "other" is never touched and stays as written.
         std::ofstream(d / "old") << "before";
         std::ofstream(d / "other") << "not ours";
         ASSERT_TRUE(disk.Remove(d / "old").ok());
       },
       {{"old", "before"}, {"other", "not ours"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own directory and disk, so no node or durable name carries over between
    // cases.
    testing::TempDir dir;
    PowerLossDisk disk(dir.path());
    c.act(disk, dir.path());
    ASSERT_TRUE(disk.Restart().ok());
    for (const auto& [name, contents] : c.expected) {
      EXPECT_EQ(Contents(dir.path() / name), contents) << name;
    }
  }
}

TEST(PowerLossDiskTest, EveryCallFromTheChosenStepOnThrows) {
  testing::TempDir dir;
  PowerLossDisk disk(dir.path());
  // NewFile is step 0, Append 1 and Sync 2; steps() itself is not counted, so SyncDirectory is
  // step 3 and the first to throw.
  disk.LosePowerAtStep(3);
  std::unique_ptr<WritableFile> out = disk.NewFile(dir.path() / "a").value();
  ASSERT_TRUE(out->Append("bytes").ok());
  ASSERT_TRUE(out->Sync().ok());
  EXPECT_EQ(disk.steps(), 3u);
  EXPECT_THROW((void)disk.SyncDirectory(dir.path()), PowerLost);
  EXPECT_THROW((void)disk.FileSize(dir.path() / "a"), PowerLost);
  // Calls on a WritableFile go through the same counter and throw once power is lost.
  EXPECT_THROW((void)out->Append("more"), PowerLost);
  // The file is released before Restart, which needs every WritableFile gone.
  out.reset();

  ASSERT_TRUE(disk.Restart().ok());
  EXPECT_FALSE(fs::exists(dir.path() / "a"));  // its name was never synced
  EXPECT_TRUE(disk.SyncDirectory(dir.path()).ok());
  // Counting starts again from 0 at Restart, so the single SyncDirectory makes it 1.
  EXPECT_EQ(disk.steps(), 1u);
}

}  // namespace
}  // namespace lyravine::files
