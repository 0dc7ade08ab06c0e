#pragma once

#include <qcoro/qcorotask.h>

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class FormField;

// Sign-in with e-mail and password, and the ways to a forgotten password and a registration.
class StaffLoginScreen : public QWidget {
 public:
  struct Params {
    QString title;
    QString subtitle;
    QString logoKind;
    QColor accent;
    std::function<QCoro::Task<>(QString email, QString password)> signIn;
    QString registerLabel;
    std::optional<QString> message;
    std::function<void()> forgotPassword;
    std::function<void()> registerFacility;
  };

  explicit StaffLoginScreen(Params params, QWidget* parent = nullptr);

 private:
  QCoro::Task<> submit();
  bool validate();

  Params params_;
  FormField* email_;
  FormField* password_;
};
