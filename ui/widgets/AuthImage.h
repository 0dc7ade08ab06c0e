#pragma once

#include "state/Container.h"

#include <qcoro/qcorotask.h>

#include <QPixmap>
#include <QWidget>

class QNetworkAccessManager;

// An uploaded image, fetched with the user's token: a grey square while it loads, then the
// image cropped to fill the square; a click opens it whole, to zoom and pan.
class AuthImage : public QWidget {
 public:
  AuthImage(state::Container& container, qint64 attachmentId, int size, QWidget* parent = nullptr);
  ~AuthImage() override;

  bool loaded() const { return !image_.isNull(); }
  bool failed() const { return failed_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QCoro::Task<> load();

  state::Container& container_;
  qint64 id_;
  int size_;
  QPixmap image_;
  bool failed_ = false;
  QNetworkAccessManager* network_;
};

// An attachment of any kind: images as AuthImage; other files as a grey tile with a document
// icon and "PDF" or "ملف", which opens the file in the system's application.
class AuthFileTile : public QWidget {
 public:
  AuthFileTile(state::Container& container, qint64 attachmentId, const QString& mime, int size, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QCoro::Task<> open();
  state::Container& container_;
  qint64 id_;
  QString mime_;
  int size_;
};
