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

}  // namespace folimar::app::captions
