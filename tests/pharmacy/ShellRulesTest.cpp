/*
 * Checks the shell's pure rules. A table checks which settings tiles each role and permission set
 * sees through visibleTiles. Other checks cover foregroundTick's jumps, which ticks refresh the
 * session, the 840-pixel rail threshold and when a change in the order count counts as a new
 * order.
 */
#include "shell/SettingsTiles.h"
#include "shell/ShellRules.h"

#include <gtest/gtest.h>

namespace {

// Builds a membership of provider 1 with the given role and permission strings.
std::optional<Membership> member(const char* role, QStringList permissions = {}) {
  Membership m;
  m.providerId = 1;
  m.role = QString::fromLatin1(role);
  m.permissions = std::move(permissions);
  return m;
}

}  // namespace

TEST(SettingsTiles, WhoSeesWhat) {
  struct Case {
    const char* who;
    std::optional<Membership> member;
    QList<int> tiles;
  };
  // Permissions add tiles to a role. A plain cashier sees 8 tiles, and with the three permissions
  // listed it also gets 21, 23 and 24, making 11. The owner sees 23 of the 24 tiles, all but tile
  // 2.
  const Case cases[] = {
      {"cashier", member("cashier"), {1, 8, 11, 12, 13, 14, 16, 20}},
      {"cashier allowed to sell and see the accounts", member("cashier", {"pos.sell", "accounting.view", "reports.view"}),
       {1, 8, 11, 12, 13, 14, 16, 20, 21, 23, 24}},
      {"owner", member("owner"), {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
      {"manager", member("manager", {"pos.stock"}), {1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24}},
      {"pharmacist", member("pharmacist"), {1, 2, 8, 9, 11, 12, 13, 14, 16, 20}},
      {"courier", member("delivery"), {1, 2, 8, 12, 13, 14, 20}},
      {"receptionist", member("receptionist"), {1, 8, 11, 12, 13, 14, 15, 16, 20}},
      {"no active membership", std::nullopt, {1, 8, 12, 13, 14, 20}},
  };
  for (const Case& c : cases) EXPECT_EQ(visibleTiles(c.member), c.tiles) << c.who;
  EXPECT_EQ(settingsTiles().size(), 24);
}

TEST(ShellRules, TickRailAndNewOrderSignal) {
  // In every listed pair the result is the next multiple of three above the input, so 3 jumps to
  // 6, not to 3.
  const std::pair<int, int> jumps[] = {{0, 3}, {1, 3}, {2, 3}, {3, 6}, {7, 9}};
  for (auto [from, to] : jumps) EXPECT_EQ(shell::foregroundTick(from), to) << from;
  EXPECT_TRUE(shell::refreshesSession(3));
  EXPECT_FALSE(shell::refreshesSession(4));

  // 839 is the widest width without the rail; from 840 up the rail is used.
  EXPECT_FALSE(shell::usesRail(839));
  EXPECT_TRUE(shell::usesRail(840));

  // Only a rise between two known counts signals. An unknown side, an equal count or a fall stays
  // silent.
  EXPECT_TRUE(shell::signalsNewOrder(3, 4));
  EXPECT_FALSE(shell::signalsNewOrder(std::nullopt, 4));  // the first load
  EXPECT_FALSE(shell::signalsNewOrder(4, 3));
  EXPECT_FALSE(shell::signalsNewOrder(4, 4));
  EXPECT_FALSE(shell::signalsNewOrder(4, std::nullopt));
}
