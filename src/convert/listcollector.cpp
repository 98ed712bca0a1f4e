/*
 * Gathers each record's block into its named list, stored in ChunkedText. A sorted list also keeps
 * one Entry per record, holding where the block lies and the record's key. add files each record
 * and keeps track of which record would head the list, taking that record's head and tail. finish
 * sorts each list stably, hands its page out through pieces(), and empties the collector.
 */
#include "convert/listcollector.h"

#include "text/failure.h"
#include "text/shown.h"

namespace folimar {

void ListCollector::fillHeadTail(List& list, const HeadTail& headTail) {
  list.head.clear();
  list.tail.clear();
  headTail(list.head, list.tail);
}

ListCollector::Entry ListCollector::entryFor(List& list, std::u16string_view sortKey, std::string_view block) const {
  // Sizes past what the uint32 fields hold are refused. A text key must stay below kNumericKey,
  // since that value marks a numeric key.
  if (block.size() > kNumericKey || sortKey.size() >= kNumericKey)
    throw Failure("一覧ページ" + quotedName(list.name) + " のブロックか並べ替えの値が大きすぎます");
  Entry entry;
  entry.block = list.blocks.append(block);
  entry.blockSize = static_cast<std::uint32_t>(block.size());
  SortValue value = sortValueOf(sortKey);
  // A numeric key leaves keySize at kNumericKey, which valueOf reads back as a number.
  if (value.numeric) {
    entry.key.number = value.number;
    return entry;
  }
  entry.keySize = static_cast<std::uint32_t>(sortKey.size());
  entry.key.text = list.keyTexts.append(sortKey);
  return entry;
}

SortValue ListCollector::valueOf(const List& list, const Entry& entry) const {
  if (entry.keySize == kNumericKey) return {true, entry.key.number, {}};
  return {false, 0, list.keyTexts.at(entry.key.text, entry.keySize)};
}

void ListCollector::add(std::u16string_view listName, std::u16string_view sortKey, std::string_view block,
                        const HeadTail& headTail) {
  if (listName.empty()) return;
  auto [at, isNew] = listIndex_.try_emplace(std::u16string(listName), lists_.size());
  if (isNew) {
    lists_.emplace_back();
    lists_.back().name = listName;
  }
  List& list = lists_[at->second];
  // Unsorted, the record that first named the list gives head and tail, and later blocks are only
  // appended.
  if (!order_) {
    if (isNew) fillHeadTail(list, headTail);
    list.blocks.append(block);
    return;
  }
  list.entries.push_back(entryFor(list, sortKey, block));
  // Equal keys keep the earlier record first, as the stable sort at the end does.
  if (isNew || goesBefore(valueOf(list, list.entries.back()), valueOf(list, list.entries[list.first]), *order_)) {
    // first now indexes the entry that sorts first so far, and its head and tail replace the
    // earlier ones.
    list.first = list.entries.size() - 1;
    fillHeadTail(list, headTail);
  }
}

void ListCollector::pieces(const List& list, const std::function<void(std::string_view)>& take) const {
  take(list.head);
  if (!order_) {
    list.blocks.forEachChunk(take);
  } else {
    // Records that stay in the order they came lie side by side: one piece, not one each.
    TextSpot start{};
    std::size_t size = 0;
    for (const Entry& entry : list.entries) {
      // A block that continues right where the current piece ends in storage joins it, so blocks
      // that came in order and stayed in order are taken as one view.
      if (size > 0 && ChunkedText<char>::runsOn(start, size, entry.block)) {
        size += entry.blockSize;
        continue;
      }
      if (size > 0) take(list.blocks.at(start, size));
      start = entry.block;
      size = entry.blockSize;
    }
    if (size > 0) take(list.blocks.at(start, size));
  }
  take(list.tail);
}

void ListCollector::finish(const TakePage& take) {
  for (List& list : lists_) {
    if (order_)
      sortStable(list.entries.begin(), list.entries.end(), *order_,
                 [&](const Entry& entry) { return valueOf(list, entry); });
    take(list.name, [&](const std::function<void(std::string_view)>& piece) { pieces(list, piece); });
    // Resetting the list frees its blocks and keys as soon as its page is taken, before the next
    // list is handed out.
    list = List();
  }
  lists_.clear();
  listIndex_.clear();
}

}  // namespace folimar
