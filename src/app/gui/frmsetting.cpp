/*
 * The settings window shows the stored entries, starts a conversion from what its boxes hold, and
 * opens the replacement-text and list page windows. cmdStartClick builds Entries from the boxes
 * and may switch 文字コード to UTF-8 through offerUtf8. It then creates a WindowRun whose callback,
 * conversionOver, shows the outcome, schedules the run's deletion and clears run_. While run_ is
 * set, every further start is ignored. A stored encoding the list cannot show is kept in
 * storedEncoding_ and passed on unchanged, while the escape box keeps only whether HTML was named.
 */
#include "app/gui/frmsetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "app/entrycaptions.h"
#include "app/gui/desktop.h"
#include "app/gui/formlayout.h"
#include "app/gui/frmextext.h"
#include "app/gui/frmlist.h"
#include "app/gui/outcomebox.h"
#include "app/gui/windowrun.h"
#include "app/qtext.h"
#include "convert/encodingcheck.h"
#include "convert/entries.h"
#include "convert/outcome.h"
#include "convert/storedentries.h"
#include "settings/encodingkey.h"
#include "settings/escapekey.h"
#include "text/failure.h"

namespace folimar::gui {

using app::toQString;
using app::toU16;
namespace captions = app::captions;

namespace {

using namespace Qt::StringLiterals;

// The items of the 文字コード list.
constexpr int kCp932Item = 0;
// Indexes in the order of the items given to cboEncoding below.
constexpr int kUtf8Item = 1;

}  // namespace

FrmSetting::FrmSetting(Desktop& desktop) : desktop_(desktop) {
  setUpFixedWindow(*this, "frmSetting", u"FOLIMAR 設定"_s, 4815, 4860);

  addLabel(*this, "lblDbfilename", toQString(captions::kDbfilename), twips(120, 240, 2895, 255));
  txtDbfilename_ = addTextBox(*this, "txtDbfilename", twips(120, 480, 4575, 270));
  addLabel(*this, "lblDbfieldnum", toQString(captions::kDbfieldnum), twips(120, 960, 3615, 255));
  txtDbfieldnum_ = addTextBox(*this, "txtDbfieldnum", twips(120, 1200, 615, 270));
  // In the free room to the right of the count box, on its row.
  addLabel(*this, "lblEncoding", toQString(captions::kEncoding), twips(1200, 1200, 1095, 270));
  cboEncoding_ = addDropDown(*this, "cboEncoding", {u"シフトJIS (CP932)"_s, u"UTF-8"_s}, twips(2400, 1200, 2295, 270));
  addLabel(*this, "lblTemplatefilename", toQString(captions::kTemplatefilename), twips(120, 1680, 3855, 255));
  txtTemplatefilename_ = addTextBox(*this, "txtTemplatefilename", twips(120, 1920, 4575, 270));
  addLabel(*this, "lblOutfilename", toQString(captions::kOutfilename), twips(120, 2400, 3495, 255));
  txtOutfilename_ = addTextBox(*this, "txtOutfilename", twips(120, 2640, 4575, 270));
  addLabel(*this, "lblLogfilename", toQString(captions::kLogfilename), twips(120, 3120, 3255, 255));
  txtLogfilename_ = addTextBox(*this, "txtLogfilename", twips(120, 3360, 4575, 270));
  // In the free room left of the version, below the buttons, so that nothing above moves.
  chkEscape_ = addCheckBox(*this, "chkEscape", toQString(captions::kEscape), twips(120, 4500, 1935, 270));
  cmdStart_ = addButton(*this, "cmdStart", u"変換開始"_s, twips(120, 3960, 1335, 375));
  cmdExtext_ = addButton(*this, "cmdExtext", u"置換テキスト設定"_s, twips(1680, 3960, 1575, 375));
  cmdEnd_ = addButton(*this, "cmdEnd", u"終了"_s, twips(3480, 3960, 1215, 375));
  // In the free room right of the first caption, above its box, so that nothing else moves.
  cmdList_ = addButton(*this, "cmdList", u"一覧ページ設定"_s, twips(3120, 60, 1575, 375));
  // QStringLiteral needs FOLIMAR_VERSION to be a string literal, defined when the program is
  // built.
  QLabel* credit = addLabel(*this, "lblVersion", u"FOLIMAR for Linux "_s + QStringLiteral(FOLIMAR_VERSION),
                            twips(2160, 4560, 2415, 195));
  QFont small = font();
  // Four fifths of the window's font: 9 points become 7.2.
  small.setPointSizeF(small.pointSizeF() * 0.8);
  credit->setFont(small);

  nameByLabels(*this, {{"lblDbfilename", txtDbfilename_},
                       {"lblDbfieldnum", txtDbfieldnum_},
                       {"lblEncoding", cboEncoding_},
                       {"lblTemplatefilename", txtTemplatefilename_},
                       {"lblOutfilename", txtOutfilename_},
                       {"lblLogfilename", txtLogfilename_}});

  // The default button for the look; Enter itself is routed to it by keyPressEvent.
  cmdStart_->setDefault(true);
  // The middle button of the row comes last.
  setTabOrder(txtDbfilename_, txtDbfieldnum_);
  setTabOrder(txtDbfieldnum_, cboEncoding_);
  setTabOrder(cboEncoding_, txtTemplatefilename_);
  setTabOrder(txtTemplatefilename_, txtOutfilename_);
  setTabOrder(txtOutfilename_, txtLogfilename_);
  setTabOrder(txtLogfilename_, chkEscape_);
  setTabOrder(chkEscape_, cmdStart_);
  setTabOrder(cmdStart_, cmdEnd_);
  setTabOrder(cmdEnd_, cmdExtext_);
  setTabOrder(cmdExtext_, cmdList_);
  txtDbfilename_->setFocus();

  connect(cmdStart_, &QPushButton::clicked, this, &FrmSetting::cmdStartClick);
  connect(cmdExtext_, &QPushButton::clicked, this, &FrmSetting::cmdExtextClick);
  connect(cmdEnd_, &QPushButton::clicked, this, &FrmSetting::cmdEndClick);
  connect(cmdList_, &QPushButton::clicked, this, &FrmSetting::cmdListClick);

  load();
}

FrmSetting::~FrmSetting() {
  // run_ is set only while a conversion is under way; deleting a null pointer does nothing.
  delete run_;
  delete frmExtext_;
  delete frmList_;
}

void FrmSetting::keyPressEvent(QKeyEvent* event) {
  // Goes through click() rather than calling the slot, so clicked is emitted and the run_ guard in
  // cmdStartClick applies.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    cmdStart_->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FrmSetting::load() {
  // The entries keep the encoding and escape as the stored text, which the boxes below interpret.
  Entries shown = loadStoredSettings(MissingSettings::Create).entries();
  txtDbfilename_->setText(toQString(shown.dbfilename));
  txtDbfieldnum_->setText(toQString(shown.fieldCount));
  txtTemplatefilename_->setText(toQString(shown.templatePattern));
  txtOutfilename_->setText(toQString(shown.outputPattern));
  txtLogfilename_->setText(toQString(shown.logfilename));
  storedEncoding_ = shown.encoding;
  std::optional<Encoding> encoding = encodingNamed(shown.encoding);
  // A Utf8 name selects item 1. Any other known encoding selects item 0, and an unknown one
  // selects none.
  cboEncoding_->setCurrentIndex(!encoding ? -1 : *encoding == Encoding::Utf8 ? kUtf8Item : kCp932Item);
  // Any stored escape other than HTML leaves the box unchecked, and the next start writes the name
  // of Escape::None in its place.
  chkEscape_->setChecked(escapeNamed(shown.escape) == Escape::Html);
}

void FrmSetting::cmdStartClick() {
  // Until the progress window covers this window, a click or Enter here must not start another.
  if (run_) return;
  // Aggregate initialisation, so the values follow the order of Entries' members.
  Entries entries{toU16(txtDbfilename_->text()),
                  toU16(txtDbfieldnum_->text()),
                  toU16(txtTemplatefilename_->text()),
                  toU16(txtOutfilename_->text()),
                  toU16(txtLogfilename_->text()),
                  chosenEncoding(),
                  std::u16string(escapeName(chkEscape_->isChecked() ? Escape::Html : Escape::None))};
  // Before the run is created, so that the run gets the switched encoding and the list shows it
  // too.
  offerUtf8(entries);
  try {
    // The callback uses this window, so the run must not outlive it; the destructor deletes a run
    // still under way.
    run_ = new WindowRun(entries, desktop_, *this, [this](const Outcome& outcome) { conversionOver(outcome); });
  } catch (...) {
    // A run that could not even start is a failure like any other: the entries stay to try again.
    showOutcome(desktop_, {Outcome::Kind::Failed, failureText(), 0});
    // Emitted on this path as on conversionOver, so that every click that began a start ends with
    // the signal.
    emit conversionEnded();
  }
}

void FrmSetting::offerUtf8(Entries& entries) {
  // Entries the run would refuse get their own box first, as before.
  if (encodingNamed(entries.encoding) != Encoding::Cp932 || !entriesRefusal(entries).empty()) return;
  // Only a database file that begins with a byte order mark is taken for UTF-8.
  if (!startsWithByteOrderMark(entries.dbfilename)) return;
  if (!desktop_.askYesNo(u"文字コードの確認", u"データベースは UTF-8 です。文字コードを UTF-8 にして変換しますか？"))
    return;
  cboEncoding_->setCurrentIndex(kUtf8Item);
  // chosenEncoding now reads item 1 and gives the Utf8 name.
  entries.encoding = chosenEncoding();
}

void FrmSetting::conversionOver(const Outcome& outcome) {
  showOutcome(desktop_, outcome);
  // deleteLater, because this runs from the run's own callback; an immediate delete would destroy
  // the run while its code is still on the stack.
  run_->deleteLater();
  // Cleared at once, so that the next 変換開始 is accepted.
  run_ = nullptr;
  emit conversionEnded();
}

std::u16string FrmSetting::chosenEncoding() const {
  switch (cboEncoding_->currentIndex()) {
    case kCp932Item: return std::u16string(encodingName(Encoding::Cp932));
    case kUtf8Item: return std::u16string(encodingName(Encoding::Utf8));
    // Index -1 only, when the stored name matches neither item: it is passed on as stored.
    default: return storedEncoding_;
  }
}

void FrmSetting::cmdExtextClick() {
  if (!frmExtext_) frmExtext_ = new FrmExtext(desktop_);
  frmExtext_->show();
  frmExtext_->raise();
  frmExtext_->activateWindow();
}

void FrmSetting::cmdListClick() {
  if (!frmList_) frmList_ = new FrmList(desktop_);
  frmList_->show();
  frmList_->raise();
  frmList_->activateWindow();
}

// Open windows close without saving, as endProgram does.
void FrmSetting::cmdEndClick() { desktop_.endProgram(); }

}  // namespace folimar::gui
