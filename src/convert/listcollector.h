// List pages gathered over a run: each record's expanded block goes to the list its list name
// names, and at the end each list is one page, its blocks in database order or sorted by a
// column, between the head and tail expanded with the values of the list's first record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/chunkedtext.h"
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
  // Stands for the key text's size where the key is a number.
  static constexpr std::uint32_t kNumericKey = std::numeric_limits<std::uint32_t>::max();
  // A record of a sorted list: where its block lies, and its key, as a number or as where its
  // text lies in the list's key texts.
  struct Entry {
    TextSpot block{};
    std::uint32_t blockSize = 0;
    std::uint32_t keySize = kNumericKey;
    union {
      double number;
      TextSpot text;
    } key{};
  };
  struct List {
    std::u16string name;
    std::string head, tail;
    // The blocks in the order they came.
    ChunkedText<char> blocks;
    // Only for a sorted list.
    ChunkedText<char16_t> keyTexts;
    std::vector<Entry> entries;
    std::size_t first = 0;
  };
  // The list's page, as pieces; blocks side by side are one piece.
  void pieces(const List& list, const std::function<void(std::string_view)>& take) const;
  Entry entryFor(List& list, std::u16string_view sortKey, std::string_view block) const;
  SortValue valueOf(const List& list, const Entry& entry) const;
  static void fillHeadTail(List& list, const HeadTail& headTail);

  std::optional<ListOrder> order_;
  std::vector<List> lists_;
  std::unordered_map<std::u16string, std::size_t> listIndex_;
};

}  // namespace folimar
