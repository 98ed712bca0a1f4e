#include "convert/runlog.h"

#include "convert/inputfiles.h"
#include "convert/tagsyntax.h"
#include "settings/keys.h"

namespace folimar {
// Opening the log empties it, so it must not be a file the run reads. A template named by a
// pattern with tags is known only per record; the page generation checks those.
void refuseLogOverInput(const Entries& entries, const std::u16string& logName, const StoredSettings& stored) {
  InputFiles inputs;
  inputs.addName("データベース", entries.dbfilename);
  if (stored.stamp) inputs.addName("設定ファイル", keys::INIFILENAME);
  for (const std::u16string& name : extextNames(entries, stored.values)) inputs.addName("置換テキストファイル", name);
  if (tags::firstTag(entries.templatePattern) == std::u16string_view::npos)
    inputs.addName("テンプレート", entries.templatePattern);
  inputs.refuseName("変換ログ", logName);
}

}  // namespace folimar
