#pragma once

#include <QWidget>

// What an empty list shows: a large faint icon and a short text.
class EmptyState : public QWidget {
  Q_OBJECT
 public:
  EmptyState(const QString& iconName, const QString& text, QWidget* parent = nullptr);
};
