#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

// The system's multiple-image picker: at most `max` paths, none when cancelled. Throws
// platform::PlatformException when the picker cannot open.
QCoro::Task<QStringList> pickImages(int max);

// Opens an address in the system's default application; false when nothing could open it.
QCoro::Task<bool> openExternalUrl(QString url);
