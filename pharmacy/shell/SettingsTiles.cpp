/*
 * Holds the settings hub's fixed tile list and decides, tile by tile, whether the active
 * membership may see each one. settingsTiles builds the list once and hands out a reference to it.
 * tileVisible maps a tile number to a role, permission or isOwner test on the membership.
 * visibleTiles walks the list in order and keeps the numbers that pass, so the hub shows tiles in
 * the list's order. No tile's test depends on any other tile.
 */
#include "shell/SettingsTiles.h"

#include <initializer_list>

namespace {

// Role tests use the active membership's role; without one every role test fails.
bool roleIn(const std::optional<Membership>& m, std::initializer_list<const char*> roles) {
  // An empty optional fails every role test. With no membership, only tiles 1, 8, 12, 13, 14 and
  // 20 stay visible, because they return true without looking at it.
  if (!m) return false;
  for (const char* r : roles)
    if (m->role == QLatin1String(r)) return true;
  return false;
}
// Owners and managers: the shared test for tiles 6, 7, 10 and 17 to 19, and one of the two ways to
// see tile 16.
bool manage(const std::optional<Membership>& m) { return roleIn(m, {"owner", "manager"}); }

}  // namespace

// The list is built on the first call and kept for the program's life; C++ makes that first
// construction thread-safe, and callers get a reference rather than a copy. Each tile's number is
// its key in tileVisible, so a new tile needs a matching case there or the default hides it.
const QList<SettingsTile>& settingsTiles() {
  static const QList<SettingsTile> tiles{
      {1, {}, QStringLiteral("النسخ الاحتياطي"), {}, QStringLiteral("backup")},
      {2, QStringLiteral("owner"), QStringLiteral("توصيلاتي"), QStringLiteral("الطلبات المخصصة لك"), QStringLiteral("delivery_dining")},
      {3, QStringLiteral("owner"), QStringLiteral("المرتبات"), QStringLiteral("مرتب كل موظف كل شهر"), QStringLiteral("payments")},
      {4, QStringLiteral("owner"), QStringLiteral("الفروع"), QStringLiteral("فروعك وأرقامها، وإضافة فرع"), QStringLiteral("account_tree")},
      {5, QStringLiteral("owner"), QStringLiteral("حسابات كل الفروع"), QStringLiteral("الخزينة والمبيعات والطلبات لكل فرع وبالمجموع"), QStringLiteral("summarize")},
      {6, QStringLiteral("market"), QStringLiteral("استيراد وتصدير البيانات"), QStringLiteral("من Excel أو CSV وإليها: القوائم والمبيعات والطلبات"), QStringLiteral("import_export")},
      {7, QStringLiteral("market"), QStringLiteral("التعاقدات"), QStringLiteral("الشركات والنقابات والتأمين: الخصم ونسبة التحمّل والدرجات والشروط"), QStringLiteral("handshake")},
      {8, QStringLiteral("market"), QStringLiteral("المناطق"), QStringLiteral("مناطق التوصيل ورسومها"), QStringLiteral("map")},
      {9, QStringLiteral("market"), QStringLiteral("استيراد من Excel"), QStringLiteral("هات أصنافك ورصيدك من برنامجك القديم (CSV)"), QStringLiteral("upload_file")},
      {10, QStringLiteral("market"), QStringLiteral("الأرباح والموردين"), QStringLiteral("ربح كل صنف ومديونية الموردين"), QStringLiteral("trending_up")},
      {11, QStringLiteral("market"), QStringLiteral("وردية الخزنة"), QStringLiteral("افتح واقفل الدرج واعرف العجز والزيادة"), QStringLiteral("point_of_sale")},
      {12, QStringLiteral("market"), QStringLiteral("الدعم"), QStringLiteral("راسل فريق زيلو"), QStringLiteral("support_agent")},
      {13, QStringLiteral("market"), QStringLiteral("تغيير كلمة المرور"), QStringLiteral("مع تسجيل الخروج من الأجهزة الأخرى"), QStringLiteral("lock_reset")},
      {14, QStringLiteral("inventory"), QStringLiteral("مخزون المستلزمات"), QStringLiteral("الأرصدة والتشغيلات وتواريخ الانتهاء والنواقص"), QStringLiteral("inventory_2")},
      {15, QStringLiteral("inventory"), QStringLiteral("عملاء الإعلانات"), QStringLiteral("سجّل المتصلين من كل منصة وتابعهم حتى الحجز"), QStringLiteral("campaign")},
      {16, QStringLiteral("money"), QStringLiteral("المدفوعات الواردة"), QStringLiteral("راجع تحويلات المرضى وأكّد استلامها"), QStringLiteral("call_received")},
      {17, QStringLiteral("money"), QStringLiteral("طرق الدفع والعربون"), QStringLiteral("إنستاباي، محفظة، إيداع، نقدًا"), QStringLiteral("account_balance_wallet")},
      {18, QStringLiteral("money"), QStringLiteral("قائمة الأسعار"), QStringLiteral("أسعار الكشف والخدمات والعلاج"), QStringLiteral("price_change")},
      {19, QStringLiteral("money"), QStringLiteral("موقع المكان على الخريطة"), {}, QStringLiteral("location_on")},
      {20, {}, QStringLiteral("الحضور والانصراف والبصمة"), QStringLiteral("تسجيل الحضور والانصراف وسجل أجهزة البصمة والورديات"), QStringLiteral("fingerprint")},
      {21, {}, QStringLiteral("الحسابات والمالية"), QStringLiteral("شجرة الحسابات، الخزنات، المصروفات والميزانية"), QStringLiteral("account_balance")},
      {22, {}, QStringLiteral("الموظفون والصلاحيات"), QStringLiteral("إنشاء حسابات الموظفين وتحديد صلاحياتهم والبصمة"), QStringLiteral("badge")},
      {23, {}, QStringLiteral("التقارير"), QStringLiteral("الإيراد والمبيعات والأداء"), QStringLiteral("bar_chart")},
      {24, {}, QStringLiteral("نقطة البيع والمخزون"), QStringLiteral("بيع بالتشغيلات، استلام بضاعة، نواقص وانتهاء"), QStringLiteral("storefront")},
  };
  return tiles;
}

// Visibility goes by number alone, and a number with no case, such as 0 or 25, is hidden by the
// default. Cases 21 to 24 test the membership's permissions rather than its role, and 22 asks
// isOwner instead of comparing the role string.
bool tileVisible(int number, const std::optional<Membership>& m) {
  switch (number) {
    case 1: return true;
    // Owner and manager are absent here, so unlike most role tiles this one is hidden from them.
    case 2: return roleIn(m, {"delivery", "technician", "pharmacist"});
    case 3:
    case 4:
    case 5: return roleIn(m, {"owner"});
    case 6:
    case 7: return manage(m);
    case 8: return true;
    case 9: return roleIn(m, {"owner", "manager", "pharmacist"});
    case 10: return manage(m);
    case 11: return roleIn(m, {"owner", "manager", "pharmacist", "cashier", "receptionist", "technician"});
    case 12:
    case 13:
    case 14: return true;
    case 15: return roleIn(m, {"owner", "manager", "receptionist"});
    // Either test is enough: a receptionist, cashier, pharmacist or technician sees the tile
    // through the second list without a managing role.
    case 16: return manage(m) || roleIn(m, {"receptionist", "cashier", "pharmacist", "technician"});
    case 17:
    case 18:
    case 19: return manage(m);
    case 20: return true;
    case 21:
      return m && m->canAny({QStringLiteral("accounting.view"), QStringLiteral("accounting.manage"),
                             QStringLiteral("accounting.close_day")});
    case 22: return m && m->isOwner();
    case 23: return m && m->can(QStringLiteral("reports.view"));
    case 24: return m && m->canAny({QStringLiteral("pos.sell"), QStringLiteral("pos.stock")});
    default: return false;
  }
}

// Example: a cashier whose membership passes none of the permission or isOwner tests gets 1, 8,
// 11, 12, 13, 14, 16 and 20, in list order.
QList<int> visibleTiles(const std::optional<Membership>& active) {
  QList<int> out;
  for (const SettingsTile& t : settingsTiles())
    if (tileVisible(t.number, active)) out << t.number;
  return out;
}
