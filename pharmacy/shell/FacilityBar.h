#pragma once

#include "state/Container.h"

#include <QFrame>

#include <functional>

// The active facility's name; a drop-down to switch when the user has more than one.
class FacilityBar : public QFrame {
 public:
  // `switched` runs after another facility was chosen.
  FacilityBar(state::Container& container, std::function<void()> switched, QWidget* parent = nullptr);

  // Memberships offered for switching: facilities active or awaiting approval that the user
  // has joined and may work in.
  static QList<struct Membership> choices(const struct StaffSession& s);

 private:
  void rebuild();
  state::Container& container_;
  std::function<void()> switched_;
};

// The amber strip shown while the platform has not approved the facility yet.
class PendingApprovalBanner : public QFrame {
 public:
  static const QString kText;
  explicit PendingApprovalBanner(QWidget* parent = nullptr);
};
