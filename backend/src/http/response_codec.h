// JSON text of answers. Documents are written from their stored typed JSON without decoding it
// again:
//   {"path":"users/u1","exists":true,"fields":{...},"createTime":µs,"updateTime":µs,"version":n}
//   {"path":"users/u1","exists":false,"version":0}
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/status.h"
#include "docs/database.h"

namespace lyravine::http {

void AppendDocument(std::string& out, const Document& document);
void AppendAbsentDocument(std::string& out, const ResourcePath& path);
void AppendDocumentRead(std::string& out, const docs::DocumentRead& read);

// {"documents":[...]}
std::string EncodeDocuments(const std::vector<Document>& documents);
std::string EncodeDocumentReads(const std::vector<docs::DocumentRead>& reads);

std::string EncodeCount(int64_t count);
std::string EncodeCommitResult(const docs::CommitResult& result);

// {"code":"not-found","message":"..."}
std::string EncodeError(const Status& status);

// The part of a snapshot message after its id, shared by every listener of one snapshot:
//   "version":v,"readTime":µs,"document":{...}}            (a document target)
//   "version":v,"readTime":µs,"documents":[...],"changes":[...]}   (a query target)
// `document_target` is the listened document, or nullptr for a query target.
std::string EncodeSnapshotBody(const docs::Snapshot& snapshot, const ResourcePath* document_target);

}  // namespace lyravine::http
