// Plans: a query runs on one index range and re-checks every candidate.
//
//   - Ordered by a field: the value index of the first order field, bounded by the filters on
//     it and by the cursors, in the order's direction. Entries with the same key form a group
//     that is sorted by the remaining order; groups arrive in order. When no filter bounds
//     that field, each equality-like filter is probed first: one that selects at most
//     kEqualityProbeLimit entries drives instead, and its documents are sorted in memory.
//   - Ordered by id alone: the index of the equality-like filter with the fewest keys, whose
//     entries under one key come in id order (several keys are merged by id); without such a
//     filter, the collection itself in id order, bounded by the id cursors.
//   - limitToLast runs the reversed order and reverses the result.
#include "query/executor.h"

#include <algorithm>
#include <cstdint>

#include "query/collector.h"
#include "query/index_ranges.h"
#include "store/index_encoding.h"

namespace lyravine::query {
namespace {

// Index entries an equality filter may select before the order field's index is preferred.
constexpr std::size_t kEqualityProbeLimit = 1000;

using store::ScanDirection;

ScanDirection ScanOf(Direction direction) {
  return direction == Direction::kAscending ? ScanDirection::kForward : ScanDirection::kBackward;
}

// The ids under `keys`, ascending and without duplicates, unless there are more than `cap`
// entries: then `complete` is false and `ids` holds only part of them.
struct IdList {
  std::vector<std::string> ids;
  bool complete = true;
};

Result<IdList> CollectIds(store::ReadView& view, const ResourcePath& collection,
                          const EqualityKeys& keys, std::size_t cap) {
  IdList list;
  for (const std::string& key : keys.keys) {
    const store::KeyRange range{store::KeyBound{key, true}, store::KeyBound{key, true}};
    LV_RETURN_IF_ERROR(view.ScanIndex(collection, keys.field, keys.kind, range,
                                      ScanDirection::kForward,
                                      [&](std::string_view, std::string_view id) {
                                        list.complete = list.ids.size() < cap;
                                        if (list.complete) list.ids.emplace_back(id);
                                        return list.complete;
                                      }));
    if (!list.complete) return list;
  }
  std::sort(list.ids.begin(), list.ids.end());
  list.ids.erase(std::unique(list.ids.begin(), list.ids.end()), list.ids.end());
  return list;
}

Status RunByIdOrder(store::ReadView& view, const Target& target, Collector& collector) {
  const ResourcePath& collection = target.query.collection;
  const store::IdRange ids = IdRangeOf(target);
  const ScanDirection direction = ScanOf(target.ordering.id_direction);
  std::optional<EqualityKeys> best;
  for (const Filter& filter : target.query.filters) {
    std::optional<EqualityKeys> keys = EqualityKeysOf(filter);
    if (keys && (!best || keys->keys.size() < best->keys.size())) best = std::move(keys);
  }
  Status status;
  if (!best) {
    LV_RETURN_IF_ERROR(
        view.ScanCollection(collection, ids, direction, [&](store::StoredDocument&& stored) {
          status = collector.AddStored(std::move(stored));
          return status.ok() && !collector.EndGroup();
        }));
    return status;
  }
  // Returns whether to go on; ids before the cursor are skipped, ids past it end the scan.
  const int toward_end = direction == ScanDirection::kForward ? 1 : -1;
  auto visit = [&](std::string_view id) {
    const int position = PositionInRange(ids, id) * toward_end;
    if (position != 0) return position < 0;
    status = collector.AddId(id);
    return status.ok() && !collector.EndGroup();
  };
  if (best->keys.size() == 1) {
    const store::KeyRange range{store::KeyBound{best->keys[0], true},
                                store::KeyBound{best->keys[0], true}};
    LV_RETURN_IF_ERROR(
        view.ScanIndex(collection, best->field, best->kind, range, direction,
                       [&](std::string_view, std::string_view id) { return visit(id); }));
    return status;
  }
  LV_ASSIGN_OR_RETURN(IdList all, CollectIds(view, collection, *best, SIZE_MAX));
  if (direction == ScanDirection::kBackward) std::reverse(all.ids.begin(), all.ids.end());
  for (const std::string& id : all.ids) {
    if (!visit(id)) break;
  }
  return status;
}

// Drives by a selective equality filter when one is found; true when it did.
Result<bool> TryEqualityProbe(store::ReadView& view, const Target& target, Collector& collector) {
  for (const Filter& filter : target.query.filters) {
    const std::optional<EqualityKeys> keys = EqualityKeysOf(filter);
    if (!keys) continue;
    LV_ASSIGN_OR_RETURN(IdList list,
                        CollectIds(view, target.query.collection, *keys, kEqualityProbeLimit));
    if (!list.complete) continue;
    for (const std::string& id : list.ids) LV_RETURN_IF_ERROR(collector.AddId(id));
    return true;
  }
  return false;
}

Status RunByOrderField(store::ReadView& view, const Target& target, Collector& collector) {
  const OrderFieldRange range = RangeOfFirstOrderField(target);
  if (!range.bounded_by_filters) {
    LV_ASSIGN_OR_RETURN(bool done, TryEqualityProbe(view, target, collector));
    if (done) return Status::Ok();
  }
  const OrderBy& first = target.ordering.fields.front();
  // With one order field whose direction the id shares, entries under an uncut key already
  // come in query order, so each is a group of its own and the scan can stop at the limit.
  const bool entries_in_order =
      target.ordering.fields.size() == 1 && first.direction == target.ordering.id_direction;
  std::string group_key;
  bool first_entry = true;
  Status status;
  LV_RETURN_IF_ERROR(view.ScanIndex(
      target.query.collection, first.field.ToString(), store::IndexKind::kValue, range.range,
      ScanOf(first.direction), [&](std::string_view key, std::string_view id) {
        const bool new_group =
            key != group_key || (entries_in_order && !store::MayBeTruncated(key));
        if (!first_entry && new_group && collector.EndGroup()) return false;
        first_entry = false;
        group_key.assign(key);
        status = collector.AddId(id);
        return status.ok();
      }));
  return status;
}

Result<std::vector<Document>> Execute(store::ReadView& view, const Target& target) {
  if (target.limit && *target.limit == 0) return std::vector<Document>();
  Collector collector(view, target);
  LV_RETURN_IF_ERROR(target.ordering.fields.empty() ? RunByIdOrder(view, target, collector)
                                                    : RunByOrderField(view, target, collector));
  return std::move(collector).Finish();
}

}  // namespace

Result<std::vector<Document>> RunQuery(store::ReadView& view, const Query& query) {
  Target target{query, OrderingOf(query), query.start, query.end, query.limit};
  if (query.limit_to_last) {
    target.ordering = Reversed(target.ordering);
    std::swap(target.start, target.end);
  }
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, Execute(view, target));
  if (query.limit_to_last) std::reverse(documents.begin(), documents.end());
  return documents;
}

Result<int64_t> CountQuery(store::ReadView& view, const Query& query) {
  LV_ASSIGN_OR_RETURN(std::vector<Document> documents, RunQuery(view, query));
  return static_cast<int64_t>(documents.size());
}

Result<std::vector<Document>> ListCollection(store::ReadView& view,
                                             const ResourcePath& collection) {
  std::vector<Document> documents;
  Status status;
  LV_RETURN_IF_ERROR(view.ScanCollection(collection, {}, ScanDirection::kForward,
                                         [&](store::StoredDocument&& stored) {
                                           auto document = store::DecodeStored(std::move(stored));
                                           if (!document.ok()) status = document.status();
                                           if (status.ok()) {
                                             documents.push_back(std::move(document).value());
                                           }
                                           return status.ok();
                                         }));
  LV_RETURN_IF_ERROR(status);
  return documents;
}

}  // namespace lyravine::query
