/*
 * Attachment thumbnails that need the stored token. AuthImage fetches the bytes itself with a
 * Bearer header, paints them cropped into a rounded square, and opens a zoomable viewer on click.
 * AuthFileTile either wraps an AuthImage for image types, or draws a document tile that asks the
 * API for a link and hands it to the platform opener. Both coroutines keep a QPointer to their
 * widget and stop, or skip the notice, once it is gone, since the widget can be destroyed across
 * each await.
 */
#include "widgets/AuthImage.h"

#include "api/ApiClient.h"
#include "api/TokenStorage.h"
#include "platform/Pickers.h"
#include "providers/CoreProviders.h"
#include "theme/Icons.h"
#include "theme/ZeluTheme.h"
#include "widgets/Notices.h"

#include <qcoro/qcoronetworkreply.h>

#include <QDialog>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QColor kGrey(0xE3, 0xE7, 0xEA);

// The whole image: the wheel zooms, dragging pans.
class ZoomView : public QGraphicsView {
 public:
  // The scene is owned by the view; the pixmap starts at its own size and is scaled from there.
  explicit ZoomView(const QPixmap& pm, QWidget* parent) : QGraphicsView(parent) {
    setScene(new QGraphicsScene(this));
    scene()->addPixmap(pm);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHint(QPainter::SmoothPixmapTransform);
  }

 protected:
  void wheelEvent(QWheelEvent* e) override {
    // Each wheel step multiplies or divides the scale by 1.2; a vertical delta that is not
    // positive, including a purely horizontal scroll, zooms out.
    const double factor = e->angleDelta().y() > 0 ? 1.2 : 1 / 1.2;
    scale(factor, factor);
  }
};

void roundedSquare(QPainter& p, int size, const QPixmap* image) {
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(0, 0, size, size, 10, 10);
  p.setClipPath(clip);
  p.fillRect(0, 0, size, size, kGrey);
  if (image && !image->isNull()) {
    // Expanding fills the whole square and crops the overflow: a 200×100 image at size 64 becomes
    // 128×64 and is drawn at x = (64 − 128) / 2 = −32.
    const QPixmap scaled = image->scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawPixmap((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
  }
}

}  // namespace

AuthImage::AuthImage(state::Container& container, qint64 attachmentId, int size, QWidget* parent)
    : QWidget(parent), container_(container), id_(attachmentId), size_(size), network_(new QNetworkAccessManager(this)) {
  setFixedSize(size, size);
  setCursor(Qt::PointingHandCursor);
  // Started without awaiting; the coroutine runs up to its first await and then carries on by
  // itself.
  load();
}

AuthImage::~AuthImage() = default;

QCoro::Task<> AuthImage::load() {
  QPointer<AuthImage> self(this);
  // The address follows the client's base, which is the build's attachment address.
  const QString url = container_.read(apiClientProvider)->baseUrl() + QStringLiteral("/attachments/%1").arg(id_);
  std::optional<QString> token;
  // A token read that throws is ignored, and the request is then sent without an Authorization
  // header.
  try {
    std::shared_ptr<TokenStorage> tokens = container_.read(tokenStorageProvider);
    token = co_await tokens->read();
  } catch (...) {
  }
  // Checked after each await, since the widget may have been deleted in the meantime.
  if (!self) co_return;
  QNetworkRequest request{QUrl(url)};
  if (token) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
  // Thirty seconds without data aborts the transfer, which ends as an error and shows the
  // broken-image icon.
  request.setTransferTimeout(30000);
  QNetworkReply* reply = network_->get(request);
  co_await reply;
  if (!self) co_return;
  reply->deleteLater();
  QPixmap pm;
  if (reply->error() == QNetworkReply::NoError) pm.loadFromData(reply->readAll());
  image_ = pm;
  // A network error or data that does not decode leaves a null pixmap and sets failed_, so the
  // paint shows the broken-image icon and clicks do nothing.
  failed_ = pm.isNull();
  update();
}

void AuthImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  roundedSquare(p, size_, &image_);
  if (failed_) {
    // The icon is drawn at half size and centred: size 64 gives a 32px icon at (16, 16).
    const int icon = size_ / 2;
    p.drawPixmap((size_ - icon) / 2, (size_ - icon) / 2, Icons::pixmap(QStringLiteral("broken_image"), icon, ZeluTheme::current().muted));
  }
}

void AuthImage::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || image_.isNull()) return;
  // Parented to the window and deleted on close; open() makes it window-modal without blocking the
  // caller.
  auto* dialog = new QDialog(window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("صورة"));
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ZoomView(image_, dialog));
  dialog->resize(900, 680);
  dialog->open();
}

AuthFileTile::AuthFileTile(state::Container& container, qint64 attachmentId, const QString& mime, int size, QWidget* parent)
    : QWidget(parent), container_(container), id_(attachmentId), mime_(mime), size_(size) {
  setFixedSize(size, size);
  // Image types hand everything to a child AuthImage; this tile then paints nothing itself and
  // ignores its own clicks.
  if (mime_.startsWith(QLatin1String("image/"))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthImage(container_, id_, size_, this));
    return;
  }
  setCursor(Qt::PointingHandCursor);
}

void AuthFileTile::paintEvent(QPaintEvent*) {
  if (mime_.startsWith(QLatin1String("image/"))) return;
  QPainter p(this);
  roundedSquare(p, size_, nullptr);
  const QColor c = ZeluTheme::current().muted;
  const int icon = size_ / 2;
  // The icon sits in the top half, starting at one eighth, and the label in the bottom three
  // eighths: size 64 gives a 32px icon at y 8 and text from y 40 to 64.
  p.drawPixmap((size_ - icon) / 2, size_ / 8, Icons::pixmap(QStringLiteral("description"), icon, c));
  p.setPen(c);
  p.drawText(QRect(0, size_ * 5 / 8, size_, size_ * 3 / 8), Qt::AlignCenter,
             mime_ == QLatin1String("application/pdf") ? QStringLiteral("PDF") : QStringLiteral("ملف"));
}

void AuthFileTile::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && !mime_.startsWith(QLatin1String("image/"))) open();
}

QCoro::Task<> AuthFileTile::open() {
  QPointer<AuthFileTile> self(this);
  try {
    std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
    const QJsonObject reply = co_await api->get(QStringLiteral("/attachments/%1/link").arg(id_));
    // toString() gives an empty string when the reply has no url field.
    const QString url = reply.value(QStringLiteral("url")).toString();
    const bool opened = co_await openExternalUrl(url);
    // Shown only when the opener answers false and the tile still exists; exceptions from the
    // request or the opener go to showError instead.
    if (!opened && self) showInfo(self, QStringLiteral("تعذّر فتح الملف."));
  } catch (...) {
    if (self) showError(self, std::current_exception());
  }
}
