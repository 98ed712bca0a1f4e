// The settings window the program starts with: the five entries of a conversion, filled from
// the settings file, and the buttons that start it, open the replacement-text window and quit.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace folimar {
struct Entries;
struct Outcome;
}  // namespace folimar

namespace folimar::gui {

class Desktop;
class FrmExtext;
class FrmList;
class WindowRun;

class FrmSetting : public QWidget {
  Q_OBJECT

public:
  // Loads at once: reads the settings file (creating it when missing) and fills the boxes.
  explicit FrmSetting(Desktop& desktop);
  // A conversion still going stops after its page before the window goes.
  ~FrmSetting() override;

signals:
  // A conversion 変換開始 started is over, and the box that tells how it ended was closed.
  void conversionEnded();

protected:
  // Enter anywhere starts the conversion; Esc is left alone, so it does nothing.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void load();
  // The 文字コード for a conversion: the chosen item's value, or the stored one when none is chosen.
  std::u16string chosenEncoding() const;
  void cmdStartClick();
  // A database that starts with UTF-8's byte-order mark while code page 932 is chosen: asks
  // whether to switch the list to UTF-8, and does so in the list and in entries on はい. On
  // いいえ the run goes on as chosen and refuses the file.
  void offerUtf8(Entries& entries);
  void conversionOver(const Outcome& outcome);
  void cmdExtextClick();
  void cmdListClick();
  void cmdEndClick();

  Desktop& desktop_;
  QLineEdit* txtDbfilename_;
  QLineEdit* txtDbfieldnum_;
  // 文字コード: code page 932 or UTF-8; no item is chosen while the settings file holds a value
  // that is neither, which storedEncoding_ keeps so that 変換開始 can name it.
  QComboBox* cboEncoding_;
  std::u16string storedEncoding_;
  // HTML エスケープ: ticked when the settings file says html.
  QCheckBox* chkEscape_;
  QLineEdit* txtTemplatefilename_;
  QLineEdit* txtOutfilename_;
  QLineEdit* txtLogfilename_;
  QPushButton* cmdStart_;
  QPushButton* cmdExtext_;
  QPushButton* cmdEnd_;
  QPushButton* cmdList_;
  // Not a child: it may outlive this window, and the program ends only when both are closed.
  QPointer<FrmExtext> frmExtext_;
  QPointer<FrmList> frmList_;
  // The conversion under way, if any: one at a time.
  QPointer<WindowRun> run_;
};

}  // namespace folimar::gui
