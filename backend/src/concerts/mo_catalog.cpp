/*
 * Parses a gettext binary message catalogue into a map from each original string to its
 * translation. ParseMoCatalog reads the 20-byte header and picks the byte order from how the magic
 * number reads. It then walks the two tables of 8-byte (length, offset) entries in step through
 * CatalogReader, which bounds-checks every read. ReadMoCatalog loads a file and hands its bytes
 * over.
 */
#include "concerts/mo_catalog.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

namespace lyravine::concerts {
namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kSwappedMagic = 0xde120495;
constexpr std::size_t kHeaderBytes = 20;  // magic, revision, count, two table offsets

class CatalogReader {
 public:
  CatalogReader(std::string_view bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

  std::optional<uint32_t> Word(std::size_t offset) const {
    // Subtracting instead of adding keeps the check from overflowing for offsets near the top of
    // size_t.
    if (offset > bytes_.size() || bytes_.size() - offset < 4) return std::nullopt;
    uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // Unswapped, the bytes are taken last to first, so the word reads little-endian.
      const auto byte = static_cast<uint8_t>(bytes_[offset + (swapped_ ? i : 3 - i)]);
      word = (word << 8) | byte;
    }
    return word;
  }

  // The string the table entry at `entry` (length, offset) names.
  std::optional<std::string_view> String(std::size_t entry) const {
    const std::optional<uint32_t> length = Word(entry);
    const std::optional<uint32_t> offset = Word(entry + 4);
    if (!length || !offset || *offset > bytes_.size() || bytes_.size() - *offset < *length) {
      return std::nullopt;
    }
    return bytes_.substr(*offset, *length);
  }

 private:
  std::string_view bytes_;
  bool swapped_;  // big-endian words
};

}  // namespace

Result<std::map<std::string, std::string>> ParseMoCatalog(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes) return InvalidArgument("not a message catalogue: too short");
  // Read little-endian, a big-endian file's magic comes out as kSwappedMagic, which selects
  // swapped reading.
  const uint32_t magic = CatalogReader(bytes, false).Word(0).value_or(0);
  if (magic != kMagic && magic != kSwappedMagic) {
    return InvalidArgument("not a message catalogue: wrong magic number");
  }
  const CatalogReader reader(bytes, magic == kSwappedMagic);
  // The header is there (checked above), so these words are.
  const uint32_t count = reader.Word(8).value_or(0);
  const std::size_t originals = reader.Word(12).value_or(0);
  const std::size_t translations = reader.Word(16).value_or(0);
  std::map<std::string, std::string> catalog;
  for (uint32_t index = 0; index < count; ++index) {
    // Each entry sits at table + 8 × index; with originals at 28 and index 2, length and offset
    // are read at 44 and 48.
    const std::optional<std::string_view> id = reader.String(originals + std::size_t{index} * 8);
    const std::optional<std::string_view> text =
        reader.String(translations + std::size_t{index} * 8);
    if (!id || !text) {
      return InvalidArgument("message catalogue entry " + std::to_string(index) +
                             " points outside the file");
    }
    // An empty original, the catalogue's header entry, is skipped; emplace keeps the first
    // translation of a repeated original.
    if (!id->empty()) catalog.emplace(*id, *text);
  }
  return catalog;
}

Result<std::map<std::string, std::string>> ReadMoCatalog(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // NotFound lets callers tell a missing catalogue from a broken one.
  if (!file) return NotFound("cannot open " + path);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return Status(Code::kInternal, "cannot read " + path);
  return ParseMoCatalog(bytes);
}

}  // namespace lyravine::concerts
