#include "convert/listcollector.h"

#include <limits>

#include "text/failure.h"
#include "text/shown.h"

namespace folimar {
namespace {

constexpr std::size_t kMaxPiece = std::numeric_limits<std::uint32_t>::max();

}  // namespace

void ListCollector::fillHeadTail(List& list, const HeadTail& headTail) {
  list.head.clear();
  list.tail.clear();
  headTail(list.head, list.tail);
}

ListCollector::Entry ListCollector::entryFor(List& list, std::u16string_view sortKey, std::size_t blockSize) const {
  if (blockSize > kMaxPiece || sortKey.size() > kMaxPiece || list.keyTexts.size() > kMaxPiece - sortKey.size())
    throw Failure("一覧ページ" + quotedName(list.name) + " のブロックか並べ替えの値が大きすぎます");
  Entry entry;
  entry.blockStart = list.blocks.size();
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
  if (order_) {
    Entry entry = entryFor(list, sortKey, block.size());
    list.entries.push_back(entry);
    // Equal keys keep the earlier record first, as the stable sort at the end does.
    if (isNew || goesBefore(valueOf(list, entry), valueOf(list, list.entries[list.first]), *order_)) {
      list.first = list.entries.size() - 1;
      fillHeadTail(list, headTail);
    }
  } else if (isNew) {
    fillHeadTail(list, headTail);
  }
  list.blocks += block;
}

void ListCollector::finish(const TakePage& take) {
  std::string page;
  for (List& list : lists_) {
    page.clear();
    page += list.head;
    if (order_) {
      sortStable(list.entries.begin(), list.entries.end(), *order_,
                 [&](const Entry& entry) { return valueOf(list, entry); });
      for (const Entry& entry : list.entries) page.append(list.blocks, entry.blockStart, entry.blockSize);
    } else {
      page += list.blocks;
    }
    page += list.tail;
    // Let go before the next page is built, so at most one page is held twice.
    std::u16string name = std::move(list.name);
    list = List();
    list.name = std::move(name);
    take(list.name, page);
  }
  lists_.clear();
  listIndex_.clear();
}

}  // namespace folimar
