/*
 * Tests Resolve against a temporary tree that holds app files, a hidden file, files outside the
 * root, and two symbolic links: one leads out of the root and one stays inside. It also checks
 * ContentTypeFor and AnswerFor against tables of file names and expected results.
 */
#include "http/app_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "temp_dir.h"

namespace lyravine::http {
namespace {

namespace fs = std::filesystem;

// Parent directories are created first so that nested names like assets/app-1.js can be written.
// The temporary ofstream flushes and closes at the end of the statement.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// <base>/app is the root; <base>/secret.txt and <base>/app-old/x.txt lie outside it, one of
// them behind a symbolic link inside the root.
class AppFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = base_.path() / "app";
    WriteFile(root_ / "index.html", "<html></html>");
    WriteFile(root_ / "assets" / "app-1.js", "run()");
    WriteFile(root_ / "a b.css", "body{}");
    WriteFile(root_ / ".env", "KEY=1");
    WriteFile(base_.path() / "secret.txt", "secret");
    WriteFile(base_.path() / "app-old" / "x.txt", "old");
    // Both links use absolute targets. leak.txt points outside the root and must be refused;
    // home.html points at index.html and must be served.
    fs::create_symlink(base_.path() / "secret.txt", root_ / "leak.txt");
    fs::create_symlink(root_ / "index.html", root_ / "home.html");
  }

  testing::TempDir base_;
  fs::path root_;
};

TEST_F(AppFilesTest, NamesFilesInsideTheRootOnly) {
  Result<AppFiles> files = AppFiles::Open(root_);
  ASSERT_TRUE(files.ok()) << files.status().ToString();
  // The expected paths use the canonical root because Resolve returns canonical paths. A
  // comparison with root_ would fail wherever the temporary directory's path passes through a
  // link.
  const fs::path root = fs::canonical(root_);
  const std::vector<std::pair<std::string, std::string>> found = {
      {"/", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/app-1.js", "assets/app-1.js"},
      {"/a%20b.css", "a b.css"},
      {"/home.html", "index.html"},  // a link that stays inside the root
  };
  for (const auto& [request, relative] : found) {
    SCOPED_TRACE(request);
    Result<fs::path> file = files->Resolve(request);
    ASSERT_TRUE(file.ok()) << file.status().ToString();
    EXPECT_EQ(*file, root / relative);
  }
  // Each entry tests a separate rule. "" and "index.html" lack the leading slash.
  // "/%2E%2E%2Fsecret.txt" decodes to a single segment that contains a slash. "//index.html" and
  // "/assets/" have empty segments, and "/assets" is a directory. "/%2eenv" decodes to a hidden
  // name, "/leak.txt" resolves outside the root, and "/index.html%00.js" holds a NUL. "/%zz" is
  // refused whether or not its escape decodes.
  const std::vector<std::string> refused = {
      "",
      "index.html",
      "/../secret.txt",
      "/assets/../../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E%2Fsecret.txt",
      "/..%2fsecret.txt",
      "/assets/..%5c..%5csecret.txt",
      "/./index.html",
      "//index.html",
      "/assets//app-1.js",
      "/assets/",
      "/assets",
      "/.env",
      "/%2eenv",
      "/leak.txt",
      "/../app-old/x.txt",
      "/index.html%00.js",
      "/missing.html",
      "/%zz",
  };
  for (const std::string& request : refused) {
    SCOPED_TRACE(request);
    // Only the status code is compared, so any refusal passes the test as long as it is not-found.
    EXPECT_EQ(files->Resolve(request).status().code(), Code::kNotFound);
  }
}

TEST_F(AppFilesTest, RootMustBeADirectory) {
  // One path that does not exist and one that is a regular file; Open must refuse both.
  EXPECT_FALSE(AppFiles::Open(base_.path() / "missing").ok());
  EXPECT_FALSE(AppFiles::Open(base_.path() / "secret.txt").ok());
}

TEST(ContentTypeTest, ByExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"index.html", "text/html; charset=utf-8"},
      {"assets/app.JS", "text/javascript; charset=utf-8"},
      {"style.css", "text/css; charset=utf-8"},
      {"logo.svg", "image/svg+xml"},
      {"font.woff2", "font/woff2"},
      {"cover.jpeg", "image/jpeg"},
      {"LICENSE", "application/octet-stream"},
      {"archive.tar.gz", "application/octet-stream"},
  };
  // "app.JS" checks the lowering, "LICENSE" has no extension, and "archive.tar.gz" shows that only
  // the last extension counts.
  for (const auto& [file, type] : cases) EXPECT_EQ(ContentTypeFor(file), type) << file;
}

TEST(AnswerForTest, ShowsOnlyTheClientsOwnKindsOfFiles) {
  struct Case {
    std::string file;
    std::string type;
    bool download;  // octet-stream as an attachment, in a sandbox
  };
  // "notes.txt" has a table type of text/plain but is expected as octet-stream, because its entry
  // is not own. download means attachment plus the sandbox policy.
  const std::vector<Case> cases = {
      {"index.html", "text/html; charset=utf-8", false},
      {"assets/app.js", "text/javascript; charset=utf-8", false},
      {"assets/app.css", "text/css; charset=utf-8", false},
      {"fonts/a.woff2", "font/woff2", false},
      {"cover.png", "image/png", false},
      {"manifest.webmanifest", "application/manifest+json", false},
      {"notes.txt", "application/octet-stream", true},
      {"guide.pdf", "application/octet-stream", true},
      {"song.mp3", "application/octet-stream", true},
      {"clip.mp4", "application/octet-stream", true},
      {"LICENSE", "application/octet-stream", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const AppFileAnswer answer = AnswerFor(c.file);
    EXPECT_EQ(answer.content_type, c.type);
    const auto has = [&](const std::string& name, const std::string& value) {
      return std::find(answer.headers.begin(), answer.headers.end(),
                       std::pair<std::string, std::string>{name, value}) != answer.headers.end();
    };
    EXPECT_TRUE(has("X-Content-Type-Options", "nosniff"));
    EXPECT_EQ(has("Content-Disposition", "attachment"), c.download);
    // SVG is kept out of the loop because it is the one own type that also gets the sandbox
    // header, which this check would flag.
    EXPECT_EQ(has("Content-Security-Policy", "default-src 'none'; sandbox"), c.download);
  }
  // An SVG of the app stays an image, but opened by itself it runs no script.
  const AppFileAnswer svg = AnswerFor("logo.svg");
  EXPECT_EQ(svg.content_type, "image/svg+xml");
  EXPECT_NE(std::find(svg.headers.begin(), svg.headers.end(),
                      std::pair<std::string, std::string>{"Content-Security-Policy",
                                                          "default-src 'none'; sandbox"}),
            svg.headers.end());
}

}  // namespace
}  // namespace lyravine::http
