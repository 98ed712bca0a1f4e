// The captions of a conversion's entries, written once: the settings window shows them over its
// boxes, and --help gives them to the options that replace those entries.
#pragma once

#include <string_view>

namespace folimar::app::captions {

inline constexpr std::u16string_view kDbfilename = u"データベースファイル名（CSV）";
inline constexpr std::u16string_view kDbfieldnum = u"データベースファイルの項目数（最大100）";
inline constexpr std::u16string_view kTemplatefilename = u"テンプレートファイル名（HTML、制御タグ使用可能）";
inline constexpr std::u16string_view kOutfilename = u"出力ファイル名（HTML、制御タグ使用可能）";
inline constexpr std::u16string_view kLogfilename = u"変換ログファイル名（無指定は\"$$$.log\"）";
inline constexpr std::u16string_view kEncoding = u"文字コード";
inline constexpr std::u16string_view kEscape = u"HTML エスケープ";
inline constexpr std::u16string_view kLstfilename = u"一覧テンプレートファイル名（HTML）";
inline constexpr std::u16string_view kLstoutfilename = u"一覧ページの出力ファイル名（制御タグ使用可能）";
inline constexpr std::u16string_view kLstsortnum = u"並べ替えの列の番号（空はデータベースの順）";
inline constexpr std::u16string_view kLstsortorder = u"並び順（asc 昇順、desc 降順）";

}  // namespace folimar::app::captions
