#pragma once

#include "state/Container.h"

#include <QWidget>

#include <memory>

class NoticeArea;
class PushGate;
class RouterView;

// The application root: owns the state container's root scope, shows the router's screen
// and the one notice area at the bottom of the window.
class ZeluPharmacyApp : public QWidget {
 public:
  static const QString kTitle;  // "زيلو فارما"

  explicit ZeluPharmacyApp(std::vector<state::Override> overrides, QWidget* parent = nullptr);
  ~ZeluPharmacyApp() override;

  state::Container& container() { return *container_; }
  RouterView* routerView() const { return view_; }

 private:
  std::unique_ptr<state::Container> container_;
  RouterView* view_ = nullptr;
  NoticeArea* notices_ = nullptr;
  PushGate* gate_ = nullptr;
};
