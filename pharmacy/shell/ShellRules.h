#pragma once

#include <optional>

#include <QtGlobal>

// The shell's small rules, kept pure so they are tested as tables.
namespace shell {

constexpr int kTickSeconds = 20;
constexpr int kRailMinWidth = 840;

// Back in the foreground, the counter jumps to the next multiple of 3, so the session is
// refreshed at once along with the orders.
inline int foregroundTick(int counter) { return (counter / 3 + 1) * 3; }
inline bool refreshesSession(int tick) { return tick % 3 == 0; }
// A rise in a known count of new orders; the first load and a fall are silent.
inline bool signalsNewOrder(std::optional<qint64> previous, std::optional<qint64> next) {
  return previous && next && *next > *previous;
}
inline bool usesRail(int width) { return width >= kRailMinWidth; }

}  // namespace shell
