/*
 * Merges a run's list entries over the stored ones and checks their values. sortColumnNamed and
 * listOrderNamed parse the two sort entries. listRefusal uses them for the checks the settings
 * alone allow. Once the field count is known, sortColumnRefusal checks the column against it.
 */
#include "convert/listentries.h"

#include <cmath>

#include "convert/tagtable.h"
#include "settings/inifile.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/shown.h"
#include "text/textops.h"

namespace folimar {

ListSettings listSettingsOf(const ListEntries& entries, const ListSettings& stored) {
  ListSettings list = stored;
  // Only entries the run gives replace stored ones, and a given empty value replaces too.
  if (entries.lstfilename) list.lstfilename = *entries.lstfilename;
  if (entries.lstoutfilename) list.lstoutfilename = *entries.lstoutfilename;
  if (entries.lstsortnum) list.lstsortnum = *entries.lstsortnum;
  if (entries.lstsortorder) list.lstsortorder = *entries.lstsortorder;
  return list;
}

std::optional<int> sortColumnNamed(std::u16string_view value) {
  // An empty value counts as valid and selects database order, rather than returning none.
  if (value.empty()) return kNoSortColumn;
  bool whole = false;
  double column = valnum(value, whole);
  // For example, "3" gives 3. "1.5" fails the floor test, and a negative value or one past
  // kMaxIndex fails the range test. whole false means valnum did not read the value wholly, as
  // with "x".
  if (!whole || column != std::floor(column) || column < 0 || column > kMaxIndex) return std::nullopt;
  return static_cast<int>(column);
}

std::optional<ListOrder> listOrderNamed(std::u16string_view value) {
  // An empty order means ascending, matching the documented default.
  if (value.empty() || sameIgnoringCase(value, kAscendingName)) return ListOrder::Ascending;
  if (sameIgnoringCase(value, kDescendingName)) return ListOrder::Descending;
  return std::nullopt;
}

std::u16string listRefusal(const ListSettings& list, Encoding encoding) {
  if (list.lstfilename.empty() && list.lstoutfilename.empty()) return {};
  // Either alone makes no page the user could have meant.
  if (list.lstfilename.empty())
    return u"一覧テンプレートファイル名が設定されていません（一覧ページを作らないなら、一覧ページの出力ファイル名も空にしてください）";
  if (list.lstoutfilename.empty())
    return u"一覧ページの出力ファイル名が設定されていません（一覧ページを作らないなら、一覧テンプレートファイル名も空にしてください）";
  if (!sortColumnNamed(list.lstsortnum))
    return u"一覧ページの並べ替えの列「" + shownText(list.lstsortnum) + u"」が違います（0～" +
           numtextTrimmed(kMaxIndex) + u" の列の番号にしてください。空ならデータベースの順です）";
  if (!listOrderNamed(list.lstsortorder))
    return u"一覧ページの並び順「" + shownText(list.lstsortorder) + u"」が違います（asc か desc にしてください）";
  // Both names are checked for whether the settings file in this encoding can hold them, and the
  // first message found is returned.
  for (const auto& [entry, value] :
       {std::pair<std::u16string_view, const std::u16string&>{u"一覧テンプレートファイル名", list.lstfilename},
        {u"一覧ページの出力ファイル名", list.lstoutfilename}}) {
    std::u16string message = unstorableValue(entry, value, encoding);
    if (!message.empty()) return message;
  }
  return {};
}

std::u16string sortColumnRefusal(const ListSettings& list, double fieldCount) {
  if (list.lstfilename.empty() && list.lstoutfilename.empty()) return {};
  // kNoSortColumn is -1 and so never exceeds the count, which means database order is never
  // refused here. A column that does not parse was already refused by listRefusal and yields
  // empty.
  std::optional<int> column = sortColumnNamed(list.lstsortnum);
  // A fraction of a field count reads its whole part of items, as the records are read.
  if (!column || *column <= std::floor(fieldCount)) return {};
  // With fieldCount 5.7 the floor is 5, so a column of 6 is refused, and the range shown is 1 to
  // 5.
  return u"一覧ページの並べ替えの列「" + shownText(list.lstsortnum) + u"」がフィールド数 " +
         numtextTrimmed(std::floor(fieldCount)) + u" を超えています（1～" + numtextTrimmed(std::floor(fieldCount)) +
         u" の列の番号にしてください）";
}

}  // namespace folimar
