#include "convert/listcollector.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "text/failure.h"
#include "text/shown.h"

namespace folimar {
namespace {

constexpr std::size_t kMaxPiece = std::numeric_limits<std::uint32_t>::max();
// A list's blocks move to make room only while they fit in this; a longer list costs at most
// one chunk of this size beyond its blocks.
constexpr std::size_t kMaxChunk = std::size_t{1} << 20;

}  // namespace

void ListCollector::fillHeadTail(List& list, const HeadTail& headTail) {
  list.head.clear();
  list.tail.clear();
  headTail(list.head, list.tail);
}

ListCollector::Spot ListCollector::keepBlock(List& list, std::string_view block) {
  if (list.moreBlocks.empty() && (list.blocks.empty() || list.blocks.size() + block.size() <= kMaxChunk)) {
    Spot spot{0, static_cast<std::uint32_t>(list.blocks.size())};
    list.blocks += block;
    return spot;
  }
  if (list.moreBlocks.empty() || (!list.moreBlocks.back().empty() &&
                                  list.moreBlocks.back().capacity() - list.moreBlocks.back().size() < block.size())) {
    // Reserved, not filled: only what the blocks fill is ever touched.
    list.moreBlocks.emplace_back().reserve(std::max(block.size(), kMaxChunk));
  }
  std::string& last = list.moreBlocks.back();
  Spot spot{static_cast<std::uint32_t>(list.moreBlocks.size()), static_cast<std::uint32_t>(last.size())};
  last += block;
  return spot;
}

ListCollector::Entry ListCollector::entryFor(List& list, std::u16string_view sortKey, Spot block,
                                             std::size_t blockSize) const {
  Entry entry;
  entry.block = block;
  entry.blockSize = static_cast<std::uint32_t>(blockSize);
  SortValue value = sortValueOf(sortKey);
  entry.numeric = value.numeric;
  if (value.numeric) {
    entry.key.number = value.number;
    return entry;
  }
  entry.key.text = {static_cast<std::uint32_t>(list.keyTexts.size()), static_cast<std::uint32_t>(sortKey.size())};
  list.keyTexts += sortKey;
  return entry;
}

SortValue ListCollector::valueOf(const List& list, const Entry& entry) const {
  if (entry.numeric) return {true, entry.key.number, {}};
  return {false, 0, std::u16string_view(list.keyTexts).substr(entry.key.text.start, entry.key.text.size)};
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
  if (!order_) {
    if (isNew) fillHeadTail(list, headTail);
    keepBlock(list, block);
    return;
  }
  if (block.size() > kMaxPiece || sortKey.size() > kMaxPiece || list.keyTexts.size() > kMaxPiece - sortKey.size())
    throw Failure("一覧ページ" + quotedName(list.name) + " のブロックか並べ替えの値が大きすぎます");
  Spot kept = keepBlock(list, block);
  list.entries.push_back(entryFor(list, sortKey, kept, block.size()));
  // Equal keys keep the earlier record first, as the stable sort at the end does.
  if (isNew || goesBefore(valueOf(list, list.entries.back()), valueOf(list, list.entries[list.first]), *order_)) {
    list.first = list.entries.size() - 1;
    fillHeadTail(list, headTail);
  }
}

void ListCollector::pieces(const List& list, const std::function<void(std::string_view)>& take) const {
  take(list.head);
  if (!order_) {
    take(list.blocks);
    for (const std::string& more : list.moreBlocks) take(more);
  } else {
    // Records that stay in the order they came lie side by side: one piece, not one each.
    Spot start;
    std::size_t size = 0;
    for (const Entry& entry : list.entries) {
      if (size > 0 && entry.block.chunk == start.chunk && entry.block.offset == start.offset + size) {
        size += entry.blockSize;
        continue;
      }
      if (size > 0) take(std::string_view(chunk(list, start.chunk)).substr(start.offset, size));
      start = entry.block;
      size = entry.blockSize;
    }
    if (size > 0) take(std::string_view(chunk(list, start.chunk)).substr(start.offset, size));
  }
  take(list.tail);
}

void ListCollector::finish(const TakePage& take) {
  for (List& list : lists_) {
    if (order_)
      sortStable(list.entries.begin(), list.entries.end(), *order_,
                 [&](const Entry& entry) { return valueOf(list, entry); });
    take(list.name, [&](const std::function<void(std::string_view)>& piece) { pieces(list, piece); });
    list = List();
  }
  lists_.clear();
  listIndex_.clear();
}

}  // namespace folimar
