#pragma once

#include "state/Container.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// Connects push notifications to navigation while a user is signed in: switches the push
// service on at sign-in and off at sign-out, exactly once each.
class PushGate : public QObject {
 public:
  using Navigate = std::function<void(const QString& location)>;
  using ShowNotice = std::function<void(const QString& title, const QString& body, std::function<void()> open)>;

  PushGate(state::Container& container, Navigate navigate, ShowNotice notice, QObject* parent = nullptr);

  // Where a tapped notification leads: its order, else its conversation, else home.
  static QString locationFor(const QVariantMap& data);
  void open(const QVariantMap& data) const;
  bool enabled() const { return enabled_; }

 private:
  void setEnabled(bool enabled);
  state::Container& container_;
  Navigate navigate_;
  ShowNotice notice_;
  bool enabled_ = false;
};
