#include "app/gui/programicon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace folimar::gui {
namespace {

// From the build, which also writes the icon theme's files at these sizes.
constexpr int kIconSizes[] = {FOLIMAR_ICON_SIZES};

const QColor kInk(0x1d, 0x4e, 0x89);
const QColor kAccent(0xf2, 0x99, 0x1f);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kPaperShade(0xd8, 0xe3, 0xf0);

// The comma-separated table: a title row in the accent colour above three records.
void drawTable(QPainter& p) {
  QRectF card(26, 70, 96, 116);
  p.setPen(Qt::NoPen);
  p.setBrush(kPaper);
  p.drawRoundedRect(card, 8, 8);
  p.setBrush(kAccent);
  p.drawRoundedRect(QRectF(card.left(), card.top(), card.width(), 30), 8, 8);
  p.drawRect(QRectF(card.left(), card.top() + 16, card.width(), 14));
  p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::FlatCap));
  for (int row = 1; row <= 2; ++row) {
    qreal y = card.top() + 30 + row * 86.0 / 3;
    p.drawLine(QPointF(card.left() + 6, y), QPointF(card.right() - 6, y));
  }
  p.drawLine(QPointF(card.left() + 40, card.top() + 36), QPointF(card.left() + 40, card.bottom() - 6));
}

void drawArrow(QPainter& p) {
  QPainterPath arrow;
  arrow.moveTo(128, 116);
  arrow.lineTo(142, 116);
  arrow.lineTo(142, 102);
  arrow.lineTo(162, 128);
  arrow.lineTo(142, 154);
  arrow.lineTo(142, 140);
  arrow.lineTo(128, 140);
  arrow.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawPath(arrow);
}

// One page per record: a stack of three, the front one with the angle brackets of a markup page.
void drawPages(QPainter& p) {
  p.setPen(Qt::NoPen);
  for (int back = 2; back >= 1; --back) {
    p.setBrush(back == 2 ? kPaperShade.darker(115) : kPaperShade);
    p.drawRoundedRect(QRectF(168 + back * 10, 62 - back * 10, 56, 124), 6, 6);
  }
  QRectF front(168, 62, 56, 124);
  p.setBrush(kPaper);
  p.drawRoundedRect(front, 6, 6);
  p.setPen(QPen(kInk, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(186, 82), QPointF(176, 94), QPointF(186, 106)}));
  p.drawPolyline(QPolygonF({QPointF(206, 82), QPointF(216, 94), QPointF(206, 106)}));
  p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
  for (int line = 0; line < 3; ++line) {
    qreal y = 126 + line * 18;
    p.drawLine(QPointF(178, y), QPointF(line == 2 ? 200 : 214, y));
  }
}

}  // namespace

QImage drawProgramIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 256.0, size / 256.0);

  QLinearGradient ground(0, 0, 0, 256);
  ground.setColorAt(0, QColor(0x2f, 0x80, 0xc8));
  ground.setColorAt(1, kInk);
  p.setPen(Qt::NoPen);
  p.setBrush(ground);
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

  drawTable(p);
  drawArrow(p);
  drawPages(p);
  return image;
}

QIcon programIcon() {
  // Not cached in a static: pixmaps must not outlive the application object.
  QIcon icon;
  for (int size : kIconSizes) icon.addPixmap(QPixmap::fromImage(drawProgramIcon(size)));
  return icon;
}

}  // namespace folimar::gui
