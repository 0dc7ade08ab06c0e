#pragma once

#include "state/Container.h"

#include <QWidget>

#include <array>
#include <optional>

class QButtonGroup;
class QStackedWidget;
class QTimer;
class QToolButton;
class Router;
class PendingApprovalBanner;

// The frame around the five tabs: navigation (a rail at the start side from 840 px wide, a
// bottom bar below that), the facility bar, the pending banner, the 20-second tick and the
// new-order signal. Each tab keeps its own stack of screens.
class ShellScreen : public QWidget {
 public:
  static const QString kNewOrderNotice;  // "وصل طلب جديد"

  ShellScreen(state::Container& container, Router& router, QWidget* parent = nullptr);

  void showTab(int index);
  int currentTab() const;
  bool railShown() const;
  int tick() const { return tick_; }
  // One firing of the tick, or the jump on return to the foreground.
  void onTick(int tick);
  // Pushes a screen inside the current tab.
  void pushInTab(QWidget* screen);
  void popTabToFirst(int index);
  int tabDepth(int index) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildNav(bool rail);
  void select(int index);
  void updateBadge(std::optional<qint64> count);
  void updateLayout();

  state::Container& container_;
  Router& router_;
  QWidget* rail_ = nullptr;
  QWidget* divider_ = nullptr;
  QWidget* bottom_ = nullptr;
  std::array<QToolButton*, 5> railButtons_{};
  std::array<QToolButton*, 5> bottomButtons_{};
  QStackedWidget* tabs_ = nullptr;
  std::array<QStackedWidget*, 5> stacks_{};
  PendingApprovalBanner* banner_ = nullptr;
  QTimer* timer_ = nullptr;
  int tick_ = 0;
  std::optional<qint64> newOrders_;
};
