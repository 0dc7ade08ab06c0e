#pragma once

#include "api/ApiClient.h"
#include "models/FacilityType.h"
#include "state/Container.h"

#include <qcoro/qcorotask.h>

#include <QMap>
#include <QWidget>

#include <functional>

class FormField;
class LocationPicker;
class QHBoxLayout;
class QPushButton;

// Registers a new facility with its owner's account, or (with `onCompleted`) completes the
// profile of the user's incomplete facility. Keeps everything typed when the server refuses.
class FacilityRegistrationScreen : public QWidget {
 public:
  FacilityRegistrationScreen(state::Container& container, FacilityType type,
                             std::function<QCoro::Task<>()> onCompleted, std::function<void()> leave,
                             QWidget* parent = nullptr);

  bool completing() const { return static_cast<bool>(onCompleted_); }
  const QList<UploadFile>& documents() const { return documents_; }
  // Adds picked files, as the picker would hand them over (tests call it directly).
  QCoro::Task<> addDocuments();

 private:
  QCoro::Task<> submit();
  bool validate();
  void showDocuments();
  FormField* field(const char* key, const QString& label, int kind);

  state::Container& container_;
  FacilityType type_;
  std::function<QCoro::Task<>()> onCompleted_;
  std::function<void()> leave_;
  QMap<QString, QString> serverErrors_;
  QList<UploadFile> documents_;
  QMap<QString, FormField*> fields_;
  LocationPicker* location_ = nullptr;
  QHBoxLayout* thumbs_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QWidget* body_ = nullptr;
};
