#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// A labelled input with its error under it. Passwords get an eye button that shows them.
class FormField : public QWidget {
 public:
  enum class Kind { Text, LeftToRight, Password };

  FormField(const QString& objectName, const QString& label, Kind kind, QWidget* parent = nullptr);

  QLineEdit* input() const { return input_; }
  QString text() const;
  void setText(const QString& text);
  // Shows the message under the field (nothing hides it); answers whether there was one.
  bool setError(const std::optional<QString>& message);
  QString error() const;
  void setHelper(const QString& text);  // a muted line under the field while there is no error

 private:
  QLabel* label_;
  QLineEdit* input_;
  QLabel* error_;
  QLabel* helper_;
};
