/*
 * The list page window loads its four values from the settings file when it is built, and Ok
 * checks them and writes them back. The order list has two items. A stored order that names
 * neither item leaves the list with no item chosen, and storedOrder_ carries that value through to
 * Ok unchanged. Ok reads the settings file afresh and checks the entries against the file's 文字コード.
 * On a refusal it warns and leaves the window open; otherwise only the list values are replaced in
 * what was read before it is saved.
 */
#include "app/gui/frmlist.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <utility>

#include "app/gui/desktop.h"
#include "app/gui/formlayout.h"
#include "app/gui/settingssave.h"
#include "app/qtext.h"
#include "convert/encodingcheck.h"
#include "convert/listentries.h"
#include "convert/storedentries.h"
#include "settings/encodingkey.h"
#include "settings/inifile.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar::gui {

using app::toQString;
using app::toU16;

namespace {

using namespace Qt::StringLiterals;

constexpr int kRowTwips = 480;
// Indexes in the order the items are given to the drop-down below.
constexpr int kAscendingItem = 0;
constexpr int kDescendingItem = 1;

}  // namespace

FrmList::FrmList(Desktop& desktop) : desktop_(desktop) {
  setUpFixedWindow(*this, "frmList", u"FOLIMAR 一覧ページ設定"_s, 5505, 2610);
  setAttribute(Qt::WA_DeleteOnClose);

  // Each row lies 480 twips below the one before: row(3) is 1440, so the order list's box starts
  // at 1560.
  auto row = [](int i) { return i * kRowTwips; };
  addLabel(*this, "lblLstfilename", u"一覧テンプレート"_s, twips(120, 180 + row(0), 1815, 255));
  txtLstfilename_ = addTextBox(*this, "txtLstfilename", twips(2160, 120 + row(0), 3135, 285));
  addLabel(*this, "lblLstoutfilename", u"一覧ページ名"_s, twips(120, 180 + row(1), 1815, 255));
  txtLstoutfilename_ = addTextBox(*this, "txtLstoutfilename", twips(2160, 120 + row(1), 3135, 285));
  addLabel(*this, "lblLstsortnum", u"並べ替えの列"_s, twips(120, 180 + row(2), 1815, 255));
  txtLstsortnum_ = addTextBox(*this, "txtLstsortnum", twips(2160, 120 + row(2), 615, 285));
  addLabel(*this, "lblLstsortorder", u"並び順"_s, twips(120, 180 + row(3), 1815, 255));
  cboLstsortorder_ =
      addDropDown(*this, "cboLstsortorder", {u"昇順 (asc)"_s, u"降順 (desc)"_s}, twips(2160, 120 + row(3), 3135, 285));
  nameByLabels(*this, {{"lblLstfilename", txtLstfilename_},
                       {"lblLstoutfilename", txtLstoutfilename_},
                       {"lblLstsortnum", txtLstsortnum_},
                       {"lblLstsortorder", cboLstsortorder_}});
  // Neither default nor cancel button, as in the replacement-text window.
  cmdOk_ = addButton(*this, "cmdOk", u"Ok"_s, twips(1800, 2100, 1695, 375));

  setTabOrder(txtLstfilename_, txtLstoutfilename_);
  setTabOrder(txtLstoutfilename_, txtLstsortnum_);
  setTabOrder(txtLstsortnum_, cboLstsortorder_);
  setTabOrder(cboLstsortorder_, cmdOk_);
  txtLstfilename_->setFocus();

  connect(cmdOk_, &QPushButton::clicked, this, &FrmList::cmdOkClick);

  load();
}

void FrmList::load() {
  Settings stored = loadStoredSettings(MissingSettings::Create).values;
  txtLstfilename_->setText(toQString(stored.list.lstfilename));
  txtLstoutfilename_->setText(toQString(stored.list.lstoutfilename));
  txtLstsortnum_->setText(toQString(stored.list.lstsortnum));
  storedOrder_ = stored.list.lstsortorder;
  std::optional<ListOrder> order = listOrderNamed(storedOrder_);
  // A value listOrderNamed does not know gives index -1, which the combo box shows as no item
  // chosen.
  cboLstsortorder_->setCurrentIndex(!order ? -1 : *order == ListOrder::Descending ? kDescendingItem : kAscendingItem);
}

std::u16string FrmList::chosenOrder() const {
  switch (cboLstsortorder_->currentIndex()) {
    case kAscendingItem: return std::u16string(kAscendingName);
    case kDescendingItem: return std::u16string(kDescendingName);
    // Index -1 only: the stored value goes back as it was, so an order the list cannot show is not
    // lost.
    default: return storedOrder_;
  }
}

void FrmList::cmdOkClick() {
  runCommand(desktop_, [this] {
    // As typed; the reader trims spaces when the file is read again, which the check refuses.
    ListSettings list{toU16(txtLstfilename_->text()), toU16(txtLstoutfilename_->text()), toU16(txtLstsortnum_->text()),
                      chosenOrder()};
    // An order left at its default is not worth a line in a file that has none.
    if (list.lstsortorder == kAscendingName && storedOrder_.empty()) list.lstsortorder.clear();
    // Read again at Ok, so the save starts from the file as it is now, not as it was when the
    // window opened.
    StoredSettings read = loadStoredSettings(MissingSettings::Create);
    // A 文字コード that names no known encoding, or none at all, is checked as CP932.
    Encoding encoding = encodingNamed(read.values.encoding).value_or(Encoding::Cp932);
    // The window stays open with what was typed, so the entry can be mended.
    if (std::u16string refusal = listRefusal(list, encoding); !refusal.empty()) {
      desktop_.showWarning(u"設定エラー", refusal);
      return;
    }
    // When saveFromWindow returns false, the window stays open with what was typed.
    if (!saveFromWindow(desktop_, std::move(read), [&](Settings& stored) { stored.list = list; })) return;
    close();
  });
}

}  // namespace folimar::gui
