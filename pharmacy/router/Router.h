#pragma once

#include "state/Container.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

// The program's one router: a stack of entries whose top is on screen. Every navigation and
// every session change goes through the redirect rule.
class Router : public QObject {
  Q_OBJECT
 public:
  using PageFactory = std::function<QWidget*(QWidget* parent)>;
  struct Entry {
    int id = 0;
    QString location;
    QVariant extra;
    PageFactory page;  // set for screens pushed above the shell; they keep the location below
  };

  explicit Router(state::Container& container);

  const Entry& top() const { return stack_.back(); }
  const std::vector<Entry>& stack() const { return stack_; }
  QString location() const { return top().location; }
  QString path() const;

  // Replaces the stack with the location (after the redirect).
  void go(const QString& location, const QVariant& extra = {});
  // Pushes the location on the stack (a redirect replaces the stack instead).
  void push(const QString& location, const QVariant& extra = {});
  // Pushes a screen above the shell, without the tabs.
  void pushPage(PageFactory page);
  bool canPop() const { return stack_.size() > 1; }
  void pop();

  static bool isTabLocation(const QString& path);
  static int tabIndex(const QString& path);  // -1 when not a tab
  static const QStringList& tabLocations();

 Q_SIGNALS:
  void changed();

 private:
  // Where a request for `location` ends up once the rule has had its say.
  QString resolve(const QString& location);
  void replaceWith(const QString& location, const QVariant& extra);

  state::Container& container_;
  std::vector<Entry> stack_;
  std::optional<QString> remembered_;
  int nextId_ = 1;
};

extern state::Provider<std::shared_ptr<Router>> routerProvider;
