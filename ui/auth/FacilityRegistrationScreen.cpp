/*
 * Builds the facility form in one of two modes, chosen by whether onCompleted is set: registering
 * a new facility with its owner's sign-in account, or completing an existing facility without the
 * owner section. Every text field is made by field(), which files it in fields_ under the server's
 * field name, so validate() can show either a local rule's message or the server's message under
 * the same key. addDocuments() picks licence images and reads them off the UI thread into
 * documents_, and showDocuments() redraws them as thumbnails. submit() validates, builds a
 * RegistrationForm and sends it.
 */
#include "auth/FacilityRegistrationScreen.h"

#include "auth/RegistrationRules.h"
#include "dialogs/Dialogs.h"
#include "locations/LocationPicker.h"
#include "platform/Pickers.h"
#include "providers/CoreProviders.h"
#include "repositories/RegistrationRepository.h"
#include "theme/Icons.h"
#include "theme/ZeluTheme.h"
#include "validators/Validators.h"
#include "widgets/BusyButton.h"
#include "widgets/CentredColumn.h"
#include "widgets/FormField.h"
#include "widgets/Notices.h"

#include <qcoro/qcorofuture.h>

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace {

const QString kRequired = QStringLiteral("هذا الحقل مطلوب");

QLabel* heading(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setWeight(QFont::Bold);
  f.setPointSizeF(f.pointSizeF() * 1.1);
  l->setFont(f);
  l->setWordWrap(true);
  return l;
}

std::optional<QString> required(const QString& text) {
  return text.trimmed().isEmpty() ? std::optional<QString>(kRequired) : std::nullopt;
}

// Draws a square thumbnail with rounded corners; bytes that don't decode give a plain grey tile
// instead of failing.
QPixmap roundedThumb(const QByteArray& bytes, int size) {
  QImage img = QImage::fromData(bytes);
  QPixmap out(size, size);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(0, 0, size, size, 10, 10);
  p.setClipPath(clip);
  if (img.isNull()) {
    p.fillRect(out.rect(), QColor(0xE3, 0xE7, 0xEA));
  } else {
    // The image is scaled to cover the square and then centred, so the overflow is cropped: a
    // 200×100 image at size 76 becomes 152×76 and is drawn at x = (76 − 152) / 2 = −38.
    const QImage scaled = img.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawImage(QPoint((size - scaled.width()) / 2, (size - scaled.height()) / 2), scaled);
  }
  return out;
}

// Files are read away from the UI thread; a failure becomes an exception.
QList<QByteArray> readAll(const QStringList& paths) {
  QList<QByteArray> out;
  for (const QString& path : paths) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read a picked file");
    out.append(f.readAll());
  }
  return out;
}

}  // namespace

FacilityRegistrationScreen::FacilityRegistrationScreen(state::Container& container, FacilityType type,
                                                       std::function<QCoro::Task<>()> onCompleted,
                                                       std::function<void()> leave, QWidget* parent)
    : QWidget(parent), container_(container), type_(type), onCompleted_(std::move(onCompleted)), leave_(std::move(leave)) {
  const QString kind = registration::kindWord(type_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* page = new CentredColumn(520, this);
  layout->addWidget(page);
  QVBoxLayout* col = page->column();
  body_ = page->body();

  col->addWidget(heading(QStringLiteral("بيانات %1").arg(kind), body_));
  col->addWidget(field("name_ar", QStringLiteral("اسم %1").arg(kind), 0));
  col->addWidget(field("phone", QStringLiteral("هاتف %1").arg(kind), 1));
  location_ = new LocationPicker(LocationValue{}, [](const LocationValue&) {}, {}, body_);
  col->addWidget(location_);
  col->addWidget(field("address", QStringLiteral("العنوان بالتفصيل"), 0));
  col->addWidget(field("license_number", QStringLiteral("رقم الترخيص"), 1));

  col->addWidget(heading(QStringLiteral("صور التراخيص (اختياري، وتسرّع المراجعة)"), body_));
  auto* thumbRow = new QWidget(body_);
  thumbs_ = new QHBoxLayout(thumbRow);
  thumbs_->setContentsMargins(0, 0, 0, 0);
  thumbs_->setSpacing(8);
  col->addWidget(thumbRow);
  addButton_ = new QPushButton(QStringLiteral("إضافة صور"), body_);
  addButton_->setObjectName(QStringLiteral("addDocuments"));
  addButton_->setProperty("variant", "outlined");
  addButton_->setFixedSize(120, 76);
  connect(addButton_, &QPushButton::clicked, this, [this] { addDocuments(); });
  showDocuments();

  // The owner's account fields exist only when registering. validate() and submit() read them
  // under the same condition, because otherwise fields_ holds no such keys.
  if (!completing()) {
    col->addWidget(heading(QStringLiteral("بيانات المالك (حساب الدخول)"), body_));
    col->addWidget(field("owner_name", QStringLiteral("اسم المالك"), 0));
    FormField* mobile = field("owner_phone", QStringLiteral("موبايل المالك"), 1);
    mobile->input()->setPlaceholderText(QStringLiteral("01xxxxxxxxx"));
    col->addWidget(mobile);
    col->addWidget(field("owner_email", QStringLiteral("البريد الإلكتروني للدخول"), 1));
    col->addWidget(field("password", QStringLiteral("كلمة المرور"), 2));
    col->addWidget(field("password_confirmation", QStringLiteral("تأكيد كلمة المرور"), 2));
  }
  auto* submit = new BusyButton(completing() ? QStringLiteral("حفظ البيانات وتفعيل الحساب") : QStringLiteral("إرسال الطلب"),
                                [this] { return this->submit(); }, body_);
  submit->setObjectName(QStringLiteral("submit"));
  col->addSpacing(8);
  col->addWidget(submit);
}

// kind is cast straight to FormField::Kind, so it must be a value of that enum. The key is also
// the server's field name, which is how serverErrors_ entries find their field.
FormField* FacilityRegistrationScreen::field(const char* key, const QString& label, int kind) {
  auto* f = new FormField(QString::fromLatin1(key), label, static_cast<FormField::Kind>(kind), body_);
  fields_.insert(QString::fromLatin1(key), f);
  return f;
}

void FacilityRegistrationScreen::showDocuments() {
  // Empties the whole row, stretch included. The old thumbnails are deleted, but addButton_ is
  // kept and added back at the end.
  while (QLayoutItem* item = thumbs_->takeAt(0)) {
    if (item->widget() && item->widget() != addButton_) delete item->widget();
    delete item;
  }
  for (int i = 0; i < documents_.size(); ++i) {
    auto* thumb = new QLabel(body_);
    thumb->setObjectName(QStringLiteral("document%1").arg(i));
    thumb->setFixedSize(76, 76);
    thumb->setPixmap(roundedThumb(documents_[i].bytes, 76));
    thumb->setToolTip(documents_[i].fileName);
    auto* remove = new QToolButton(thumb);
    remove->setObjectName(QStringLiteral("removeDocument%1").arg(i));
    remove->setIcon(Icons::icon(QStringLiteral("close"), Qt::white, 14));
    remove->setToolTip(QStringLiteral("إزالة"));
    remove->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,160); border-radius: 11px; }"));
    // With 76-pixel thumbnails, left to right puts the 22-pixel button at x = 52, so it ends 2
    // pixels from the right edge, the same margin as the x = 2 used right to left.
    remove->setFixedSize(22, 22);
    // The top end corner: the left, right to left.
    remove->move(layoutDirection() == Qt::RightToLeft ? 2 : 76 - 24, 2);
    // i is the position at build time. Removing a document rebuilds the whole row, which renumbers
    // the remaining buttons so each one again matches its document.
    connect(remove, &QToolButton::clicked, this, [this, i] {
      documents_.removeAt(i);
      showDocuments();
    });
    thumbs_->addWidget(thumb);
    // A widget added after its parent is already visible stays hidden until it is shown.
    thumb->show();
  }
  thumbs_->addWidget(addButton_);
  thumbs_->addStretch(1);
}

QCoro::Task<> FacilityRegistrationScreen::addDocuments() {
  if (documents_.size() >= registration::kMaxDocuments) {
    showInfo(this, QStringLiteral("الحد الأقصى 5 صور."));
    co_return;
  }
  QPointer<FacilityRegistrationScreen> self(this);
  // room is how many documents are still allowed; 3 documents give 5 − 3 = 2. The picker is asked
  // for that many, and any extra paths it returns are dropped.
  const int room = registration::kMaxDocuments - static_cast<int>(documents_.size());
  QList<UploadFile> picked;
  bool failed = false;
  try {
    const QStringList paths = co_await pickImages(room);
    const QStringList kept = paths.mid(0, room);
    // The files are read on a thread-pool thread. Any exception from picking or reading only sets
    // failed, so the message is shown after the screen's lifetime check.
    const QList<QByteArray> contents = co_await QtConcurrent::run(readAll, kept);
    for (qsizetype i = 0; i < kept.size(); ++i) picked.append(registration::documentFromFile(kept[i], contents[i]));
  } catch (...) {
    failed = true;
  }
  if (!self) co_return;
  if (failed) {
    showInfo(this, QStringLiteral("تعذّر فتح الصور. تأكد من الأذونات وحاول مجددًا."));
    co_return;
  }
  // documents_ may have grown while this call waited, for example after another click, so the
  // limit is applied again: with 4 present and 2 picked, only the first picked image is added.
  documents_.append(picked.mid(0, registration::kMaxDocuments - documents_.size()));
  showDocuments();
}

bool FacilityRegistrationScreen::validate() {
  bool ok = true;
  const auto check = [&](const char* key, const std::optional<QString>& own) {
    FormField* f = fields_.value(QString::fromLatin1(key));
    if (!f) return;
    const QString server = serverErrors_.value(QString::fromLatin1(key));
    // A server message for the key outranks the local rule. setError answers true when it shows an
    // error. It is called before ok is read, so a failure never skips the later fields.
    ok = !f->setError(server.isEmpty() ? own : std::optional<QString>(server)) && ok;
  };
  // Looks up the field without a null check, so it must only be used for keys created in the
  // constructor.
  const auto text = [&](const char* key) { return fields_.value(QString::fromLatin1(key))->text(); };
  check("name_ar", required(text("name_ar")));
  // Only digits count, after asciiDigits: "02-1234 567" keeps 021234567, nine digits, which passes
  // the minimum of eight.
  const QString phoneDigits = asciiDigits(text("phone")).remove(QRegularExpression(QStringLiteral("\\D")));
  check("phone", phoneDigits.size() < 8 ? std::optional<QString>(QStringLiteral("اكتب رقم هاتف صحيح")) : std::nullopt);
  // The picker receives the server errors too. Its result is combined without short-circuiting,
  // like the fields.
  location_->setErrors(serverErrors_);
  ok = location_->validate() && ok;
  check("address", required(text("address")));
  check("license_number", required(text("license_number")));
  if (!completing()) {
    check("owner_name", required(text("owner_name")));
    check("owner_phone", phoneField(text("owner_phone")));
    check("owner_email", emailField(text("owner_email")));
    // Lengths are counted in QString units and the password is not trimmed; the confirmation must
    // match it exactly.
    check("password", text("password").size() < 8
                          ? std::optional<QString>(QStringLiteral("كلمة المرور يجب ألا تقل عن 8 أحرف"))
                          : std::nullopt);
    check("password_confirmation", text("password_confirmation") != text("password")
                                       ? std::optional<QString>(QStringLiteral("كلمة المرور غير متطابقة"))
                                       : std::nullopt);
  }
  return ok;
}

QCoro::Task<> FacilityRegistrationScreen::submit() {
  // Old server errors are dropped first; otherwise they would keep overriding the local rules and
  // block a corrected form.
  serverErrors_.clear();
  if (!validate()) co_return;
  const auto text = [&](const char* key) { return fields_.value(QString::fromLatin1(key))->text(); };
  const LocationValue where = location_->value();
  RegistrationForm form;
  form.type = type_;
  form.name = text("name_ar");
  // The phone only goes through asciiDigits, so any separators the user typed are sent, while
  // validate() counted the digits alone.
  form.phone = asciiDigits(text("phone"));
  form.governorate = where.governorate.value_or(QString());
  form.city = where.city.value_or(QString());
  form.address = registration::combineAddress(where.district, text("address"));
  form.licenseNumber = text("license_number");
  form.documents = documents_;
  if (!completing()) {
    form.ownerName = text("owner_name");
    form.ownerPhone = asciiDigits(text("owner_phone"));
    form.ownerEmail = text("owner_email");
    form.password = text("password");
  }

  QPointer<FacilityRegistrationScreen> self(this);
  auto repository = container_.read(registrationRepositoryProvider);
  const bool completing = this->completing();
  QString message;
  try {
    if (completing) message = co_await repository->complete(form);
    else message = co_await repository->submit(form);
  } catch (const ApiException& e) {
    // Field errors are kept only while the screen still exists. validate() then shows them under
    // their fields, and all typed input stays.
    if (self && !e.fieldErrors().isEmpty()) {
      serverErrors_ = e.fieldErrors();
      validate();
    }
    throw;  // the button shows it
  }
  if (!self) co_return;
  const QString kind = registration::kindWord(type_);
  const QString title = completing ? QStringLiteral("تم استكمال البيانات") : QStringLiteral("تم استلام طلبك");
  const QString body =
      completing ? message
                 : message + QStringLiteral("\nيمكنك تسجيل الدخول الآن وتجهيز بياناتك، وسيظهر %1 للمرضى بعد التفعيل.").arg(kind);
  co_await successDialog(this, title, body);
  if (!self) co_return;
  if (completing) {
    // onCompleted_ is copied first, because awaiting it may destroy this screen and, with it, the
    // member the call would otherwise run from.
    std::function<QCoro::Task<>()> done = onCompleted_;
    co_await done();
  } else if (leave_) {
    leave_();
  }
}
