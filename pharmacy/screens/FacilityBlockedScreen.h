#pragma once

#include "state/Container.h"

#include <QWidget>

class QFrame;
class QLabel;

// The rejected or suspended facility: why, and what the user can do.
class FacilityBlockedScreen : public QWidget {
 public:
  FacilityBlockedScreen(state::Container& container, QWidget* parent = nullptr);

 private:
  state::Container& container_;
  QFrame* reasonCard_ = nullptr;
  QLabel* reason_ = nullptr;
};
