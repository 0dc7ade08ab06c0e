#pragma once

#include "state/Container.h"

#include <QWidget>

class Router;

// The settings hub: who is signed in, the tiles that open the program's other screens
// (each only for those who may use it), switching facility and signing out.
class ProviderSettingsScreen : public QWidget {
 public:
  ProviderSettingsScreen(state::Container& container, Router& router, QWidget* parent = nullptr);

 private:
  void rebuild();
  state::Container& container_;
  Router& router_;
  QWidget* body_ = nullptr;
};
