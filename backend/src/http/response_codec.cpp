/*
 * Builds response JSON by appending text directly to strings rather than building a JSON tree.
 * Documents splice their stored fields JSON in as it is. Absent documents get a short object with
 * exists false. Lists, counts, commit results, errors and snapshot bodies are wrapped around these
 * pieces. Error messages are repaired to valid UTF-8 first, because they may quote client input.
 */
#include "http/response_codec.h"

#include "core/resource_path.h"
#include "core/value_codec.h"

namespace lyravine::http {
namespace {

// Messages may quote a cut piece of what the client sent; invalid UTF-8 in them becomes U+FFFD
// so that the answer stays valid JSON for every client.
std::string ToValidUtf8(std::string_view text) {
  // Valid input, the common case, is copied without scanning it byte by byte.
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The sequence length is guessed from the lead byte. A stray continuation byte (0x80 to 0xBF)
    // is given length 2, so its piece then fails validation and is replaced.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::string_view piece = text.substr(i, length);
    // A piece cut short at the end of the text, or one that fails validation, is replaced.
    if (piece.size() == length && IsValidUtf8(piece)) {
      out += piece;
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a valid character that follows is kept. For "\xE2\x9C\"", the
      // first three bytes fail and E2 becomes U+FFFD. Then "\x9C\"" fails and 9C becomes U+FFFD.
      // The quote survives.
      ++i;
    }
  }
  return out;
}

// The object is left open after the path; each caller appends its own members and the closing
// brace.
void AppendPath(std::string& out, const ResourcePath& path) {
  out += R"({"path":)";
  AppendJsonString(out, path.ToString());
}

std::string_view ChangeTypeName(docs::DocumentChange::Type type) {
  switch (type) {
    case docs::DocumentChange::Type::kAdded:
      return "added";
    case docs::DocumentChange::Type::kModified:
      return "modified";
    case docs::DocumentChange::Type::kRemoved:
      return "removed";
  }
  // This covers values outside the three enumerators, which the switch does not handle.
  return "modified";
}

void AppendChange(std::string& out, const docs::DocumentChange& change) {
  out += R"({"type":")";
  out += ChangeTypeName(change.type);
  out += R"(","path":)";
  AppendJsonString(out, change.path.ToString());
  out += R"(,"oldIndex":)";
  out += std::to_string(change.old_index);
  out += R"(,"newIndex":)";
  out += std::to_string(change.new_index);
  out += '}';
}

}  // namespace

void AppendDocument(std::string& out, const Document& document) {
  AppendPath(out, document.path);
  out += R"(,"exists":true,"fields":)";
  // The stored fields text is inserted without being parsed or re-encoded, so it must already be
  // valid JSON.
  out += document.fields_json;
  out += R"(,"createTime":)";
  out += std::to_string(document.create_time.micros);
  out += R"(,"updateTime":)";
  out += std::to_string(document.update_time.micros);
  out += R"(,"version":)";
  out += std::to_string(document.version);
  out += '}';
}

void AppendAbsentDocument(std::string& out, const ResourcePath& path) {
  AppendPath(out, path);
  // An absent document reports version 0 and carries no fields or times.
  out += R"(,"exists":false,"version":0})";
}

void AppendDocumentRead(std::string& out, const docs::DocumentRead& read) {
  if (read.document) {
    AppendDocument(out, *read.document);
  } else {
    AppendAbsentDocument(out, read.path);
  }
}

std::string EncodeDocuments(const std::vector<Document>& documents) {
  std::string out = R"({"documents":[)";
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (i > 0) out += ',';
    AppendDocument(out, documents[i]);
  }
  out += "]}";
  return out;
}

std::string EncodeDocumentReads(const std::vector<docs::DocumentRead>& reads) {
  std::string out = R"({"documents":[)";
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (i > 0) out += ',';
    AppendDocumentRead(out, reads[i]);
  }
  out += "]}";
  return out;
}

std::string EncodeCount(int64_t count) { return R"({"count":)" + std::to_string(count) + "}"; }

std::string EncodeCommitResult(const docs::CommitResult& result) {
  return R"({"version":)" + std::to_string(result.version) + R"(,"commitTime":)" +
         std::to_string(result.commit_time.micros) + "}";
}

std::string EncodeError(const Status& status) {
  std::string out = R"({"code":")";
  out += CodeName(status.code());
  out += R"(","message":)";
  AppendJsonString(out, ToValidUtf8(status.message()));
  out += '}';
  return out;
}

std::string EncodeSnapshotBody(const docs::Snapshot& snapshot,
                               const ResourcePath* document_target) {
  // The body opens with no '{' because the per-listener id is written ahead of it. The test
  // prepends "{" to parse it.
  std::string out = R"("version":)" + std::to_string(snapshot.version) + R"(,"readTime":)" +
                    std::to_string(snapshot.read_time.micros);
  // A document target writes a single "document" member, present or absent, and stops there. Its
  // "documents" and "changes" are never written.
  if (document_target != nullptr) {
    out += R"(,"document":)";
    if (snapshot.document) {
      AppendDocument(out, *snapshot.document);
    } else {
      AppendAbsentDocument(out, *document_target);
    }
    out += '}';
    return out;
  }
  out += R"(,"documents":[)";
  for (std::size_t i = 0; i < snapshot.documents.size(); ++i) {
    if (i > 0) out += ',';
    AppendDocument(out, snapshot.documents[i]);
  }
  out += R"(],"changes":[)";
  for (std::size_t i = 0; i < snapshot.changes.size(); ++i) {
    if (i > 0) out += ',';
    AppendChange(out, snapshot.changes[i]);
  }
  out += "]}";
  return out;
}

}  // namespace lyravine::http
