// List pages gathered over a run: each record's expanded block goes to the list its list name
// names, and at the end each list is one page, its blocks in database order or sorted by a
// column, between the head and tail expanded with the values of the list's first record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/listorder.h"

namespace folimar {

class ListCollector {
public:
  // Appends to head and tail, which it gets empty, those of the record being added; called only when that record is, for now, the
  // first of its list.
  using HeadTail = std::function<void(std::string& head, std::string& tail)>;
  // Gives the bytes of a finished list page to take, in order, as the pieces they are kept in:
  // the head, the blocks, the tail. It may be called again for the same bytes, as long as the
  // TakePage call that got it lasts.
  using Pieces = std::function<void(const std::function<void(std::string_view)>& take)>;
  // Gets a finished list page: its name and its bytes.
  using TakePage = std::function<void(const std::u16string& name, const Pieces& pieces)>;

  // Without an order, the lists keep database order and the sort keys are not looked at.
  explicit ListCollector(std::optional<ListOrder> order = std::nullopt) : order_(order) {}

  // Puts a record on the list listName; an empty name puts it on none, and nothing is asked of
  // headTail. Per record only the block and the sort key are kept, with the head and tail of
  // each list's first record, so memory grows with the blocks and not with the groups.
  void add(std::u16string_view listName, std::u16string_view sortKey, std::string_view block, const HeadTail& headTail);

  // Gives every list page, in the order the lists were first named, and empties the collector.
  // A page is never put together whole: its pieces are the blocks where they were kept. Each
  // list's memory is let go once its page was taken.
  void finish(const TakePage& take);

  std::size_t listCount() const { return lists_.size(); }

private:
  // Where a block lies: in which of its list's chunks (0 the first), and where in it.
  struct Spot {
    std::uint32_t chunk = 0, offset = 0;
  };
  // A record of a sorted list: where its block lies, and its key, as a number or as where its
  // text lies in the list's key texts.
  struct Entry {
    Spot block;
    std::uint32_t blockSize = 0;
    bool numeric = false;
    union {
      double number;
      struct {
        std::uint32_t start, size;
      } text;
    } key{};
  };
  struct List {
    std::u16string name;
    std::string head, tail;
    // The blocks in the order they came. The first chunk grows as a string does, as far as
    // kMaxChunk, which suits the many short lists of a run with many groups; a longer list goes
    // on in chunks of that size, each reserved whole, so that it never copies more than that to
    // make room and is never held twice.
    std::string blocks;
    std::vector<std::string> moreBlocks;
    // Only for a sorted list.
    std::u16string keyTexts;
    std::vector<Entry> entries;
    std::size_t first = 0;
  };
  // Keeps the block after the list's others; where it now lies.
  static Spot keepBlock(List& list, std::string_view block);
  static const std::string& chunk(const List& list, std::uint32_t index) {
    return index == 0 ? list.blocks : list.moreBlocks[index - 1];
  }
  // The list's page, as pieces; blocks side by side are one piece.
  void pieces(const List& list, const std::function<void(std::string_view)>& take) const;
  Entry entryFor(List& list, std::u16string_view sortKey, Spot block, std::size_t blockSize) const;
  SortValue valueOf(const List& list, const Entry& entry) const;
  static void fillHeadTail(List& list, const HeadTail& headTail);

  std::optional<ListOrder> order_;
  std::vector<List> lists_;
  std::unordered_map<std::u16string, std::size_t> listIndex_;
};

}  // namespace folimar
