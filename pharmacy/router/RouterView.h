#pragma once

#include "router/Router.h"
#include "state/Container.h"

#include <QWidget>

#include <map>

class QStackedWidget;
class ShellScreen;

// Shows the router's top entry: the shell for the five tab locations, a page of its own for
// every other location, and screens pushed above the shell.
class RouterView : public QWidget {
 public:
  RouterView(state::Container& container, QWidget* parent = nullptr);

  ShellScreen* shell() const { return shell_; }
  QWidget* currentPage() const;

 private:
  void sync();
  QWidget* buildPage(const Router::Entry& entry);

  state::Container& container_;
  Router& router_;
  QStackedWidget* stack_;
  ShellScreen* shell_ = nullptr;
  qint64 shellFacility_ = 0;
  std::map<int, QWidget*> pages_;  // by router entry id
};
