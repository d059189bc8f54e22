#include "rules/client_documents.h"

#include <utility>

namespace lyravine::rules {

Result<docs::DocumentRead> ClientDocuments::Get(const auth::Caller& caller,
                                                const ResourcePath& document) {
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(document));
  if (caller.service) return read;
  DatabaseLookup lookup(database_);
  LV_RETURN_IF_ERROR(rules_.CheckRead(caller, Access::kGet, document,
                                      read.document ? &*read.document : nullptr, lookup));
  return read;
}

Result<std::vector<docs::DocumentRead>> ClientDocuments::GetAll(
    const auth::Caller& caller, const std::vector<ResourcePath>& documents) {
  LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads, database_.GetAll(documents));
  if (caller.service) return reads;
  DatabaseLookup lookup(database_);
  for (const docs::DocumentRead& read : reads) {
    LV_RETURN_IF_ERROR(rules_.CheckRead(caller, Access::kGet, read.path,
                                        read.document ? &*read.document : nullptr, lookup));
  }
  return reads;
}

Result<std::vector<Document>> ClientDocuments::List(const auth::Caller& caller,
                                                    const ResourcePath& collection) {
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, database_.List(collection));
  LV_RETURN_IF_ERROR(CheckDocuments(caller, documents));
  return documents;
}

Result<std::vector<Document>> ClientDocuments::RunQuery(const auth::Caller& caller,
                                                        const query::Query& query) {
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, database_.RunQuery(query));
  LV_RETURN_IF_ERROR(CheckDocuments(caller, documents));
  return documents;
}

Result<int64_t> ClientDocuments::Count(const auth::Caller& caller, const query::Query& query) {
  if (caller.service) return database_.Count(query);
  // A count tells about documents, so the caller must be able to read every one it counts.
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, RunQuery(caller, query));
  return static_cast<int64_t>(documents.size());
}

void ClientDocuments::CommitAsync(const auth::Caller& caller, std::vector<docs::Write> writes,
                                  std::function<void(Result<docs::CommitResult>)> done) {
  if (caller.service) return database_.CommitAsync(std::move(writes), std::move(done));
  // The guard runs later on the writer thread, so it keeps its own copy of the caller.
  docs::CommitGuard guard = [&rules = rules_, caller](const docs::CommitCheck& check) {
    return rules.CheckCommit(caller, check);
  };
  database_.CommitGuardedAsync(std::move(writes), std::move(guard), std::move(done));
}

Status ClientDocuments::CheckSnapshot(const auth::Caller& caller, const docs::ListenTarget& target,
                                      const docs::Snapshot& snapshot) {
  if (caller.service) return Status();
  DatabaseLookup lookup(database_);
  if (target.document) {
    return rules_.CheckRead(caller, Access::kGet, *target.document,
                            snapshot.document ? &*snapshot.document : nullptr, lookup);
  }
  for (const docs::DocumentChange& change : snapshot.changes) {
    if (change.type == docs::DocumentChange::Type::kRemoved) continue;
    const Document& document = snapshot.documents[static_cast<std::size_t>(change.new_index)];
    LV_RETURN_IF_ERROR(rules_.CheckRead(caller, Access::kList, document.path, &document, lookup));
  }
  return Status();
}

Status ClientDocuments::CheckDocuments(const auth::Caller& caller,
                                       const std::vector<Document>& documents) {
  if (caller.service) return Status();
  DatabaseLookup lookup(database_);
  for (const Document& document : documents) {
    LV_RETURN_IF_ERROR(rules_.CheckRead(caller, Access::kList, document.path, &document, lookup));
  }
  return Status();
}

}  // namespace lyravine::rules
