/*
 * Renders Material icon names as text in a bundled icon font, sized for the screen's pixel ratio,
 * and wraps the results as QIcons.
 */
#include "theme/Icons.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

namespace Icons {

QString family() {
  // Registered once, on the first call; if the font fails to load, the family is an empty string.
  static const QString f = [] {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    return id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
  }();
  return f;
}

QPixmap pixmap(const QString& name, int size, const QColor& colour) {
  // Without an application object the ratio falls back to 1. Example: size 24 at ratio 2 gives a
  // 48×48 buffer that paints as 24×24.
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  QPixmap pm(QSize(size, size) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont font(family());
  font.setPixelSize(size);
  p.setFont(font);
  p.setPen(colour);
  // The icon font draws the glyph for a name through a ligature; icons read the same in
  // both directions.
  p.setLayoutDirection(Qt::LeftToRight);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
  return pm;
}

QIcon icon(const QString& name, const QColor& colour, int size) {
  QIcon i;
  i.addPixmap(pixmap(name, size, colour));
  // A second pixmap at double size lets QIcon pick a sharper image for larger requests.
  i.addPixmap(pixmap(name, size * 2, colour));
  return i;
}

}  // namespace Icons
