// What a screen reader says for each control of the windows: a box and a list by the caption of
// the label that goes with them, a button by its own caption.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/gui/frmextext.h"
#include "app/gui/frmprogress.h"
#include "app/gui/frmsetting.h"
#include "recording_desktop.h"
#include "support/tempdir.h"

namespace folimar {
namespace {

// The label whose buddy control is, if any.
QLabel* labelOf(const QWidget& window, const QWidget* control) {
  for (QLabel* label : window.findChildren<QLabel*>())
    if (label->buddy() == control) return label;
  return nullptr;
}

// Every control the focus can reach, found anew, so that a control added later is held to it too.
void expectEveryControlNamed(const QWidget& window) {
  int controls = 0;
  for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control->focusPolicy() == Qt::NoFocus) continue;
    SCOPED_TRACE(control->objectName().toStdString());
    ++controls;
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(shown, nullptr);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      EXPECT_FALSE(button->text().isEmpty());
      EXPECT_EQ(shown->text(QAccessible::Name), button->text());
      continue;
    }
    QLabel* label = labelOf(window, control);
    ASSERT_NE(label, nullptr) << "no label names it";
    EXPECT_FALSE(label->text().isEmpty());
    EXPECT_EQ(control->accessibleName(), label->text());
    // A list's name on Linux is the item it shows (Qt's own choice); the relation below says what
    // it is for.
    if (shown->role() != QAccessible::ComboBox) {
      EXPECT_EQ(shown->text(QAccessible::Name), label->text());
    }
    // The relation a screen reader on Linux follows from a control to what labels it.
    bool labelled = false;
    for (const auto& [other, relation] : shown->relations(QAccessible::Label))
      labelled = labelled || other->object() == label;
    EXPECT_TRUE(labelled);
  }
  EXPECT_GT(controls, 0);
}

TEST(AccessibleNamesTest, EveryControlOfEveryWindowIsNamedByItsCaption) {
  test::TempDir dir;
  test::RecordingDesktop desktop;
  gui::FrmSetting settings(desktop);
  {
    SCOPED_TRACE("frmSetting");
    expectEveryControlNamed(settings);
  }
  auto* extext = new gui::FrmExtext(desktop);
  {
    SCOPED_TRACE("frmExtext");
    expectEveryControlNamed(*extext);
  }
  delete extext;
  gui::FrmProgress progress(settings);
  {
    SCOPED_TRACE("frmProgress");
    expectEveryControlNamed(progress);
  }
}

// Whatever item the list shows, the stored one or none, it is labelled by its caption.
TEST(AccessibleNamesTest, EncodingListIsLabelledByItsCaptionWhateverItShows) {
  test::TempDir dir;
  test::RecordingDesktop desktop;
  for (const char* stored : {"encoding = CP932\r\n", "encoding = UTF-8\r\n", "encoding = EUC-JP\r\n"}) {
    SCOPED_TRACE(stored);
    test::writeFile("folimar.ini", stored);
    gui::FrmSetting settings(desktop);
    auto* list = settings.findChild<QWidget*>(QStringLiteral("cboEncoding"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->accessibleName(), QStringLiteral("文字コード"));
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(shown, nullptr);
    QStringList labels;
    for (const auto& [other, relation] : shown->relations(QAccessible::Label)) labels << other->text(QAccessible::Name);
    EXPECT_EQ(labels, QStringList{QStringLiteral("文字コード")});
  }
}

}  // namespace
}  // namespace folimar
