#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A single centred column of at most `maxWidth` that scrolls when the window is small.
class CentredColumn : public QScrollArea {
 public:
  CentredColumn(int maxWidth, QWidget* parent = nullptr, bool centreVertically = false);
  QVBoxLayout* column() const { return column_; }
  QWidget* body() const { return body_; }

 private:
  QWidget* body_;
  QVBoxLayout* column_;
};
