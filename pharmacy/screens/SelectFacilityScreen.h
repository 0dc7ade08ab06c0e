#pragma once

#include "state/Container.h"

#include <QWidget>

// "اختر المنشأة": one card per membership of the session; invitations are answered here.
class SelectFacilityScreen : public QWidget {
 public:
  SelectFacilityScreen(state::Container& container, QWidget* parent = nullptr);

 private:
  void rebuild();
  state::Container& container_;
  QWidget* list_ = nullptr;
};
