#pragma once

#include "models/AppUser.h"

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QWidget>

#include <functional>
#include <memory>

class ApiClient;
class FormField;

// The signed-in user's own name and mobile; the e-mail is the sign-in name and stays.
class MyDataScreen : public QWidget {
 public:
  MyDataScreen(std::shared_ptr<ApiClient> api, AppUser user, std::function<QCoro::Task<>()> onSaved,
               std::function<void()> close, QWidget* parent = nullptr);

  // The PATCH body: the trimmed name always; the mobile only when it changed, null when cleared.
  static QJsonObject body(const QString& name, const QString& mobile, const std::optional<QString>& currentPhone);
  static bool mobileChanged(const QString& mobile, const std::optional<QString>& currentPhone);

 private:
  QCoro::Task<> save();

  std::shared_ptr<ApiClient> api_;
  AppUser user_;
  std::function<QCoro::Task<>()> onSaved_;
  std::function<void()> close_;
  FormField* name_;
  FormField* mobile_;
};
