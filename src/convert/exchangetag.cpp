#include "convert/exchangetag.h"

#include <optional>
#include <vector>

#include "convert/tagscanner.h"
#include "convert/tagsyntax.h"
#include "text/failure.h"

namespace folimar {
namespace {

// Values that bring in tags whose values bring in tags again, this many levels deep, are taken
// to expand to themselves for ever.
constexpr int kMaxDepth = 100;
// Values whose tags bring in several tags each stay within that depth and still grow
// exponentially, so the replacements are bounded as well: this many for each tag of the text.
constexpr std::size_t kMaxReplacementsPerTag = 10000;
// A database value can hold tags, and a few wide ones would make a line of gigabytes. So what
// the tags inside values put in may come to kMaxTagOutput characters at the most, and the zeros
// of padding as well. The values of the text's own tags are the user's data and are not counted.

[[noreturn]] void throwEndless(std::u16string_view opener, std::u16string_view inner, std::u16string_view closer) {
  throw Failure(namedTag(opener, inner, closer) +
                " の値が制御タグを含み、展開が終わりません。制御タグを含むデータベースの値を直してください");
}

[[noreturn]] void throwBroughtInTooLarge(std::u16string_view opener, std::u16string_view inner,
                                         std::u16string_view closer) {
  throw Failure(
      namedTag(opener, inner, closer) + " の展開結果が大きすぎます：データベースの値に含まれる制御タグが、合わせて " +
      std::to_string(kMaxTagOutput) + " 文字を超えて展開されます。制御タグを含むデータベースの値を直してください");
}

[[noreturn]] void throwPaddingTooLarge(std::u16string_view opener, std::u16string_view inner,
                                       std::u16string_view closer) {
  throw Failure(namedTag(opener, inner, closer) + " の展開結果が大きすぎます：桁揃えの 0 が、合わせて " +
                std::to_string(kMaxTagOutput) + " 文字を超えます。桁数（「*」の後の数）を小さくしてください");
}

// The part of the text still to be searched. It stays a view of the caller's text until a value
// must be searched again: from then on it lives in a buffer with room in front, so that putting a
// value in front of it costs the value's length, not the length of the rest.
class Rest {
public:
  explicit Rest(std::u16string_view text) : view_(text) {}
  std::u16string_view view() const { return view_; }
  void drop(std::size_t count) { view_.remove_prefix(count); }
  void putInFront(std::u16string_view value);

private:
  std::u16string buffer_;
  std::u16string_view view_;
  bool buffered_ = false;
};

void Rest::putInFront(std::u16string_view value) {
  std::size_t head = buffered_ ? static_cast<std::size_t>(view_.data() - buffer_.data()) : 0;
  if (buffered_ && head >= value.size()) {
    head -= value.size();
    value.copy(buffer_.data() + head, value.size());
    view_ = std::u16string_view(buffer_).substr(head);
    return;
  }
  // Room for as much again as the rest and the value hold, so that copying the rest is paid for
  // by the values that fill the room.
  std::size_t room = view_.size() + value.size();
  std::u16string grown(room + value.size() + view_.size(), u'\0');
  value.copy(grown.data() + room, value.size());
  view_.copy(grown.data() + room + value.size(), view_.size());
  buffer_ = std::move(grown);
  buffered_ = true;
  view_ = std::u16string_view(buffer_).substr(room);
}

// A value put back in front of the rest to be searched again, and how deep in values it lies.
struct Region {
  std::size_t after;  // characters of the rest that follow the value
  int depth;
};

std::size_t countOpeners(std::u16string_view text, std::u16string_view opener) {
  std::size_t count = 0;
  for (std::size_t at = findText(text, 0, opener); at != std::u16string_view::npos; at = findText(text, at + 1, opener))
    ++count;
  return count;
}

}  // namespace

std::u16string exchangetag(std::u16string_view text, std::u16string_view opener, std::u16string_view closer,
                           const Table& table, Escape escape) {
  // No text marks the start of a tag.
  if (opener.empty()) return std::u16string(text);

  std::u16string out;
  Rest rest(text);
  // The text as expanded so far is out followed by the rest. resume is where the last tag began
  // in it, and the loop ends once fewer than two characters start there, too few for a tag. The
  // search itself goes on in the rest: behind a value that can begin no tag, or at the start of
  // one put back in front of it.
  std::size_t resume = 0;
  std::vector<Region> regions;
  std::u16string again;
  std::size_t replaced = 0, replacementLimit = 0;
  std::size_t broughtIn = 0, padding = 0;
  while (resume + 1 < out.size() + rest.view().size()) {
    std::u16string_view s = rest.view();
    std::optional<TagSpot> spot = findTag(s, 0, opener, closer);
    if (!spot) break;
    std::u16string_view inner = s.substr(spot->inner, spot->close - spot->inner);
    if (out.empty()) out.reserve(text.size() + 64);

    std::size_t fromEnd = s.size() - spot->start;
    while (!regions.empty() && regions.back().after >= fromEnd) regions.pop_back();
    int depth = regions.empty() ? 1 : regions.back().depth + 1;
    if (depth > 1) {
      if (replacementLimit == 0) replacementLimit = countOpeners(text, opener) * kMaxReplacementsPerTag;
      if (depth > kMaxDepth || replaced >= replacementLimit) throwEndless(opener, inner, closer);
    }
    ++replaced;

    TagRequest request = readTag(inner, opener, closer);
    TagValue value(request, table);
    if (depth > 1) {
      broughtIn += value.size();
      if (broughtIn > kMaxTagOutput) throwBroughtInTooLarge(opener, inner, closer);
    } else {
      padding += value.zeros();
      if (padding > kMaxTagOutput) throwPaddingTooLarge(opener, inner, closer);
    }

    out += s.substr(0, spot->start);
    resume = out.size();
    rest.drop(spot->end);
    if (escapes(request, escape)) {
      out.append(value.zeros(), u'0');
      bool afterTagIn = value.zeros() == 0 && !out.empty() && out.back() == tags::TAGIN.front();
      appendEscapedValue(value.text(), afterTagIn, out);
      continue;
    }
    // A value without the opener's first character can begin no tag, so it is done with.
    bool mayBeginTag = findUnit(value.text(), 0, opener.front()) != std::u16string_view::npos ||
                       (value.zeros() > 0 && opener.front() == u'0');
    if (!mayBeginTag) {
      out.append(value.zeros(), u'0');
      out += value.text();
      continue;
    }
    regions.push_back({rest.view().size(), depth});
    again.assign(value.zeros(), u'0');
    again += value.text();
    rest.putInFront(again);
  }
  out += rest.view();
  return out;
}

std::u16string expandLine(std::u16string_view text, const Table& titles, const Table& fields, Escape escape) {
  return exchangetag(exchangetag(text, tags::kTitleOpener, tags::TAGOUT, titles, escape), tags::kFieldOpener,
                     tags::TAGOUT, fields, escape);
}

}  // namespace folimar
