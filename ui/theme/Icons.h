#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Material icons by their names ("today", "point_of_sale", "cloud_off"...), drawn from the
// icon font in the requested colour.
namespace Icons {

QPixmap pixmap(const QString& name, int size, const QColor& colour);
QIcon icon(const QString& name, const QColor& colour, int size = 24);
// The font family, for labels that show an icon as text.
QString family();

}  // namespace Icons
