/*
 * Shows one toast at a time inside a NoticeArea: present builds a rounded frame with the text and
 * an optional action button, shows the area and starts a single-shot timer whose timeout calls
 * dismiss. The free functions find the area from a widget's window upwards and do nothing when
 * none is found; failures become text through ApiException, else the generic message.
 */
#include "widgets/Notices.h"

#include "api/ApiException.h"
#include "theme/ZeluTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const QColor kErrorBackground = QColor::fromRgba(0xFFD93F3F);
const QColor kInfoAction = QColor(0x7F, 0xE0, 0xD3);

// A dialog is a window of its own: look further up, at the window it belongs to.
NoticeArea* areaFor(QWidget* context) {
  // Each step moves to the window of the current window's parent, so a dialog's search goes on in
  // the window that owns it; findChild searches all descendants.
  for (QWidget* w = context ? context->window() : nullptr; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
    if (auto* area = w->findChild<NoticeArea*>()) return area;
  return nullptr;
}

}  // namespace

NoticeArea::NoticeArea(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("noticeArea"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 8, 16, 16);
  timer_.setSingleShot(true);
  timer_.setInterval(kShownMs);
  connect(&timer_, &QTimer::timeout, this, &NoticeArea::dismiss);
  // Hidden at first so the area takes no room before the first notice.
  QWidget::hide();
}

void NoticeArea::present(const QString& text, const QColor& background, const QColor& foreground,
                         const QString& actionLabel, std::function<void()> action) {
  // Dismissing first removes any earlier toast and stops its timer, so a new notice replaces the
  // old one instead of stacking.
  dismiss();
  auto* toast = new QFrame(this);
  toast->setObjectName(QStringLiteral("notice"));
  toast->setMinimumWidth(360);
  toast->setMaximumWidth(640);
  toast->setStyleSheet(QStringLiteral("QFrame#notice { background: %1; border-radius: 8px; }"
                                      " QLabel { color: %2; background: transparent; }")
                           .arg(background.name(QColor::HexArgb), foreground.name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(toast);
  // 16 before the text, 8 after an action button (which brings its own padding).
  const int trailing = actionLabel.isEmpty() ? 16 : 8;
  // Margins follow the layout direction so the 16 px side is always at the text's leading edge;
  // e.g. right to left with an action gives 8 on the left, 16 on the right.
  if (layoutDirection() == Qt::RightToLeft) row->setContentsMargins(trailing, 10, 16, 10);
  else row->setContentsMargins(16, 10, trailing, 10);
  row->setSpacing(8);
  auto* label = new QLabel(text, toast);
  label->setObjectName(QStringLiteral("noticeText"));
  label->setWordWrap(true);
  label->setMinimumHeight(28);
  row->addWidget(label, 1);
  if (!actionLabel.isEmpty()) {
    auto* button = new QPushButton(actionLabel, toast);
    button->setObjectName(QStringLiteral("noticeAction"));
    button->setProperty("variant", "text");
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(kInfoAction.name()));
    // The action runs after dismiss, so it may present a new notice without that one being
    // cleared.
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
      dismiss();
      if (action) action();
    });
    row->addWidget(button, 0);
  }
  // The constructor installed a QHBoxLayout, which is what makes this cast hold.
  auto* outer = static_cast<QHBoxLayout*>(layout());
  outer->addWidget(toast, 1, Qt::AlignHCenter);
  toast_ = toast;
  text_ = label;
  QWidget::show();
  timer_.start();
}

void NoticeArea::dismiss() {
  timer_.stop();
  if (toast_) {
    // Later: dismiss may run from the toast's own button.
    toast_->hide();
    toast_->deleteLater();
  }
  toast_ = nullptr;
  text_ = nullptr;
  QWidget::hide();
}

bool NoticeArea::isShowing() const { return toast_ != nullptr; }

QString NoticeArea::currentText() const { return text_ ? text_->text() : QString(); }

QString errorMessage(std::exception_ptr error) {
  try {
    // A null pointer skips the rethrow and falls through to the generic message, as does any
    // exception that is not an ApiException.
    if (error) std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.message();
  } catch (...) {
  }
  return ApiException::kGeneric;
}

void showError(QWidget* context, std::exception_ptr error) {
  if (auto* area = areaFor(context)) area->present(errorMessage(error), kErrorBackground, Qt::white);
}

void showError(QWidget* context, const std::exception& error) {
  auto* api = dynamic_cast<const ApiException*>(&error);
  if (auto* area = areaFor(context))
    area->present(api ? api->message() : ApiException::kGeneric, kErrorBackground, Qt::white);
}

void showInfo(QWidget* context, const QString& text, const QString& actionLabel, std::function<void()> action) {
  if (auto* area = areaFor(context)) area->present(text, ZeluTheme::current().secondary, Qt::white, actionLabel, std::move(action));
}
