/*
 * Splits a list template's lines into head, block and tail at its two marker lines. It fails,
 * naming the file and the line, for any layout other than exactly one each line followed later by
 * one end line.
 */
#include "convert/listtemplate.h"

#include <optional>

#include "text/codepage.h"
#include "text/failure.h"
#include "text/shown.h"

namespace folimar {
namespace {

std::string lineOf(std::u16string_view fileName, std::size_t line) {
  return "一覧テンプレート" + quotedName(fileName) + " の " + std::to_string(line) + " 行目";
}

std::string marker(std::u16string_view text) { return codepage::toUtf8(text); }

TemplatePart partOf(const std::vector<std::u16string>& lines, std::size_t from, std::size_t to) {
  // The lines from index from up to but not including to, with firstLine counted from one: from 2
  // gives firstLine 3.
  return {{lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to)},
          from + 1};
}

}  // namespace

ListTemplate splitListTemplate(const std::vector<std::u16string>& lines, std::u16string_view fileName) {
  std::optional<std::size_t> each, end;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bool isEach = lines[i].find(kListEachMarker) != std::u16string::npos;
    bool isEnd = lines[i].find(kListEndMarker) != std::u16string::npos;
    if (isEach && isEnd)
      throw Failure(lineOf(fileName, i + 1) + "に " + marker(kListEachMarker) + " と " + marker(kListEndMarker) +
                    " の両方があります（繰り返す行を、二つの目印の行の間に書いてください）");
    if (isEach && each)
      throw Failure(lineOf(fileName, i + 1) + "に 2 つ目の " + marker(kListEachMarker) + " があります（" +
                    std::to_string(*each + 1) + " 行目にもあります。繰り返す部分は一つだけです）");
    if (isEnd && end)
      throw Failure(lineOf(fileName, i + 1) + "に 2 つ目の " + marker(kListEndMarker) + " があります（" +
                    std::to_string(*end + 1) + " 行目にもあります。繰り返す部分は一つだけです）");
    // end is set only once each is, so an end that passes this check lies after each, and the
    // block's range is never reversed.
    if (isEnd && !each)
      throw Failure(lineOf(fileName, i + 1) + "の " + marker(kListEndMarker) + " より前に " + marker(kListEachMarker) +
                    " の行がありません（繰り返す部分の始めに書いてください）");
    if (isEach) each = i;
    if (isEnd) end = i;
  }
  if (!each)
    throw Failure("一覧テンプレート" + quotedName(fileName) + " に " + marker(kListEachMarker) +
                  " の行がありません（レコードごとに繰り返す行の前に書いてください）");
  if (!end)
    throw Failure(lineOf(fileName, *each + 1) + "の " + marker(kListEachMarker) + " に対応する " +
                  marker(kListEndMarker) + " の行がありません（繰り返す行の後に書いてください）");
  return {partOf(lines, 0, *each), partOf(lines, *each + 1, *end), partOf(lines, *end + 1, lines.size())};
}

}  // namespace folimar
