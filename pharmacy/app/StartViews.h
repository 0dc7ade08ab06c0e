#pragma once

#include "state/Container.h"

#include <QWidget>

struct StaffSession;

// A plain sign-in form: e-mail, password and the session's message.
class PlainSignInView : public QWidget {
 public:
  PlainSignInView(state::Container& c, const StaffSession& s, QWidget* parent = nullptr);
};
