#pragma once

#include <QLabel>

// A heading above a group of rows: 20 px above it, 8 below.
class SectionTitle : public QLabel {
  Q_OBJECT
 public:
  explicit SectionTitle(const QString& text, int sidePadding = 0, QWidget* parent = nullptr);
};
