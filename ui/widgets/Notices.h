#pragma once

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

// The one place at the bottom of the main window where short notices appear, one at a time.
// The application root creates it and lays it out at the bottom; it takes no room while empty.
class NoticeArea : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kShownMs = 4000;

  explicit NoticeArea(QWidget* parent);

  // Replaces whatever notice is on screen.
  void present(const QString& text, const QColor& background, const QColor& foreground,
               const QString& actionLabel = {}, std::function<void()> action = {});
  void dismiss();

  bool isShowing() const;
  QString currentText() const;

 private:
  QPointer<QFrame> toast_;
  QPointer<QLabel> text_;
  QTimer timer_;
};

// The text a failure shows: the server's message, else a general one.
QString errorMessage(std::exception_ptr error);

// These find the notice area of context's main window and do nothing when it has none.
void showError(QWidget* context, std::exception_ptr error);
void showError(QWidget* context, const std::exception& error);
void showInfo(QWidget* context, const QString& text, const QString& actionLabel = {},
              std::function<void()> action = {});
