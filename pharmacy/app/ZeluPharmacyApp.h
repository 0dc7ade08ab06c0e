#pragma once

#include "state/Container.h"

#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;
class PushGate;

// The application root: owns the state container's root scope and shows what the session
// calls for: the splash while loading, sign-in when signed out, the facility otherwise.
class ZeluPharmacyApp : public QWidget {
 public:
  static const QString kTitle;  // "زيلو فارما"

  explicit ZeluPharmacyApp(std::vector<state::Override> overrides, QWidget* parent = nullptr);
  ~ZeluPharmacyApp() override;

  state::Container& container() { return *container_; }

 private:
  void showSession(const struct StaffSession& s);

  std::unique_ptr<state::Container> container_;
  QStackedWidget* stack_ = nullptr;
  PushGate* gate_ = nullptr;
  QWidget* current_ = nullptr;
  int shownStatus_ = -1;
  std::optional<QString> shownMessage_;
};
