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

  // `back` runs when the user goes back; without `canGoBack` the button goes home instead.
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

// The home button that pages without a way back show: tooltip "الرئيسية".
QToolButton* homeButton(QWidget* parent, std::function<void()> goHome);
