/*
 * A test Disk that forwards operations to a real disk under root_ while modelling what would
 * survive a power cut. Every operation first calls Step, which counts operations and, once the
 * count reaches the step set by LosePowerAtStep, throws PowerLost on that call and every later
 * one. The model keeps nodes with their current and last-synced bytes, live_ names for the present
 * tree, and per-directory synced_names that SyncDirectory records; File::Sync makes bytes durable.
 * Restart rewrites the real tree to hold only what is durable and counts steps from zero again.
 * NodeAt adopts files already under root lazily and treats them as durable.
 */
#include "files/testing/power_loss_disk.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace lyravine::files {
namespace {

namespace fs = std::filesystem;

// DurableNames starts its walk at this id and Materialise never erases it; the constructor's
// NewNode call has to yield it.
constexpr uint64_t kRootNode = 0;

// Normalisation is purely lexical: "/d/x/../y/" becomes "/d/y/", whose empty filename makes it
// "/d/y", so each path maps to a single key in live_.
fs::path Normal(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  return normal.has_filename() ? normal : normal.parent_path();
}

// True when root's components are a prefix of path's; links are not resolved, and root itself
// counts as within.
bool Within(const fs::path& root, const fs::path& path) {
  return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

// Truncates any existing file before writing `bytes`.
Status WriteRealFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  if (!out) return Internal("cannot write " + file.string());
  return Status::Ok();
}

Result<std::string> ReadRealFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Internal("cannot read " + file.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

class PowerLossDisk::File final : public WritableFile {
 public:
  File(PowerLossDisk& disk, NodeId node, std::unique_ptr<WritableFile> real)
      : disk_(disk), node_(node), real_(std::move(real)) {}

  // Answers from the model's current bytes, which track every successful Append, not from the real
  // disk.
  Result<uint64_t> Size() override {
    std::lock_guard lock(disk_.mutex_);
    disk_.Step();
    return disk_.nodes_.at(node_).bytes.size();
  }

  Status Append(std::string_view data) override {
    std::lock_guard lock(disk_.mutex_);
    // Step runs before the real write, so a loss at this step leaves the real file and the model
    // untouched; the model is extended only after the real append succeeds.
    disk_.Step();
    LV_RETURN_IF_ERROR(real_->Append(data));
    disk_.nodes_.at(node_).bytes.append(data);
    return Status::Ok();
  }

  Status Sync() override {
    std::lock_guard lock(disk_.mutex_);
    disk_.Step();
    Node& node = disk_.nodes_.at(node_);
    // All current bytes become durable; whether the file's name survives still depends on its
    // parent's synced_names.
    node.synced_bytes = node.bytes;
    return Status::Ok();
  }

 private:
  PowerLossDisk& disk_;
  const NodeId node_;
  // File keeps a reference to its disk and locks the disk's mutex, so it must not outlive the
  // disk.
  std::unique_ptr<WritableFile> real_;
};

PowerLossDisk::PowerLossDisk(const fs::path& root) : root_(Normal(root)) {
  // The root gets a live name but no entry in any synced_names.
  live_[root_] = NewNode(true);
}

void PowerLossDisk::LosePowerAtStep(std::size_t step) {
  std::lock_guard lock(mutex_);
  // Step counting restarts here: step 0 fails the next operation, step 2 lets two succeed and
  // fails the third.
  loss_step_ = step;
  steps_ = 0;
}

std::size_t PowerLossDisk::steps() const {
  std::lock_guard lock(mutex_);
  return steps_;
}

Status PowerLossDisk::Restart() {
  std::lock_guard lock(mutex_);
  // If Materialise fails, powered_ stays false and every later operation keeps throwing PowerLost.
  powered_ = false;
  LV_RETURN_IF_ERROR(Materialise(DurableNames()));
  powered_ = true;
  // With no loss step set, power is not lost again until the next LosePowerAtStep.
  loss_step_.reset();
  steps_ = 0;
  return Status::Ok();
}

void PowerLossDisk::Step() {
  // The check comes before the increment: with loss_step_ 2, calls at steps 0 and 1 pass and the
  // third turns the power off. From then on every call throws, including File calls. The throw
  // unwinds the caller's lock_guard, which releases mutex_.
  if (powered_ && loss_step_ && steps_ == *loss_step_) powered_ = false;
  if (!powered_) throw PowerLost();
  ++steps_;
}

PowerLossDisk::NodeId PowerLossDisk::NewNode(bool directory) {
  const NodeId id = next_id_++;
  nodes_[id].directory = directory;
  return id;
}

// Adopts a name that exists on the real disk but is not yet modelled, recursing to adopt parents
// until it reaches a live name, at the latest root_.
Result<PowerLossDisk::NodeId> PowerLossDisk::NodeAt(const fs::path& path) {
  if (const auto found = live_.find(path); found != live_.end()) return found->second;
  if (!Within(root_, path)) return InvalidArgument(path.string() + " is outside the disk");
  std::error_code error;
  // symlink_status does not follow links, so a symbolic link is adopted as a file, not as a
  // directory.
  const fs::file_status status = fs::symlink_status(path, error);
  // A failed status lookup yields a status for which exists is false, so it is reported as
  // NotFound.
  if (!fs::exists(status)) return NotFound("no file " + path.string());
  LV_ASSIGN_OR_RETURN(const NodeId parent, NodeAt(path.parent_path()));
  const NodeId id = NewNode(fs::is_directory(status));
  if (!nodes_.at(id).directory) {
    // Bytes already on disk count as both current and synced.
    LV_ASSIGN_OR_RETURN(nodes_.at(id).bytes, ReadRealFile(path));
    nodes_.at(id).synced_bytes = nodes_.at(id).bytes;
  }
  // It was there before this disk saw it, so it is as durable as its parent.
  nodes_.at(parent).synced_names[path.filename().string()] = id;
  live_[path] = id;
  return id;
}

Status PowerLossDisk::CreateDirectories(const fs::path& directory) {
  std::lock_guard lock(mutex_);
  Step();
  const fs::path target = Normal(directory);
  // Only paths under root are modelled.
  if (!Within(root_, target)) return InvalidArgument(target.string() + " is outside the disk");
  fs::path path = root_;
  // Skips root's components: for root "/d" and target "/d/a/b" the loop visits "/d/a" and then
  // "/d/a/b".
  for (auto part = std::next(target.begin(), std::distance(root_.begin(), root_.end()));
       part != target.end(); ++part) {
    path /= *part;
    if (live_.contains(path)) continue;
    std::error_code error;
    if (fs::exists(path, error)) {
      LV_RETURN_IF_ERROR(NodeAt(path).status());
      continue;
    }
    // A new directory gets a live name only; it becomes durable once its parent is synced with
    // SyncDirectory.
    LV_RETURN_IF_ERROR(real_.CreateDirectories(path));
    live_[path] = NewNode(true);
  }
  return Status::Ok();
}

Result<std::unique_ptr<WritableFile>> PowerLossDisk::NewFile(const fs::path& file) {
  std::lock_guard lock(mutex_);
  Step();
  const fs::path path = Normal(file);
  // The parent must be modelled or adoptable, or NotFound returns before any real file is made.
  LV_RETURN_IF_ERROR(NodeAt(path.parent_path()).status());
  // The real NewFile refuses an existing file, so the new node never takes over an existing name.
  LV_ASSIGN_OR_RETURN(std::unique_ptr<WritableFile> real, real_.NewFile(path));
  const NodeId id = NewNode(false);
  // The name survives Restart only after SyncDirectory on the parent, and its bytes only after
  // Sync; syncing the directory alone brings the file back empty.
  live_[path] = id;
  return std::unique_ptr<WritableFile>(std::make_unique<File>(*this, id, std::move(real)));
}

Result<std::unique_ptr<WritableFile>> PowerLossDisk::OpenForAppend(const fs::path& file) {
  std::lock_guard lock(mutex_);
  Step();
  const fs::path path = Normal(file);
  LV_RETURN_IF_ERROR(NodeAt(path.parent_path()).status());
  // Adopting an existing file reuses its node, so appends extend that node and a Restart without
  // Sync rolls back to its synced bytes.
  Result<NodeId> existing = NodeAt(path);
  // Only absence may continue; other lookup errors are returned.
  if (!existing.ok() && existing.status().code() != Code::kNotFound) return existing.status();
  LV_ASSIGN_OR_RETURN(std::unique_ptr<WritableFile> real, real_.OpenForAppend(path));
  const NodeId id = existing.ok() ? *existing : NewNode(false);
  live_[path] = id;
  return std::unique_ptr<WritableFile>(std::make_unique<File>(*this, id, std::move(real)));
}

Status PowerLossDisk::Rename(const fs::path& from, const fs::path& to) {
  std::lock_guard lock(mutex_);
  Step();
  const fs::path source = Normal(from);
  const fs::path target = Normal(to);
  LV_ASSIGN_OR_RETURN(const NodeId id, NodeAt(source));
  // Only file moves are modelled.
  if (nodes_.at(id).directory) return InvalidArgument("this disk moves files only");
  LV_RETURN_IF_ERROR(NodeAt(target.parent_path()).status());
  // A file replaced at `to` comes back if the replacement is not made durable.
  if (Result<NodeId> replaced = NodeAt(target);
      !replaced.ok() && replaced.status().code() != Code::kNotFound) {
    return replaced.status();
  }
  // The target was adopted above, so its durable name is recorded; if its directory is not synced
  // afterwards, Restart brings back the replaced file.
  LV_RETURN_IF_ERROR(real_.Rename(source, target));
  live_.erase(source);
  // The source's durable name stays in its old parent's synced_names. After renaming "/d/a/x" to
  // "/d/b/x" and syncing only "/d/b", both names are durable and Restart restores the file under
  // both as hard links.
  live_[target] = id;
  return Status::Ok();
}

Status PowerLossDisk::SyncDirectory(const fs::path& directory) {
  std::lock_guard lock(mutex_);
  Step();
  const fs::path path = Normal(directory);
  LV_ASSIGN_OR_RETURN(const NodeId id, NodeAt(path));
  if (!nodes_.at(id).directory) return InvalidArgument(path.string() + " is not a directory");
  std::map<std::string, NodeId> names;
  for (const auto& [name, node] : live_) {
    // Rebuilds the directory's synced_names wholesale from its live children, scanning all of
    // live_. Names created since become durable, names removed or renamed away stop being durable,
    // and root_ is skipped because a path such as "/" is its own parent.
    if (name != root_ && name.parent_path() == path) names[name.filename().string()] = node;
  }
  nodes_.at(id).synced_names = std::move(names);
  return Status::Ok();
}

Status PowerLossDisk::Remove(const fs::path& file) {
  std::lock_guard lock(mutex_);
  Step();
  const fs::path path = Normal(file);
  // Removing an absent name succeeds, as in PosixDisk; an existing real name is adopted first, so
  // its durable entry survives.
  if (Result<NodeId> removed = NodeAt(path); !removed.ok()) {
    return removed.status().code() == Code::kNotFound ? Status::Ok() : removed.status();
  }
  LV_RETURN_IF_ERROR(real_.Remove(path));
  // The node stays in nodes_ and in any synced_names, so without a later SyncDirectory on the
  // parent the file reappears on Restart.
  live_.erase(path);
  return Status::Ok();
}

Result<FileDescriptor> PowerLossDisk::OpenForRead(const fs::path& file) {
  std::lock_guard lock(mutex_);
  Step();
  // Reads go straight to the real disk, which holds the live state between restarts; they still
  // count as steps.
  return real_.OpenForRead(file);
}

std::optional<uint64_t> PowerLossDisk::FileSize(const fs::path& file) {
  std::lock_guard lock(mutex_);
  Step();
  return real_.FileSize(file);
}

std::vector<std::string> PowerLossDisk::ListFiles(const fs::path& directory) {
  std::lock_guard lock(mutex_);
  Step();
  return real_.ListFiles(directory);
}

std::map<fs::path, PowerLossDisk::NodeId> PowerLossDisk::DurableNames() const {
  std::map<fs::path, NodeId> durable;
  // Walks depth-first from the root through synced_names only, so a name under a directory that is
  // not itself durable is lost even when that directory lists it.
  std::vector<std::pair<fs::path, NodeId>> directories{{root_, kRootNode}};
  while (!directories.empty()) {
    const auto [directory, id] = directories.back();
    directories.pop_back();
    for (const auto& [name, child] : nodes_.at(id).synced_names) {
      durable[directory / name] = child;
      if (nodes_.at(child).directory) directories.emplace_back(directory / name, child);
    }
  }
  return durable;
}

Status PowerLossDisk::Materialise(const std::map<fs::path, NodeId>& durable) {
  // Names that are not durable go, children before their parents.
  for (auto name = live_.rbegin(); name != live_.rend(); ++name) {
    const auto kept = durable.find(name->first);
    if (name->first == root_ || (kept != durable.end() && kept->second == name->second)) continue;
    std::error_code error;
    fs::remove_all(name->first, error);
    if (error) return Internal("cannot remove " + name->first.string() + ": " + error.message());
  }
  // Durable names come back with their synced bytes; a file with several names gets links.
  std::map<NodeId, fs::path> restored;
  for (const auto& [path, id] : durable) {
    Node& node = nodes_.at(id);
    std::error_code error;
    if (node.directory) {
      fs::create_directory(path, error);
    } else if (fs::remove(path, error); !error) {
      node.bytes = node.synced_bytes;
      // Later names of the same node become hard links to its first restored path, so they share
      // one file as they did before the loss.
      if (const auto first = restored.find(id); first != restored.end()) {
        fs::create_hard_link(first->second, path, error);
      } else {
        LV_RETURN_IF_ERROR(WriteRealFile(path, node.bytes));
      }
    }
    if (error) return Internal("cannot restore " + path.string() + ": " + error.message());
    // emplace keeps the first path recorded for each node.
    restored.emplace(id, path);
  }
  // The durable names become the live tree.
  live_ = durable;
  live_[root_] = kRootNode;
  // Nodes without a durable name are gone for good.
  std::erase_if(nodes_, [&](const auto& node) {
    // The root survives even though it is never in restored.
    return node.first != kRootNode && !restored.contains(node.first);
  });
  return Status::Ok();
}

}  // namespace lyravine::files
