/*
 * Builds fixed-size windows and their controls. setUpFixedWindow sizes the window from twips and
 * gives it the layout's font. Each add function then creates a child of the window, sets its
 * object name for findChild, and places it at a rectangle made by twips. A label is fitted only
 * after its geometry is set, because the fit measures against the label's width. nameByLabels must
 * run after the labels exist, since it finds them by object name among the window's direct
 * children.
 */
#include "app/gui/formlayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <limits>

#include "app/gui/programicon.h"

namespace folimar::gui {
namespace {

// The layout was drawn for a 9-point font with proportional kana: the boxes are 18 pixels high.
// The desktop's family is kept at that size, with a proportional Japanese face for the kana
// when the desktop's own family has none.
constexpr qreal kLayoutPointSize = 9;
const QString kProportionalJapanese = QStringLiteral("IPAPGothic");
constexpr qreal kSmallestPointSize = 6;

// A caption wider than its label is set smaller until it fits, rather than being cut off.
void fitCaption(QLabel& label) {
  QFont font = label.font();
  // Steps of half a point: from 9 points at most six steps reach the 6-point floor, where the loop
  // stops even if the caption is still too wide.
  while (QFontMetrics(font).horizontalAdvance(label.text()) > label.width() && font.pointSizeF() > kSmallestPointSize)
    font.setPointSizeF(font.pointSizeF() - 0.5);
  label.setFont(font);
}

}  // namespace

void setUpFixedWindow(QWidget& window, const QString& name, const QString& caption, int widthTwips, int heightTwips) {
  window.setObjectName(name);
  window.setWindowTitle(caption);
  window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // Integer division drops the rest: 4815 twips give 321 pixels, 3090 give 206.
  window.setFixedSize(widthTwips / kTwipsPerPixel, heightTwips / kTwipsPerPixel);
  window.setWindowIcon(programIcon());
  QFont font = QApplication::font();
  // The desktop's family comes first; the Japanese face is only the fallback for glyphs it lacks.
  font.setFamilies({font.family(), kProportionalJapanese});
  font.setPointSizeF(kLayoutPointSize);
  window.setFont(font);
}

QLabel* addLabel(QWidget& window, const QString& name, const QString& caption, QRect geometry) {
  // The window is the Qt parent and owns the label, which is deleted with it.
  auto* label = new QLabel(caption, &window);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setGeometry(geometry);
  fitCaption(*label);
  return label;
}

QLineEdit* addTextBox(QWidget& window, const QString& name, QRect geometry) {
  auto* box = new QLineEdit(&window);
  box->setObjectName(name);
  // Lifts QLineEdit's default limit of 32767 characters.
  box->setMaxLength(std::numeric_limits<int>::max());
  box->setGeometry(geometry);
  return box;
}

QPushButton* addButton(QWidget& window, const QString& name, const QString& caption, QRect geometry) {
  auto* button = new QPushButton(caption, &window);
  button->setObjectName(name);
  button->setGeometry(geometry);
  return button;
}

QComboBox* addDropDown(QWidget& window, const QString& name, const QStringList& items, QRect geometry) {
  auto* list = new QComboBox(&window);
  list->setObjectName(name);
  list->addItems(items);
  list->setGeometry(geometry);
  return list;
}

void nameByLabels(QWidget& window, std::initializer_list<std::pair<const char*, QWidget*>> labelsAndControls) {
  for (const auto& [labelName, control] : labelsAndControls) {
    auto* label = window.findChild<QLabel*>(QString::fromLatin1(labelName), Qt::FindDirectChildrenOnly);
    // The label must already have been added under that name, as a direct child of this window.
    Q_ASSERT(label);
    label->setBuddy(control);
    control->setAccessibleName(label->text());
  }
}

QCheckBox* addCheckBox(QWidget& window, const QString& name, const QString& caption, QRect geometry) {
  auto* box = new QCheckBox(caption, &window);
  box->setObjectName(name);
  box->setAccessibleName(caption);
  box->setGeometry(geometry);
  return box;
}

QProgressBar* addProgressBar(QWidget& window, const QString& name, QRect geometry) {
  auto* bar = new QProgressBar(&window);
  bar->setObjectName(name);
  bar->setTextVisible(false);
  bar->setValue(0);
  bar->setGeometry(geometry);
  return bar;
}

}  // namespace folimar::gui
