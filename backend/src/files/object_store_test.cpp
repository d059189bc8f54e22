/*
 * Exercises ObjectStore on a real temporary data directory with a manual clock and a 1000-byte
 * upload limit. The fixture opens the database once per test and the store over it, and Reopen
 * drops and reopens only the store, so committed records survive while the store's opening
 * recovery runs again, as after a restart. Tests check the result codes and what remains on disk:
 * FilesOnDisk counts the object, temporary and upload files, so a test can show that nothing was
 * left behind.
 */
#include "files/object_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "core/limits.h"
#include "files/sha256.h"
#include "files/testing/read_all.h"
#include "temp_dir.h"

namespace lyravine::files {
namespace {

namespace fs = std::filesystem;

// A small upload limit, so over-limit cases need only kLimit + 1 bytes.
constexpr uint64_t kLimit = 1000;
// The manual clock's starting time; the tests advance it in microseconds (seconds times
// 1'000'000).
constexpr int64_t kStart = 1'700'000'000'000'000;

// A signed-in caller with only its uid set.
auth::Caller User(std::string uid) {
  auth::Caller caller;
  caller.uid = std::move(uid);
  return caller;
}

// Counts regular files only, so the tmp and uploads subdirectories of objects are not counted as
// files of objects itself; directory_iterator throws when the directory does not exist.
std::size_t CountFiles(const fs::path& directory) {
  std::size_t count = 0;
  // The bool adds 0 or 1.
  for (const auto& entry : fs::directory_iterator(directory)) count += entry.is_regular_file();
  return count;
}

class ObjectStoreTest : public ::testing::Test {
 protected:
  // The database shares the manual clock with the store, so advancing it moves both.
  void SetUp() override {
    database_ = docs::Database::Open(docs::DatabaseOptions{dir_.path(), &clock_}).value();
    Reopen();
  }
  // The old store is destroyed before the new one opens, so two stores never run over the same
  // directory at once.
  void Reopen() {
    store_.reset();
    // Positional fields: data_dir, max_upload_bytes, clock; the disk stays null, so the real disk
    // is used.
    store_ =
        ObjectStore::Open(*database_, ObjectStoreOptions{dir_.path(), kLimit, &clock_}).value();
  }
  fs::path Objects() const { return dir_.path() / "objects"; }
  // The number of object files, temporary files and upload files on disk.
  std::size_t FilesOnDisk() const {
    return CountFiles(Objects()) + CountFiles(Objects() / "tmp") +
           CountFiles(Objects() / "uploads");
  }

  // Declared first so the directory outlives the database and store; store_ is declared last, so
  // it is destroyed before the database it refers to.
  testing::TempDir dir_;
  ManualClock clock_{kStart};
  std::unique_ptr<docs::Database> database_;
  std::unique_ptr<ObjectStore> store_;
};

// The token alone is enough to download an object that needs no reader.
TEST_F(ObjectStoreTest, PutThenDownloadWithTheTokenOnly) {
  Result<ObjectInfo> put = store_->Put(User("u1"), "beats/a.mp3", "audio/mpeg", "hello");
  ASSERT_TRUE(put.ok()) << put.status().ToString();
  EXPECT_EQ(put->size, 5u);
  EXPECT_EQ(put->uploader, "u1");
  EXPECT_EQ(put->sha256, Sha256Hex("hello"));
  EXPECT_EQ(put->token.size(), 43u);  // 32 bytes of unpadded base64url

  Result<OpenObject> opened = store_->OpenForDownload("beats/a.mp3", put->token, std::nullopt);
  ASSERT_TRUE(opened.ok()) << opened.status().ToString();
  EXPECT_EQ(ReadAll(opened->file.get()), "hello");
  EXPECT_EQ(opened->info.content_type, "audio/mpeg");

  // A wrong token and a missing object give the same answer.
  for (const auto& [path, token] :
       {std::pair{"beats/a.mp3", std::string("wrong")}, std::pair{"beats/a.mp3", std::string()},
        std::pair{"beats/none.mp3", put->token}}) {
    // Covers a wrong token, an empty token, and a real token used at a path that holds no object;
    // all three must be indistinguishable.
    EXPECT_EQ(store_->OpenForDownload(path, token, std::nullopt).status().code(), Code::kNotFound)
        << path;
  }
}

// u1 stores merchImages/x first, so the cases below that touch it meet an existing object with u1
// as uploader.
TEST_F(ObjectStoreTest, WritesFollowTheStorageRules) {
  ASSERT_TRUE(store_->Put(User("u1"), "merchImages/x", "", "one").ok());
  struct Case {
    auth::Caller caller;
    std::string path;
    Code code;
  };
  // The cases run in order against one store, so later cases see the objects stored by earlier
  // ones; the service's write at the end replaces u1's object.
  const Case cases[] = {
      {auth::Caller::Nobody(), "merchImages/y", Code::kUnauthenticated},
      {User("u2"), "merchImages/x", Code::kPermissionDenied},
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
      {User("u2"), "premiumDrops/u2/b.jpg", Code::kOk},
      {User("u2"), "studioDiaries/u2/post.mp4", Code::kOk},
      {User("u1"), "merchImages/x", Code::kOk},
      {auth::Caller::Service(), "merchImages/x", Code::kOk},
  };
  for (const Case& c : cases) {
    // Each case writes a one-byte body with no content type; only the result code is checked.
    EXPECT_EQ(store_->Put(c.caller, c.path, "", "b").status().code(), c.code) << c.path;
  }
  // The service took over merchImages/x, so u1 is no longer its uploader.
  EXPECT_EQ(store_->Delete(User("u1"), "merchImages/x").code(), Code::kPermissionDenied);
  // The service may delete it, and afterwards Stat finds nothing.
  EXPECT_EQ(store_->Delete(auth::Caller::Service(), "merchImages/x").code(), Code::kOk);
  EXPECT_EQ(store_->Stat("merchImages/x").status().code(), Code::kNotFound);
}

// Client writes outside the product's storage paths are invalid-argument for both Put and
// StartUpload, before any byte is written.
TEST_F(ObjectStoreTest, ClientsStoreOnlyAtTheProductsStoragePaths) {
  for (const std::string path :
       {"shared/x.bin", "songs/u1/a.mp3", "songs/a.mp3", "premiumDrops/u1/a/b.jpg", "notes.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(store_->Put(User("u1"), path, "", "b").status().code(), Code::kInvalidArgument);
    EXPECT_EQ(store_->StartUpload(User("u1"), path, "", 1).status().code(), Code::kInvalidArgument);
    // Operators store anywhere.
    EXPECT_TRUE(store_->Put(auth::Caller::Service(), path, "", "b").ok());
  }
  // Tests of the engine with made-up paths lift the list, but not the folders of other users.
  store_.reset();
  // A second store over the same database, now with any_path set.
  store_ = ObjectStore::Open(*database_, ObjectStoreOptions{.data_dir = dir_.path(),
                                                            .max_upload_bytes = kLimit,
                                                            .clock = &clock_,
                                                            .any_path = true})
               .value();
  // Under any_path a made-up path, even one with a space, is accepted.
  EXPECT_TRUE(store_->Put(User("u1"), "notes/a b.txt", "", "b").ok());
  EXPECT_EQ(store_->Put(User("u1"), "premiumDrops/u2/a/b.jpg", "", "b").status().code(),
            Code::kPermissionDenied);
}

// The set helper commits documents straight to the database, so the read-access checks find a song
// record with its artist, a fan_of link per user, and fan tiers under the artist.
TEST_F(ObjectStoreTest, SongAudioAndInnerCircleMediaOpenOnlyForThoseWhoMayHearThem) {
  const auto set = [&](const std::string& path, Map fields) {
    docs::Write write{.path = ResourcePath::ParseDocument(path).value(),
                      .fields = std::move(fields)};
    std::vector<docs::Write> writes;
    writes.push_back(std::move(write));
    ASSERT_TRUE(database_->Commit(std::move(writes)).ok()) << path;
  };
  set("songs/s1", Map{{"artistID", "artist"}});
  set("users/fan/fan_of/artist", Map{{"artistID", "artist"}});
  set("users/other/fan_of/stranger", Map{{"artistID", "stranger"}});
  set("users/artist/fans/vip", Map{{"tier", "premium"}});
  set("users/artist/fans/fan", Map{{"tier", "fan"}});
  struct Object {
    std::string path;
    std::string uploader;
  };
  // The download token of each stored object, keyed by path, so every case below uses the right
  // token.
  std::map<std::string, std::string> tokens;
  for (const Object& object :
       {Object{"songs/s1.m4a", "uploader"}, Object{"songs/gone.m4a", "u"},
        Object{"previews/s1.wav", "artist"}, Object{"premiumDrops/artist/p.jpg", "artist"},
        Object{"studioDiaries/artist/d.mp4", "artist"}}) {
    Result<ObjectInfo> put = store_->Put(User(object.uploader), object.path, "", "bytes");
    ASSERT_TRUE(put.ok()) << object.path << ": " << put.status().ToString();
    tokens[object.path] = put->token;
  }
  struct Case {
    std::string path;
    std::optional<std::string> reader;
    Code code;
  };
  // Every reader is checked against objects whose rules differ: song audio, a preview, and two
  // folders of the artist.
  const Case cases[] = {
      {"songs/s1.m4a", std::nullopt, Code::kPermissionDenied},
      {"songs/s1.m4a", "other", Code::kPermissionDenied},
      {"songs/s1.m4a", "vip", Code::kPermissionDenied},
      {"songs/s1.m4a", "fan", Code::kOk},
      {"songs/s1.m4a", "artist", Code::kOk},
      {"songs/s1.m4a", "uploader", Code::kOk},
      // Audio whose song record is gone is its uploader's alone.
      {"songs/gone.m4a", "fan", Code::kPermissionDenied},
      {"songs/gone.m4a", "u", Code::kOk},
      {"previews/s1.wav", std::nullopt, Code::kOk},
      {"premiumDrops/artist/p.jpg", std::nullopt, Code::kPermissionDenied},
      {"premiumDrops/artist/p.jpg", "fan", Code::kPermissionDenied},
      {"premiumDrops/artist/p.jpg", "vip", Code::kOk},
      {"premiumDrops/artist/p.jpg", "artist", Code::kOk},
      {"studioDiaries/artist/d.mp4", "fan", Code::kPermissionDenied},
      {"studioDiaries/artist/d.mp4", "vip", Code::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " for " + c.reader.value_or("nobody"));
    // The token path, and when there is a reader the grant paths too, must give the same code for
    // each case.
    EXPECT_EQ(store_->OpenForDownload(c.path, tokens[c.path], c.reader).status().code(), c.code);
    if (c.reader) {
      EXPECT_EQ(store_->OpenForReader(c.path, *c.reader).status().code(), c.code);
      EXPECT_EQ(store_->StatForReader(c.path, *c.reader).status().code(), c.code);
    }
  }
  // Without the right token the object stays hidden, whoever asks.
  EXPECT_EQ(store_->OpenForDownload("songs/s1.m4a", "wrong", "fan").status().code(),
            Code::kNotFound);
  // OpenForReader at a path with no object is not-found, not permission-denied.
  EXPECT_EQ(store_->OpenForReader("songs/none.m4a", "fan").status().code(), Code::kNotFound);
}

TEST_F(ObjectStoreTest, OverwriteAndDeleteRemoveTheOldBytes) {
  ASSERT_TRUE(store_->Put(User("u1"), "merchImages/b", "", "first").ok());
  Result<ObjectInfo> second = store_->Put(User("u1"), "merchImages/b", "", "second!");
  ASSERT_TRUE(second.ok());
  // Replacing the object removed the first bytes, leaving one file.
  EXPECT_EQ(FilesOnDisk(), 1u);
  // The file holds the seven bytes of "second!".
  EXPECT_EQ(fs::file_size(store_->BytesPath(*second)), 7u);
  // Delete follows the same rules as Put: only the uploader, u1, may remove it.
  EXPECT_EQ(store_->Delete(User("u2"), "merchImages/b").code(), Code::kPermissionDenied);
  ASSERT_TRUE(store_->Delete(User("u1"), "merchImages/b").ok());
  EXPECT_EQ(FilesOnDisk(), 0u);
  EXPECT_EQ(store_->Delete(User("u1"), "merchImages/b").code(), Code::kNotFound);
}

// Neither a direct write nor a session over the limit leaves a record or a file.
TEST_F(ObjectStoreTest, OverTheLimitLeavesNothing) {
  const std::string big(kLimit + 1, 'x');
  EXPECT_EQ(store_->Put(User("u1"), "beats/one.mp3", "", big).status().code(),
            Code::kResourceExhausted);
  EXPECT_EQ(store_->StartUpload(User("u1"), "beats/two.mp3", "", kLimit + 1).status().code(),
            Code::kResourceExhausted);
  Result<UploadProgress> session = store_->StartUpload(User("u1"), "beats/three.mp3", "", 10);
  ASSERT_TRUE(session.ok());
  ASSERT_TRUE(store_->AppendChunk(User("u1"), session->id, 0, "12345").ok());
  // 5 bytes received plus 7 would be 12, past the declared 10: the chunk is refused and the
  // session ends.
  EXPECT_EQ(store_->AppendChunk(User("u1"), session->id, 5, "6789012").status().code(),
            Code::kResourceExhausted);
  // The ended session is gone, and its 5 bytes with it.
  EXPECT_EQ(store_->QueryUpload(User("u1"), session->id).status().code(), Code::kNotFound);
  EXPECT_TRUE(store_->List()->empty());
  EXPECT_EQ(FilesOnDisk(), 0u);
}

TEST_F(ObjectStoreTest, ResumableUploadResumesFromTheStoredOffset) {
  const std::string data = "0123456789abcdefghij";
  Result<UploadProgress> started =
      store_->StartUpload(User("u1"), "previews/s.wav", "audio/wav", data.size());
  ASSERT_TRUE(started.ok()) << started.status().ToString();
  ASSERT_TRUE(store_->AppendChunk(User("u1"), started->id, 0, data.substr(0, 8)).ok());
  // A chunk that repeats or skips bytes is refused and names the stored size.
  Result<UploadProgress> skipped = store_->AppendChunk(User("u1"), started->id, 12, "x");
  EXPECT_EQ(skipped.status().code(), Code::kFailedPrecondition);
  // The error message states how many bytes the session holds.
  EXPECT_NE(skipped.status().message().find("8 bytes"), std::string::npos);
  // Another user cannot see or feed the session.
  EXPECT_EQ(store_->QueryUpload(User("u2"), started->id).status().code(), Code::kNotFound);
  EXPECT_EQ(store_->AppendChunk(User("u2"), started->id, 8, "x").status().code(), Code::kNotFound);

  Reopen();  // a restart keeps the session and its bytes
  Result<UploadProgress> progress = store_->QueryUpload(User("u1"), started->id);
  ASSERT_TRUE(progress.ok());
  EXPECT_EQ(progress->received, 8u);
  EXPECT_FALSE(progress->object.has_value());
  // The remaining 12 bytes bring the total to the declared 20, so this chunk stores the object.
  Result<UploadProgress> done = store_->AppendChunk(User("u1"), started->id, 8, data.substr(8));
  ASSERT_TRUE(done.ok()) << done.status().ToString();
  ASSERT_TRUE(done->object.has_value());
  EXPECT_EQ(done->object->sha256, Sha256Hex(data));
  EXPECT_EQ(done->object->content_type, "audio/wav");
  // Once the object is stored, the session no longer exists.
  EXPECT_EQ(store_->QueryUpload(User("u1"), started->id).status().code(), Code::kNotFound);
  Result<OpenObject> opened =
      store_->OpenForDownload("previews/s.wav", done->object->token, std::nullopt);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(ReadAll(opened->file.get()), data);
  // Only the object's file remains; the session's upload file was removed.
  EXPECT_EQ(FilesOnDisk(), 1u);
}

TEST_F(ObjectStoreTest, ExpiredSessionsAreRemoved) {
  Result<UploadProgress> started = store_->StartUpload(User("u1"), "merchImages/b", "", 10);
  ASSERT_TRUE(started.ok());
  ASSERT_TRUE(store_->AppendChunk(User("u1"), started->id, 0, "12").ok());
  // One microsecond past the session's lifetime.
  clock_.Advance(limits::kUploadSessionSeconds * 1'000'000 + 1);
  // An expired session is not-found, as if it never existed.
  EXPECT_EQ(store_->QueryUpload(User("u1"), started->id).status().code(), Code::kNotFound);
  Reopen();
  // After the reopen, none of the expired session's bytes remain.
  EXPECT_EQ(FilesOnDisk(), 0u);
}

TEST_F(ObjectStoreTest, StartRemovesWhatACrashLeftBehind) {
  Result<ObjectInfo> kept = store_->Put(User("u1"), "merchImages/kept", "", "keep me");
  Result<ObjectInfo> lost = store_->Put(User("u1"), "merchImages/lost", "", "bytes gone");
  ASSERT_TRUE(kept.ok() && lost.ok());
  // Bytes written before a crash, never committed: a temporary file and a renamed one.
  std::ofstream(Objects() / "tmp" / "half") << "partial";
  // A file in objects with no record refers to it.
  std::ofstream(Objects() / "0123456789abcdef0123456789abcdef") << "orphan";
  std::ofstream(Objects() / "uploads" / "no-session") << "orphan";
  // A record whose bytes are gone must not be served.
  fs::remove(store_->BytesPath(*lost));

  Reopen();
  Result<std::vector<ObjectInfo>> objects = store_->List();
  ASSERT_TRUE(objects.ok());
  ASSERT_EQ(objects->size(), 1u);
  EXPECT_EQ(objects->front().path, "merchImages/kept");
  // Only the kept object's bytes remain: the temporary file, the orphans and the record whose
  // bytes were gone are all removed.
  EXPECT_EQ(FilesOnDisk(), 1u);
  Result<OpenObject> opened =
      store_->OpenForDownload("merchImages/kept", kept->token, std::nullopt);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(ReadAll(opened->file.get()), "keep me");
}

TEST_F(ObjectStoreTest, UnfinishedUploadsAreLimitedPerUser) {
  for (std::size_t i = 0; i < limits::kMaxOpenUploadsPerUser; ++i) {
    // Each session declares 1 byte, so the count limit is reached long before the reserved-bytes
    // quota.
    ASSERT_TRUE(store_->StartUpload(User("u1"), "beats/" + std::to_string(i) + ".mp3", "", 1).ok());
  }
  Result<UploadProgress> over = store_->StartUpload(User("u1"), "beats/x.mp3", "", 1);
  EXPECT_EQ(over.status().code(), Code::kResourceExhausted);
  // Others and the service are not held back by u1's sessions.
  EXPECT_TRUE(store_->StartUpload(User("u2"), "beats/y.mp3", "", 1).ok());
  // The service's session does not count toward u1's quota.
  EXPECT_TRUE(store_->StartUpload(auth::Caller::Service(), "beats/z.mp3", "", 1).ok());
  // A finished session frees its place; an expired one too.
  Result<UploadProgress> finishing = store_->StartUpload(User("u2"), "beats/w.mp3", "", 1);
  ASSERT_TRUE(finishing.ok());
  // A one-byte session is finished by its single chunk.
  ASSERT_TRUE(store_->AppendChunk(User("u2"), finishing->id, 0, "w").ok());
  clock_.Advance(limits::kUploadSessionSeconds * 1'000'000 + 1);
  // u1's sessions have expired by now, so u1 may start again.
  EXPECT_TRUE(store_->StartUpload(User("u1"), "beats/x.mp3", "", 1).ok());
}

TEST_F(ObjectStoreTest, UnfinishedUploadsReserveLimitedBytesPerUser) {
  constexpr uint64_t kMiB = uint64_t{1024} * 1024;
  // A size limit of 300 MiB, so a single session reserves a large part of the reserved-bytes
  // quota.
  constexpr uint64_t kLargeLimit = 300 * kMiB;
  store_.reset();
  store_ =
      ObjectStore::Open(*database_, ObjectStoreOptions{dir_.path(), kLargeLimit, &clock_}).value();
  ASSERT_TRUE(store_->StartUpload(User("u1"), "beats/a.mp3", "", kLargeLimit).ok());
  // What the quota leaves after the first session: kMaxReservedUploadBytesPerUser minus 300 MiB.
  // This assumes that quota is larger than the size limit.
  const uint64_t room = limits::kMaxReservedUploadBytesPerUser - kLargeLimit;
  EXPECT_EQ(store_->StartUpload(User("u1"), "beats/b.mp3", "", room + 1).status().code(),
            Code::kResourceExhausted);
  // Exactly the remaining room is accepted; one byte more was refused just above.
  EXPECT_TRUE(store_->StartUpload(User("u1"), "beats/b.mp3", "", room).ok());
  // Each user's reserved bytes are counted separately, so u2 may reserve the full size limit.
  EXPECT_TRUE(store_->StartUpload(User("u2"), "beats/c.mp3", "", kLargeLimit).ok());
}

}  // namespace
}  // namespace lyravine::files
