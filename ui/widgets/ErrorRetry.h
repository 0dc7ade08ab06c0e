#pragma once

#include <QWidget>

#include <functional>

// A failure in place of content: a cloud icon, the message and a button to try again.
class ErrorRetry : public QWidget {
  Q_OBJECT
 public:
  ErrorRetry(const QString& message, std::function<void()> onRetry, QWidget* parent = nullptr);
};
