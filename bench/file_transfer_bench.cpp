// File upload and download throughput over loopback, against copying the same bytes on the same
// disk. Uploads are durable when answered, so their baseline copy is fsynced too.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_account.h"
#include "bulk_http_client.h"
#include "core/limits.h"
#include "http_client.h"
#include "process_stats.h"
#include "report.h"
#include "server_process.h"
#include "temp_dir.h"

namespace lyravine::bench {
namespace {

// Every rate and every report label is in these units: 20 * kMiB bytes divided by kMiB gives the
// "20 MiB" label.
constexpr std::size_t kMiB = std::size_t{1024} * 1024;
constexpr std::size_t kFileBytes = 20 * kMiB;
// A simple upload is one request, so the request body limit bounds it below the 20 MiB file.
constexpr std::size_t kSimpleUploadBytes = limits::kMaxRequestBodyBytes;
// The 20 MiB file goes up as five chunks, at offsets 0, 4, 8, 12 and 16 MiB.
constexpr std::size_t kChunkBytes = 4 * kMiB;
// Each figure is the median of three rounds, so a single slow round does not move it.
constexpr int kRounds = 3;
constexpr const char* kContentType = "audio/mpeg";
// Used both to build the upload routes and to find the request target inside a download address.
constexpr const char* kObjectPrefix = "/files/v1/o/";

using Seconds = std::chrono::duration<double>;

// The fixed seed makes every run upload the same bytes. Each char keeps the low 8 bits of one
// 64-bit draw.
std::string RandomBytes(std::size_t size) {
  std::mt19937_64 random(11);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Bytes are converted to MiB, then divided by the time: 20 MiB in 0.5 s gives 40 MiB/s.
double MiBPerSecond(std::size_t bytes, double seconds) {
  return static_cast<double>(bytes) / static_cast<double>(kMiB) / seconds;
}

// Takes the samples by value, so the caller's vector is left as it was.
double Median(std::vector<double> samples) { return Percentile(std::move(samples), 50); }

// Binary mode writes the bytes unchanged. A failed open also leaves the stream failed, so that
// case throws here as well.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A read-only descriptor is enough for fsync. It is closed before the throw, whichever step
// failed.
void Fsync(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  const bool synced = fd >= 0 && fsync(fd) == 0;
  if (fd >= 0) close(fd);
  if (!synced) throw std::runtime_error("cannot fsync " + path.string());
}

// MiB/s of std::filesystem::copy_file from `source` into `dir`, fsyncing each copy when asked.
double CopyMiBPerSecond(const std::filesystem::path& source, const std::filesystem::path& dir,
                        bool durable) {
  const std::size_t bytes = std::filesystem::file_size(source);
  std::vector<double> rates;
  for (int round = 0; round < kRounds; ++round) {
    // copy_file with default options fails when the target exists. Both modes copy into the same
    // folder, so the synced copies need their own names.
    const auto target = dir / ("copy" + std::to_string(round) + (durable ? "-synced" : ""));
    const auto start = std::chrono::steady_clock::now();
    std::filesystem::copy_file(source, target);
    // When durable, the fsync is inside the timed span, so the baseline includes getting the bytes
    // to disk.
    if (durable) Fsync(target);
    rates.push_back(MiBPerSecond(bytes, Seconds(std::chrono::steady_clock::now() - start).count()));
  }
  return Median(rates);
}

// The route of one object, its path being a single percent-encoded segment: a storage path in
// the account's own folder, since clients store objects only at the product's paths.
std::string ObjectTarget(const BenchAccount& account, const std::string& name) {
  // Slashes in the storage path are encoded as %2F, which keeps it a single segment: uid "u1" and
  // name "simple0.mp3" give "/files/v1/o/tourFlyers%2Fu1%2Fsimple0.mp3".
  return std::string(kObjectPrefix) + "tourFlyers%2F" + account.uid + "%2F" + name;
}

// The request target of a download address "http://host/files/v1/o/...?token=...".
std::string DownloadTarget(const nlohmann::json& object) {
  const std::string url = object.at("downloadUrl").get<std::string>();
  // Keeps everything from the prefix on, including the token query. Without the prefix, find
  // returns npos and substr throws std::out_of_range.
  return url.substr(url.find(kObjectPrefix));
}

// Used for the simple upload and for every chunk.
std::map<std::string, std::string> UploadHeaders(const BenchAccount& account) {
  auto headers = account.Authorization();
  headers["Content-Type"] = kContentType;
  return headers;
}

// Uploads `bytes` in one request; the stored object.
nlohmann::json SimpleUpload(BulkHttpClient& client, const BenchAccount& account,
                            const std::string& name, std::string bytes) {
  const auto answer =
      client.Post(ObjectTarget(account, name), std::move(bytes), UploadHeaders(account));
  if (answer.status != 200) throw std::runtime_error("simple upload failed: " + answer.body);
  return answer.Json();
}

// Uploads `bytes` through an upload session in chunks of kChunkBytes; the stored object.
nlohmann::json ResumableUpload(BulkHttpClient& client, const BenchAccount& account,
                               const std::string& name, const std::string& bytes) {
  // The same storage path as ObjectTarget, with literal slashes because it travels in a JSON body.
  const nlohmann::json start = {{"path", "tourFlyers/" + account.uid + "/" + name},
                                {"contentType", kContentType},
                                {"size", bytes.size()}};
  auto headers = account.Authorization();
  headers["Content-Type"] = "application/json";
  auto answer = client.Post("/files/v1/uploads", start.dump(), headers);
  if (answer.status != 200) throw std::runtime_error("upload start failed: " + answer.body);
  const std::string chunks = "/files/v1/uploads/" + answer.Json().at("uploadId").get<std::string>();
  // substr clamps the last chunk to the bytes that remain. With empty bytes no chunk is sent, and
  // the start answer is the one checked below.
  for (std::size_t offset = 0; offset < bytes.size(); offset += kChunkBytes) {
    answer = client.Post(chunks + "?offset=" + std::to_string(offset),
                         bytes.substr(offset, kChunkBytes), UploadHeaders(account));
    if (answer.status != 200) throw std::runtime_error("upload chunk failed: " + answer.body);
  }
  // Only the last chunk's answer is checked for completion and supplies the object.
  const nlohmann::json progress = answer.Json();
  if (!progress.at("done").get<bool>()) throw std::runtime_error("upload did not finish");
  return progress.at("object");
}

struct TransferRates {
  double simple_upload = 0;
  double resumable_upload = 0;
  double download = 0;
};

TransferRates MeasureTransfers(BulkHttpClient& client, const BenchAccount& account,
                               const std::string& file) {
  std::vector<double> simple, resumable, download;
  for (int round = 0; round < kRounds; ++round) {
    const std::string suffix = std::to_string(round) + ".mp3";
    // The body is cut before the timer starts, so the copy is not timed.
    std::string body = file.substr(0, kSimpleUploadBytes);
    auto start = std::chrono::steady_clock::now();
    SimpleUpload(client, account, "simple" + suffix, std::move(body));
    simple.push_back(MiBPerSecond(kSimpleUploadBytes,
                                  Seconds(std::chrono::steady_clock::now() - start).count()));

    start = std::chrono::steady_clock::now();
    // This object feeds the download, so each round downloads the file that round uploaded.
    const nlohmann::json object = ResumableUpload(client, account, "resumable" + suffix, file);
    resumable.push_back(
        MiBPerSecond(file.size(), Seconds(std::chrono::steady_clock::now() - start).count()));

    start = std::chrono::steady_clock::now();
    const auto answer = client.Get(DownloadTarget(object));
    download.push_back(
        MiBPerSecond(file.size(), Seconds(std::chrono::steady_clock::now() - start).count()));
    // Checked after the timer stops, so comparing 20 MiB is not timed.
    if (answer.status != 200 || answer.body != file) throw std::runtime_error("download failed");
  }
  return {Median(simple), Median(resumable), Median(download)};
}

}  // namespace

void RunFileTransferBenchmark() {
  testing::TempDir dir;
  const std::string file = RandomBytes(kFileBytes);
  const auto whole = dir.path() / "file.bin";
  const auto head = dir.path() / "head.bin";
  WriteFile(whole, file);
  // head.bin holds exactly the bytes the simple upload sends, so its baseline copies the same
  // amount.
  WriteFile(head, file.substr(0, kSimpleUploadBytes));
  std::filesystem::create_directories(dir.path() / "copies");
  // The copy baselines are measured before the server is started.
  const double copy = CopyMiBPerSecond(whole, dir.path() / "copies", false);
  const double synced_copy = CopyMiBPerSecond(whole, dir.path() / "copies", true);
  std::filesystem::create_directories(dir.path() / "head-copies");
  const double synced_head_copy = CopyMiBPerSecond(head, dir.path() / "head-copies", true);

  // The server keeps its data under the same temporary folder, on the same disk as the copies.
  testing::ServerProcess server(ServerBinary(), dir.path() / "data");
  testing::HttpClient client(server.port());
  const BenchAccount account = SignUp(client, "files@bench.example", "bench-password");
  BulkHttpClient bulk(server.port());
  const TransferRates rates = MeasureTransfers(bulk, account, file);

  // Integer division, so the labels are rounded down to whole MiB.
  const std::string head_size = std::to_string(kSimpleUploadBytes / kMiB) + " MiB";
  const std::string size = std::to_string(kFileBytes / kMiB) + " MiB";
  const std::string chunk = std::to_string(kChunkBytes / kMiB) + " MiB chunks";
  // Each ratio is the HTTP rate over its baseline rate; above 1 means faster than copying on disk.
  Report("simple upload over HTTP (" + head_size + ")", rates.simple_upload, "MiB/s",
         "cp+fsync " + head_size, synced_head_copy, "MiB/s", rates.simple_upload / synced_head_copy,
         "none set");
  Report("resumable upload over HTTP (" + size + ", " + chunk + ")", rates.resumable_upload,
         "MiB/s", "cp+fsync " + size, synced_copy, "MiB/s", rates.resumable_upload / synced_copy,
         "none set");
  Report("download over HTTP (" + size + ")", rates.download, "MiB/s", "cp " + size, copy, "MiB/s",
         rates.download / copy, "none set");
}

}  // namespace lyravine::bench
