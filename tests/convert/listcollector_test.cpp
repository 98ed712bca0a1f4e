// Records gathered into list pages: grouping by list name, database or sorted order, and the head
// and tail of each list's first record.
#include "convert/listcollector.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/codepage.h"

namespace folimar {
namespace {

struct Record {
  std::u16string list;
  std::u16string key;
  std::string id;
};

struct Pages {
  std::vector<std::pair<std::u16string, std::string>> pages;
  // The records whose head and tail were asked for.
  std::string asked;
};

// Each record's block is "[id]", its head "<id" and its tail "id>".
Pages collect(const std::vector<Record>& records, std::optional<ListOrder> order) {
  ListCollector lists(order);
  Pages out;
  for (const Record& r : records) {
    lists.add(r.list, r.key, "[" + r.id + "]", [&](std::string& head, std::string& tail) {
      EXPECT_EQ(head, "");
      EXPECT_EQ(tail, "");
      head = "<" + r.id;
      tail = r.id + ">";
      out.asked += r.id;
    });
  }
  lists.finish([&](const std::u16string& name, const ListCollector::Pieces& pieces) {
    std::string text, again;
    pieces([&](std::string_view piece) { text += piece; });
    // Asked again, as a writer that compares before it writes does, the same bytes come.
    pieces([&](std::string_view piece) { again += piece; });
    EXPECT_EQ(again, text);
    out.pages.emplace_back(name, text);
  });
  EXPECT_EQ(lists.listCount(), 0u);
  return out;
}

TEST(ListCollectorTest, GroupsAndOrdersTheRecords) {
  const std::vector<Record> records = {
      {u"fish", u"30", "a"}, {u"veg", u"b", "b"},   {u"", u"1", "c"},    {u"fish", u"10", "d"},
      {u"veg", u"a", "e"},   {u"fish", u"10", "f"}, {u"meat", u"", "g"}, {u"fish", u"x", "h"},
  };
  using P = std::vector<std::pair<std::u16string, std::string>>;
  struct Case {
    const char* name;
    std::optional<ListOrder> order;
    P pages;
    std::string asked;
  };
  const Case cases[] = {
      // The head and tail are the first record's; an empty list name is on no list.
      {"database order",
       std::nullopt,
       {{u"fish", "<a[a][d][f][h]a>"}, {u"veg", "<b[b][e]b>"}, {u"meat", "<g[g]g>"}},
       "abg"},
      // d and f tie: d came first, so it stays first and its head stands.
      {"ascending",
       ListOrder::Ascending,
       {{u"fish", "<d[d][f][a][h]d>"}, {u"veg", "<e[e][b]e>"}, {u"meat", "<g[g]g>"}},
       "abdeg"},
      {"descending",
       ListOrder::Descending,
       {{u"fish", "<h[h][a][d][f]h>"}, {u"veg", "<b[b][e]b>"}, {u"meat", "<g[g]g>"}},
       "abgh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pages got = collect(records, c.order);
    EXPECT_EQ(got.pages, c.pages);
    EXPECT_EQ(got.asked, c.asked);
  }
}

TEST(ListCollectorTest, OneConstantNameMakesOneListOfAll) {
  std::vector<Record> records;
  std::string expected, asked;
  for (int i = 0; i < 300; ++i) {
    std::string id = std::to_string(299 - i);
    records.push_back({u"index.html", codepage::fromUtf8(id), id});
    asked += id;
  }
  for (int i = 0; i < 300; ++i) expected += "[" + std::to_string(i) + "]";
  Pages got = collect(records, ListOrder::Ascending);
  ASSERT_EQ(got.pages.size(), 1u);
  EXPECT_EQ(got.pages[0].second, "<0" + expected + "0>");
  // Every record was the first so far, sorting before all that came earlier.
  EXPECT_EQ(got.asked, asked);
  EXPECT_TRUE(collect({{u"", u"1", "x"}}, std::nullopt).pages.empty());
}

// Blocks and sort keys are kept in chunks: blocks of every size, empty ones and ones larger than
// a chunk among them, come back whole and in order, in either order of a list.
TEST(ListCollectorTest, BlocksOfEverySizeComeBackWhole) {
  const std::size_t sizes[] = {1, 0, 5, 3, (3u << 20) / 2, 2, 0, 700000, 10, 1u << 20, 4, 300000, 1};
  for (std::optional<ListOrder> order : {std::optional<ListOrder>(), std::optional<ListOrder>(ListOrder::Descending)}) {
    SCOPED_TRACE(order ? "descending" : "database order");
    ListCollector lists(order);
    std::vector<std::string> blocks;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
      std::string block(sizes[i], static_cast<char>('a' + i));
      // Every other record on a second list, so that the two lists' chunks interleave.
      std::u16string list = i % 2 == 0 ? u"even" : u"odd";
      // Long text keys, so that the keys too take several chunks; each sorts after the one before.
      std::u16string key(400000, u'k');
      key += static_cast<char16_t>(u'a' + i);
      lists.add(list, key, block, [](std::string& head, std::string& tail) {
        head = "<";
        tail = ">";
      });
      blocks.push_back(std::move(block));
    }
    std::map<std::u16string, std::string> pages;
    lists.finish([&](const std::u16string& name, const ListCollector::Pieces& pieces) {
      pieces([&](std::string_view piece) { pages[name] += piece; });
    });
    std::map<std::u16string, std::string> expected{{u"even", "<"}, {u"odd", "<"}};
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      std::size_t i = order ? blocks.size() - 1 - k : k;
      expected[i % 2 == 0 ? u"even" : u"odd"] += blocks[i];
    }
    for (auto& [name, page] : expected) page += ">";
    EXPECT_EQ(pages.size(), 2u);
    for (const auto& [name, page] : expected) EXPECT_TRUE(pages[name] == page) << codepage::toUtf8(name);
  }
}

}  // namespace
}  // namespace folimar
