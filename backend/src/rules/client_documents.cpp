/*
 * Serves client calls against the document database under the access rules. A document read
 * fetches first, checks the rule against what is stored, then strips hidden fields. Lists, queries
 * and counts are checked from the query before they run. Commits pass a guard that the database
 * calls per commit check, and they mask condition failures on documents the caller may not read.
 * Listens are checked when they start and again for each snapshot. Service callers skip every
 * check and every hiding step.
 */
#include "rules/client_documents.h"

#include <utility>

#include "core/value_codec.h"

namespace lyravine::rules {
namespace {

// The codes a commit fails with when a stored document does not meet what a write expects.
bool IsPreconditionFailure(Code code) {
  // The failures a write's condition on stored state can produce; CommitAsync may answer these
  // with its refusal instead.
  return code == Code::kNotFound || code == Code::kAlreadyExists || code == Code::kAborted ||
         code == Code::kFailedPrecondition;
}

// Writes that fail on the stored state: updates (the document must exist) and writes with an
// existence or version condition.
bool DependsOnStoredState(const docs::Write& write) {
  // A plain set with no precondition succeeds whether or not the document exists, so its outcome
  // reveals nothing and needs no read check.
  return write.kind == docs::Write::Kind::kUpdate || write.kind == docs::Write::Kind::kVerify ||
         write.precondition.exists.has_value() || write.precondition.version.has_value();
}

}  // namespace

Result<docs::DocumentRead> ClientDocuments::Get(const auth::Caller& caller,
                                                const ResourcePath& document) {
  // Fetched before the check because the rule judges the stored document, or nullptr when it is
  // absent; a database error returns before any rule runs.
  LV_ASSIGN_OR_RETURN(docs::DocumentRead read, database_.Get(document));
  if (caller.service) return read;
  DatabaseLookup lookup(database_);
  LV_RETURN_IF_ERROR(rules_.CheckRead(caller, Access::kGet, document,
                                      read.document ? &*read.document : nullptr, lookup));
  if (read.document) Hide(caller, *read.document, lookup);
  return read;
}

Result<std::vector<docs::DocumentRead>> ClientDocuments::GetAll(
    const auth::Caller& caller, const std::vector<ResourcePath>& documents) {
  LV_ASSIGN_OR_RETURN(std::vector<docs::DocumentRead> reads, database_.GetAll(documents));
  if (caller.service) return reads;
  DatabaseLookup lookup(database_);
  for (docs::DocumentRead& read : reads) {
    // One refused path fails the whole batch, and none of the reads are returned.
    LV_RETURN_IF_ERROR(rules_.CheckRead(caller, Access::kGet, read.path,
                                        read.document ? &*read.document : nullptr, lookup));
    if (read.document) Hide(caller, *read.document, lookup);
  }
  return reads;
}

Result<std::vector<Document>> ClientDocuments::List(const auth::Caller& caller,
                                                    const ResourcePath& collection) {
  // A listing is posed as a query with only the collection set, so List and RunQuery are decided
  // by the same CheckList.
  query::Query listing;
  listing.collection = collection;
  if (!caller.service) {
    DatabaseLookup lookup(database_);
    LV_RETURN_IF_ERROR(rules_.CheckList(caller, listing, lookup));
  }
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, database_.List(collection));
  // HideAll itself returns early for service callers.
  HideAll(caller, documents);
  return documents;
}

Result<std::vector<Document>> ClientDocuments::RunQuery(const auth::Caller& caller,
                                                        const query::Query& query) {
  if (!caller.service) {
    DatabaseLookup lookup(database_);
    LV_RETURN_IF_ERROR(rules_.CheckList(caller, query, lookup));
  }
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, database_.RunQuery(query));
  HideAll(caller, documents);
  return documents;
}

Result<int64_t> ClientDocuments::Count(const auth::Caller& caller, const query::Query& query) {
  if (!caller.service) {
    DatabaseLookup lookup(database_);
    LV_RETURN_IF_ERROR(rules_.CheckList(caller, query, lookup));
  }
  // Only a number comes back, so there are no fields to hide.
  return database_.Count(query);
}

void ClientDocuments::CommitAsync(const auth::Caller& caller, std::vector<docs::Write> writes,
                                  std::function<void(Result<docs::CommitResult>)> done) {
  // Service commits have no read pre-check and no guard, and their errors reach `done` unmasked.
  if (caller.service) return database_.CommitAsync(std::move(writes), std::move(done));
  // Decided before the commit, on this thread: the answer for a failed condition must not
  // depend on whether the document was there, so it is the refusal for every document the
  // caller may not read.
  std::optional<Status> refusal;
  {
    DatabaseLookup lookup(database_);
    for (const docs::Write& write : writes) {
      if (!DependsOnStoredState(write)) continue;
      // The caller's read access to the document as it is now stored; the first write that fails
      // this sets the refusal and ends the loop.
      if (!rules_.CheckRead(caller, Access::kGet, write.path, lookup.Get(write.path), lookup)
               .ok()) {
        // Phrased as an update refusal of that path, whatever kind the write is.
        refusal = PermissionDenied(Access::kUpdate, write.path);
        break;
      }
    }
  }
  // The guard runs later on the writer thread, so it keeps its own copy of the caller.
  docs::CommitGuard guard = [&rules = rules_, caller](const docs::CommitCheck& check) {
    return rules.CheckCommit(caller, check);
  };
  auto answer = [refusal = std::move(refusal),
                 done = std::move(done)](Result<docs::CommitResult> result) {
    // Example: an update of an absent document the caller may not read fails with kNotFound and is
    // answered with the refusal. If the caller may read it, refusal is empty and kNotFound passes
    // through. Other failures, such as a guard refusal, always pass through.
    if (!result.ok() && refusal && IsPreconditionFailure(result.status().code())) {
      return done(*refusal);
    }
    done(std::move(result));
  };
  database_.CommitGuardedAsync(std::move(writes), std::move(guard), std::move(answer));
}

Status ClientDocuments::CheckListen(const auth::Caller& caller, const docs::ListenTarget& target) {
  // A target without a query is allowed to start; each of its snapshots is then decided by
  // CheckSnapshot.
  if (caller.service || !target.query) return Status();
  DatabaseLookup lookup(database_);
  return rules_.CheckList(caller, *target.query, lookup);
}

Status ClientDocuments::CheckSnapshot(const auth::Caller& caller, const docs::ListenTarget& target,
                                      const docs::Snapshot& snapshot) {
  if (caller.service) return Status();
  DatabaseLookup lookup(database_);
  if (target.document) {
    return rules_.CheckRead(caller, Access::kGet, *target.document,
                            snapshot.document ? &*snapshot.document : nullptr, lookup);
  }
  // Reached only without a document target, and it dereferences target.query, so a target must
  // carry one of the two.
  return rules_.CheckList(caller, *target.query, lookup);
}

std::shared_ptr<const docs::Snapshot> ClientDocuments::Visible(
    const auth::Caller& caller, std::shared_ptr<const docs::Snapshot> snapshot) {
  if (caller.service) return snapshot;
  DatabaseLookup lookup(database_);
  std::shared_ptr<docs::Snapshot> copy;
  auto hide_in_copy = [&](const Document& document, auto&& field_of_copy) {
    // Hide asks HiddenFields again on the copy; this first call only avoids copying when nothing
    // is hidden.
    if (rules_.HiddenFields(caller, document, lookup).empty()) return;
    // The copy is made at the first document with hidden fields and reused for the rest; the
    // shared snapshot is never changed.
    if (!copy) copy = std::make_shared<docs::Snapshot>(*snapshot);
    Hide(caller, field_of_copy(*copy), lookup);
  };
  if (snapshot->document) {
    hide_in_copy(*snapshot->document, [](docs::Snapshot& s) -> Document& { return *s.document; });
  }
  for (std::size_t i = 0; i < snapshot->documents.size(); ++i) {
    hide_in_copy(snapshot->documents[i],
                 [i](docs::Snapshot& s) -> Document& { return s.documents[i]; });
  }
  // Nothing was hidden, so the caller gets the same shared snapshot with no allocation.
  if (!copy) return snapshot;
  return copy;
}

bool ClientDocuments::Hide(const auth::Caller& caller, Document& document, Lookup& lookup) {
  const std::vector<std::string> hidden = rules_.HiddenFields(caller, document, lookup);
  for (const std::string& name : hidden) document.fields.erase(name);
  // Answers reuse the stored encoding, which still holds them.
  if (!hidden.empty()) document.fields_json = EncodeFields(document.fields);
  return !hidden.empty();
}

void ClientDocuments::HideAll(const auth::Caller& caller, std::vector<Document>& documents) {
  if (caller.service) return;
  DatabaseLookup lookup(database_);
  // One lookup serves every document of the batch.
  for (Document& document : documents) Hide(caller, document, lookup);
}

}  // namespace lyravine::rules
