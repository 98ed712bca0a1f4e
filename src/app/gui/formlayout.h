// Fixed-size windows and their controls, placed by position and size in twips, the unit the
// layout was drawn in: 15 twips make one device-independent pixel (96 dpi), so Qt's scaling
// keeps the proportions on high-dpi screens.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace folimar::gui {

inline constexpr int kTwipsPerPixel = 15;

constexpr QRect twips(int left, int top, int width, int height) {
  return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
}

// A top-level window of fixed size with a close box and neither minimise nor maximise box,
// the program's icon and the font the layout was drawn for.
void setUpFixedWindow(QWidget& window, const QString& name, const QString& caption, int widthTwips, int heightTwips);

QLabel* addLabel(QWidget& window, const QString& name, const QString& caption, QRect geometry);
// Single-line and without length limit.
QLineEdit* addTextBox(QWidget& window, const QString& name, QRect geometry);
QPushButton* addButton(QWidget& window, const QString& name, const QString& caption, QRect geometry);
// A list to choose one of its items from, with no text of its own to type.
QComboBox* addDropDown(QWidget& window, const QString& name, const QStringList& items, QRect geometry);
// Names each control by the caption of its label, found by the label's object name: the label
// becomes the control's buddy (the relation a screen reader follows, and the key that reaches
// it) and its caption the control's accessible name. Without it a list is announced by the item
// it shows, and a box by nothing at all.
void nameByLabels(QWidget& window, std::initializer_list<std::pair<const char*, QWidget*>> labelsAndControls);
// A box to tick, its caption beside it and its accessible name.
QCheckBox* addCheckBox(QWidget& window, const QString& name, const QString& caption, QRect geometry);
// A bar without a percentage written on it, empty to begin with.
QProgressBar* addProgressBar(QWidget& window, const QString& name, QRect geometry);

}  // namespace folimar::gui
