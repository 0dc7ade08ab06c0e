/*
 * Loads the brand image from resources by kind and paints it, cached at the widget's size in
 * device pixels.
 */
#include "widgets/ZeluLogo.h"

#include <QPainter>

ZeluLogo::ZeluLogo(const QString& kind, int size, QWidget* parent) : QWidget(parent) {
  setFixedSize(size, size);
  image_ = QPixmap(QStringLiteral(":/assets/brand/%1.png").arg(kind));
}

void ZeluLogo::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  // Scaled once with area averaging: drawing 512 px straight into 44 would look jagged.
  const qreal dpr = devicePixelRatioF();
  const QSize target = size() * dpr;
  // Rescaled only when the size or pixel ratio changes; e.g. 44 px at ratio 2 gives a target of
  // 88×88.
  if (scaled_.size() != target) {
    scaled_ = image_.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled_.setDevicePixelRatio(dpr);
  }
  QPainter p(this);
  p.drawPixmap(0, 0, scaled_);
}
