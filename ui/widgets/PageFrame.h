#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

// A page on its own: a title bar (back, or a home button when there is nothing to go back
// to; Esc does the same) over the page's content.
class PageFrame : public QWidget {
  Q_OBJECT
 public:
  PageFrame(const QString& title, QWidget* content, QWidget* parent = nullptr);

  // Back or home: `back` runs when the user goes back; without `canGoBack` the same button is a
  // home button (tooltip "الرئيسية") that runs `home`. Esc does the same.
  void setNavigation(bool canGoBack, std::function<void()> back, std::function<void()> home);
  void hideNavigation();
  void addAction(QWidget* action);
  QWidget* content() const { return content_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* title_;
  QToolButton* nav_;
  QHBoxLayout* actions_;
  QWidget* content_;
  std::function<void()> onNav_;
};
