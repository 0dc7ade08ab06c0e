#pragma once

#include "state/Container.h"

#include <QString>
#include <QVariant>

class QWidget;
class Router;

// The page for a location that is not one of the shell's tabs.
QWidget* createRoutePage(state::Container& container, Router& router, const QString& location, const QVariant& extra,
                         QWidget* parent);
