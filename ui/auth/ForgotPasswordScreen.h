#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>
#include <memory>

class AuthRepository;
class FormField;
class QLabel;
class QPushButton;

// Recovering a forgotten password: the code goes to the e-mail address, then the code and a
// new password change it. The step only moves forward.
class ForgotPasswordScreen : public QWidget {
 public:
  ForgotPasswordScreen(std::shared_ptr<AuthRepository> auth, std::function<void()> back, QWidget* parent = nullptr);

  bool onStepTwo() const { return stepTwo_; }

 private:
  QCoro::Task<> send();
  QCoro::Task<> reset();
  void showStepTwo();

  std::shared_ptr<AuthRepository> auth_;
  std::function<void()> back_;
  bool stepTwo_ = false;
  QLabel* intro_;
  FormField* email_;
  FormField* code_;
  FormField* password_;
  QWidget* sendButton_;
  QWidget* resetButton_;
  QPushButton* resend_;
};
