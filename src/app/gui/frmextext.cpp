#include "app/gui/frmextext.h"

#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <string>
#include <utility>

#include "app/gui/desktop.h"
#include "app/gui/formlayout.h"
#include "app/gui/settingssave.h"
#include "app/qtext.h"
#include "convert/encodingcheck.h"
#include "convert/storedentries.h"
#include "settings/encodingkey.h"
#include "settings/inifile.h"
#include "settings/keys.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/number.h"

namespace folimar::gui {

using app::toQString;
using app::toU16;

namespace {

using namespace Qt::StringLiterals;

constexpr int kRowTwips = 480;

}  // namespace

FrmExtext::FrmExtext(Desktop& desktop) : desktop_(desktop) {
  setUpFixedWindow(*this, "frmExtext", u"FOLIMAR 置換テキスト設定"_s, 5505, 3090);
  setAttribute(Qt::WA_DeleteOnClose);

  for (int i = 0; i < static_cast<int>(txtExtextfile_.size()); ++i) {
    int row = i * kRowTwips;
    addLabel(*this, u"lblExtextfile%1"_s.arg(i), u"置換テキストファイル%1"_s.arg(i + 1),
             twips(120, 180 + row, 1815, 255));
    txtExtextfile_[i] = addTextBox(*this, u"txtExtextfile%1"_s.arg(i), twips(2160, 120 + row, 3135, 285));
    nameByLabels(*this, {{qPrintable(u"lblExtextfile%1"_s.arg(i)), txtExtextfile_[i]}});
  }
  // Neither default nor cancel button: Enter and Esc do nothing special here.
  cmdOk_ = addButton(*this, "cmdOk", u"Ok"_s, twips(1800, 2580, 1695, 375));

  for (std::size_t i = 1; i < txtExtextfile_.size(); ++i) setTabOrder(txtExtextfile_[i - 1], txtExtextfile_[i]);
  setTabOrder(txtExtextfile_.back(), cmdOk_);
  txtExtextfile_.front()->setFocus();

  connect(cmdOk_, &QPushButton::clicked, this, &FrmExtext::cmdOkClick);

  load();
}

void FrmExtext::load() {
  Settings stored = loadStoredSettings(MissingSettings::Create).values;
  for (int k = 1; k <= keys::EXTEXTMAX; ++k) txtExtextfile_[k - 1]->setText(toQString(stored.extextfile[k]));
}

void FrmExtext::cmdOkClick() {
  runCommand(desktop_, [this] {
    // As typed, spaces and all; the reader trims them when the file is read again.
    decltype(Settings::extextfile) list;
    for (int k = 1; k <= keys::EXTEXTMAX; ++k) list[k] = toU16(txtExtextfile_[k - 1]->text());
    // The other values come from the file, not from the settings window's boxes; its 文字コード
    // says what the file can hold.
    StoredSettings read = loadStoredSettings(MissingSettings::Create);
    Encoding encoding = encodingNamed(read.values.encoding).value_or(Encoding::Cp932);
    // Stored as "?", the name would come back as one that does not exist. The window stays
    // open with what was typed, so the name can be mended.
    for (int k = 1; k <= keys::EXTEXTMAX; ++k) {
      std::u16string unstorable = unstorableValue(u"置換テキストファイル" + numtextTrimmed(k), list[k], encoding);
      if (unstorable.empty()) continue;
      desktop_.showWarning(u"設定エラー", unstorable);
      return;
    }
    if (!saveFromWindow(desktop_, std::move(read), [&](Settings& stored) { stored.extextfile = list; })) return;
    close();
  });
}

}  // namespace folimar::gui
