#include "files/object_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/limits.h"
#include "files/sha256.h"
#include "temp_dir.h"

namespace lyravine::files {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLimit = 1000;
constexpr int64_t kStart = 1'700'000'000'000'000;

auth::Caller User(std::string uid) {
  auth::Caller caller;
  caller.uid = std::move(uid);
  return caller;
}

std::string ReadAll(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(out.size()))) > 0) {
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return out;
}

std::size_t CountFiles(const fs::path& directory) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(directory)) count += entry.is_regular_file();
  return count;
}

class ObjectStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = docs::Database::Open(docs::DatabaseOptions{dir_.path(), &clock_}).value();
    Reopen();
  }
  void Reopen() {
    store_.reset();
    store_ =
        ObjectStore::Open(*database_, ObjectStoreOptions{dir_.path(), kLimit, &clock_}).value();
  }
  fs::path Objects() const { return dir_.path() / "objects"; }
  // The number of object files, temporary files and upload files on disk.
  std::size_t FilesOnDisk() const {
    return CountFiles(Objects()) + CountFiles(Objects() / "tmp") +
           CountFiles(Objects() / "uploads");
  }

  testing::TempDir dir_;
  ManualClock clock_{kStart};
  std::unique_ptr<docs::Database> database_;
  std::unique_ptr<ObjectStore> store_;
};

TEST_F(ObjectStoreTest, PutThenDownloadWithTheTokenOnly) {
  Result<ObjectInfo> put = store_->Put(User("u1"), "songs/u1/a.mp3", "audio/mpeg", "hello");
  ASSERT_TRUE(put.ok()) << put.status().ToString();
  EXPECT_EQ(put->size, 5u);
  EXPECT_EQ(put->uploader, "u1");
  EXPECT_EQ(put->sha256, Sha256Hex("hello"));
  EXPECT_EQ(put->token.size(), 43u);  // 32 bytes of unpadded base64url

  Result<OpenObject> opened = store_->OpenForDownload("songs/u1/a.mp3", put->token);
  ASSERT_TRUE(opened.ok()) << opened.status().ToString();
  EXPECT_EQ(ReadAll(opened->file.get()), "hello");
  EXPECT_EQ(opened->info.content_type, "audio/mpeg");

  // A wrong token and a missing object give the same answer.
  for (const auto& [path, token] :
       {std::pair{"songs/u1/a.mp3", std::string("wrong")},
        std::pair{"songs/u1/a.mp3", std::string()}, std::pair{"songs/u1/none.mp3", put->token}}) {
    EXPECT_EQ(store_->OpenForDownload(path, token).status().code(), Code::kNotFound) << path;
  }
}

TEST_F(ObjectStoreTest, WritesFollowTheStorageRules) {
  ASSERT_TRUE(store_->Put(User("u1"), "shared/x.bin", "", "one").ok());
  struct Case {
    auth::Caller caller;
    std::string path;
    Code code;
  };
  const Case cases[] = {
      {auth::Caller::Nobody(), "shared/y.bin", Code::kUnauthenticated},
      {User("u2"), "shared/x.bin", Code::kPermissionDenied},
      {User("u2"), "profileImages/u1.jpg", Code::kPermissionDenied},
      {User("u2"), "profileImages/u2.png", Code::kPermissionDenied},
      {User("u2"), "tourFlyers/u1/f.jpg", Code::kPermissionDenied},
      {User("u2"), "premiumDrops/u2", Code::kPermissionDenied},
      {User("u2"), "studioDiaries/u22/d.txt", Code::kPermissionDenied},
      {User("u2"), "../etc/passwd", Code::kInvalidArgument},
      {User("u2"), "profileImages/u2.jpg", Code::kOk},
      {User("u2"), "community_profiles/u2.jpg", Code::kOk},
      {User("u2"), "premiumHeaders/u2.jpg", Code::kOk},
      {User("u2"), "tourFlyers/u2/f.jpg", Code::kOk},
      {User("u2"), "premiumDrops/u2/a/b.mp3", Code::kOk},
      {User("u1"), "shared/x.bin", Code::kOk},
      {auth::Caller::Service(), "shared/x.bin", Code::kOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store_->Put(c.caller, c.path, "", "b").status().code(), c.code) << c.path;
  }
  // The service took over shared/x.bin, so u1 is no longer its uploader.
  EXPECT_EQ(store_->Delete(User("u1"), "shared/x.bin").code(), Code::kPermissionDenied);
  EXPECT_EQ(store_->Delete(auth::Caller::Service(), "shared/x.bin").code(), Code::kOk);
  EXPECT_EQ(store_->Stat("shared/x.bin").status().code(), Code::kNotFound);
}

TEST_F(ObjectStoreTest, OverwriteAndDeleteRemoveTheOldBytes) {
  ASSERT_TRUE(store_->Put(User("u1"), "a/b", "", "first").ok());
  Result<ObjectInfo> second = store_->Put(User("u1"), "a/b", "", "second!");
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(FilesOnDisk(), 1u);
  EXPECT_EQ(fs::file_size(store_->BytesPath(*second)), 7u);
  EXPECT_EQ(store_->Delete(User("u2"), "a/b").code(), Code::kPermissionDenied);
  ASSERT_TRUE(store_->Delete(User("u1"), "a/b").ok());
  EXPECT_EQ(FilesOnDisk(), 0u);
  EXPECT_EQ(store_->Delete(User("u1"), "a/b").code(), Code::kNotFound);
}

TEST_F(ObjectStoreTest, OverTheLimitLeavesNothing) {
  const std::string big(kLimit + 1, 'x');
  EXPECT_EQ(store_->Put(User("u1"), "big/one", "", big).status().code(), Code::kResourceExhausted);
  EXPECT_EQ(store_->StartUpload(User("u1"), "big/two", "", kLimit + 1).status().code(),
            Code::kResourceExhausted);
  Result<UploadProgress> session = store_->StartUpload(User("u1"), "big/three", "", 10);
  ASSERT_TRUE(session.ok());
  ASSERT_TRUE(store_->AppendChunk(User("u1"), session->id, 0, "12345").ok());
  EXPECT_EQ(store_->AppendChunk(User("u1"), session->id, 5, "6789012").status().code(),
            Code::kResourceExhausted);
  EXPECT_EQ(store_->QueryUpload(User("u1"), session->id).status().code(), Code::kNotFound);
  EXPECT_TRUE(store_->List()->empty());
  EXPECT_EQ(FilesOnDisk(), 0u);
}

TEST_F(ObjectStoreTest, ResumableUploadResumesFromTheStoredOffset) {
  const std::string data = "0123456789abcdefghij";
  Result<UploadProgress> started =
      store_->StartUpload(User("u1"), "songs/u1/s.wav", "audio/wav", data.size());
  ASSERT_TRUE(started.ok()) << started.status().ToString();
  ASSERT_TRUE(store_->AppendChunk(User("u1"), started->id, 0, data.substr(0, 8)).ok());
  // A chunk that repeats or skips bytes is refused and names the stored size.
  Result<UploadProgress> skipped = store_->AppendChunk(User("u1"), started->id, 12, "x");
  EXPECT_EQ(skipped.status().code(), Code::kFailedPrecondition);
  EXPECT_NE(skipped.status().message().find("8 bytes"), std::string::npos);
  // Another user cannot see or feed the session.
  EXPECT_EQ(store_->QueryUpload(User("u2"), started->id).status().code(), Code::kNotFound);
  EXPECT_EQ(store_->AppendChunk(User("u2"), started->id, 8, "x").status().code(), Code::kNotFound);

  Reopen();  // a restart keeps the session and its bytes
  Result<UploadProgress> progress = store_->QueryUpload(User("u1"), started->id);
  ASSERT_TRUE(progress.ok());
  EXPECT_EQ(progress->received, 8u);
  EXPECT_FALSE(progress->object.has_value());
  Result<UploadProgress> done = store_->AppendChunk(User("u1"), started->id, 8, data.substr(8));
  ASSERT_TRUE(done.ok()) << done.status().ToString();
  ASSERT_TRUE(done->object.has_value());
  EXPECT_EQ(done->object->sha256, Sha256Hex(data));
  EXPECT_EQ(done->object->content_type, "audio/wav");
  EXPECT_EQ(store_->QueryUpload(User("u1"), started->id).status().code(), Code::kNotFound);
  Result<OpenObject> opened = store_->OpenForDownload("songs/u1/s.wav", done->object->token);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(ReadAll(opened->file.get()), data);
  EXPECT_EQ(FilesOnDisk(), 1u);
}

TEST_F(ObjectStoreTest, ExpiredSessionsAreRemoved) {
  Result<UploadProgress> started = store_->StartUpload(User("u1"), "a/b", "", 10);
  ASSERT_TRUE(started.ok());
  ASSERT_TRUE(store_->AppendChunk(User("u1"), started->id, 0, "12").ok());
  clock_.Advance(limits::kUploadSessionSeconds * 1'000'000 + 1);
  EXPECT_EQ(store_->QueryUpload(User("u1"), started->id).status().code(), Code::kNotFound);
  Reopen();
  EXPECT_EQ(FilesOnDisk(), 0u);
}

TEST_F(ObjectStoreTest, StartRemovesWhatACrashLeftBehind) {
  Result<ObjectInfo> kept = store_->Put(User("u1"), "kept/one", "", "keep me");
  Result<ObjectInfo> lost = store_->Put(User("u1"), "lost/one", "", "bytes gone");
  ASSERT_TRUE(kept.ok() && lost.ok());
  // Bytes written before a crash, never committed: a temporary file and a renamed one.
  std::ofstream(Objects() / "tmp" / "half") << "partial";
  std::ofstream(Objects() / "0123456789abcdef0123456789abcdef") << "orphan";
  std::ofstream(Objects() / "uploads" / "no-session") << "orphan";
  // A record whose bytes are gone must not be served.
  fs::remove(store_->BytesPath(*lost));

  Reopen();
  Result<std::vector<ObjectInfo>> objects = store_->List();
  ASSERT_TRUE(objects.ok());
  ASSERT_EQ(objects->size(), 1u);
  EXPECT_EQ(objects->front().path, "kept/one");
  EXPECT_EQ(FilesOnDisk(), 1u);
  Result<OpenObject> opened = store_->OpenForDownload("kept/one", kept->token);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(ReadAll(opened->file.get()), "keep me");
}

}  // namespace
}  // namespace lyravine::files
