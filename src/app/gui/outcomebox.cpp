/*
 * Shows one message box per way a conversion ended, each kind with its own title and icon;
 * settings errors and failures pass their message through inFaceWords, while a busy message is
 * shown as it came.
 */
#include "app/gui/outcomebox.h"

#include <string>

#include "app/choicewords.h"
#include "app/gui/desktop.h"

namespace folimar::gui {

void showOutcome(Desktop& desktop, const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::Done: desktop.showMessage(u"変換終了確認", u"変換出力が終了しました。"); return;
    case Outcome::Kind::SettingsError: desktop.showWarning(u"設定エラー", app::inFaceWords(outcome.message)); return;
    case Outcome::Kind::Failed:
      desktop.showError(std::u16string(kFailureTitle), app::inFaceWords(outcome.message));
      return;
    case Outcome::Kind::Busy: desktop.showWarning(u"変換中", outcome.message); return;
    case Outcome::Kind::Stopped: {
      // The digits are ASCII, so copying each char into a char16_t keeps the text; 12 pages gives
      // u"12".
      std::string pages = std::to_string(outcome.pagesWritten);
      desktop.showMessage(u"変換中止",
                          u"変換を中止しました。\n書き出したページ: " + std::u16string(pages.begin(), pages.end()));
      return;
    }
  }
}

}  // namespace folimar::gui
