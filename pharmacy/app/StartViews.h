#pragma once

#include "state/Container.h"

#include <QWidget>

struct StaffSession;

// The first screens: splash, a plain sign-in form, and the signed-in facility with the
// choice among the user's pharmacies and invitations.
class SplashView : public QWidget {
 public:
  explicit SplashView(QWidget* parent = nullptr);
};

class PlainSignInView : public QWidget {
 public:
  PlainSignInView(state::Container& c, const StaffSession& s, QWidget* parent = nullptr);
};

class SignedInView : public QWidget {
 public:
  SignedInView(state::Container& c, QWidget* parent = nullptr);

 private:
  void rebuild(const StaffSession& s);
  state::Container& container_;
  QWidget* body_ = nullptr;
};
