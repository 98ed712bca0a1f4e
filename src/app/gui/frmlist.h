// The list page window: the list template, the list page's name pattern, the sort column and the
// order, shown from the settings file and written back to it by Ok, every other stored value
// kept.
#pragma once

#include <QWidget>

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace folimar::gui {

class Desktop;

class FrmList : public QWidget {
  Q_OBJECT

public:
  // Loads at once from the settings file. The window deletes itself when it closes, so the
  // next opening loads afresh.
  explicit FrmList(Desktop& desktop);

private:
  void load();
  // The order as chosen, or the stored value when the list shows none.
  std::u16string chosenOrder() const;
  void cmdOkClick();

  Desktop& desktop_;
  QLineEdit* txtLstfilename_;
  QLineEdit* txtLstoutfilename_;
  QLineEdit* txtLstsortnum_;
  // Ascending or descending; no item is chosen while the file holds a value that is neither,
  // which storedOrder_ keeps so that Ok names it.
  QComboBox* cboLstsortorder_;
  std::u16string storedOrder_;
  QPushButton* cmdOk_;
};

}  // namespace folimar::gui
