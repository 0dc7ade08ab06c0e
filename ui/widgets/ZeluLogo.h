#pragma once

#include <QPixmap>
#include <QWidget>

// The brand mark ":/assets/brand/{kind}.png" at size × size; an empty square when missing.
class ZeluLogo : public QWidget {
  Q_OBJECT
 public:
  ZeluLogo(const QString& kind, int size, QWidget* parent = nullptr);

  bool hasImage() const { return !image_.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QPixmap image_;
  QPixmap scaled_;  // image_ at the widget's size in device pixels
};
