#pragma once

#include <QPointer>
#include <QWidget>

#include <exception>

// Shows one loader's state: a progress ring while loading, the failure with a retry button,
// or the content. AsyncView<T> binds it to a loader.
class AsyncViewBase : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { Loading, Failure, Content };

  explicit AsyncViewBase(QWidget* parent = nullptr);

  Mode mode() const { return mode_; }
  QWidget* content() const { return mode_ == Mode::Content ? current_.data() : nullptr; }

 protected:
  void showLoading();
  void showFailure(std::exception_ptr error);
  void showContent(QWidget* content);
  virtual void retry() = 0;

 private:
  void replace(QWidget* next, Mode mode);

  QPointer<QWidget> current_;
  Mode mode_ = Mode::Loading;
};
