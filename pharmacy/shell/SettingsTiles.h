#pragma once

#include "models/Membership.h"

#include <QList>
#include <QString>

#include <optional>

// The tiles of the settings hub, in order, and who may see each.
struct SettingsTile {
  int number = 0;
  QString group;  // "", "owner", "market", "inventory", "money"
  QString title;
  QString subtitle;
  QString icon;
};

const QList<SettingsTile>& settingsTiles();
bool tileVisible(int number, const std::optional<Membership>& active);
QList<int> visibleTiles(const std::optional<Membership>& active);
