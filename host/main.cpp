// zelu_clinic: the window and the native services; everything else is in data/app.so.

#include "platform/PlatformChannel.h"
#include "plugins/Plugins.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMainWindow>
#include <QStringList>

#include <cstdio>
#include <utility>

namespace {

#if defined(Q_OS_WIN)
constexpr auto kAppLibrary = "data/app.dll";
#else
constexpr auto kAppLibrary = "data/app.so";
#endif

// Closing the main window ends the program, whatever other windows are open. A close the
// library refuses (an event filter that swallows it) never reaches closeEvent.
class MainWindow final : public QMainWindow {
 protected:
  void closeEvent(QCloseEvent* event) override {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) QCoreApplication::quit();
  }
};

void fail(const QString& message) {
  std::fprintf(stderr, "zelu_clinic: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QStringList arguments = QCoreApplication::arguments();
  if (!arguments.isEmpty()) arguments.removeFirst();

  // Declared in this order so that the window (and the library's widgets in it) goes first,
  // while the channels and the library's code are still there.
  host::Plugins plugins;
  QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kAppLibrary)));
  MainWindow window;
  window.setWindowTitle(QStringLiteral("زيلو كلينك"));
  window.move(10, 10);
  window.resize(1366, 820);

  const QString libraryPath = QDir::toNativeSeparators(library.fileName());
  if (!QFileInfo::exists(library.fileName())) {
    fail(QStringLiteral("the application library is missing: %1").arg(libraryPath));
    return 1;
  }
  if (!library.load()) {
    fail(library.errorString());
    return 1;
  }
  const auto registerChannel = reinterpret_cast<ZeluRegisterChannelFn>(library.resolve(kZeluRegisterChannelSymbol));
  const auto appMain = reinterpret_cast<ZeluAppMainFn>(library.resolve(kZeluAppMainSymbol));
  for (const auto& [symbol, found] : {std::pair{kZeluRegisterChannelSymbol, registerChannel != nullptr},
                                      std::pair{kZeluAppMainSymbol, appMain != nullptr}}) {
    if (!found) {
      fail(QStringLiteral("%1 does not export %2; is it the application library of this version?")
               .arg(libraryPath, QString::fromLatin1(symbol)));
      return 1;
    }
  }

  plugins.registerAll(registerChannel);
  if (const int code = appMain(&window, &arguments); code != 0) {
    fail(QStringLiteral("the application's entry point failed (code %1)").arg(code));
    return code;
  }
  window.show();
  return QApplication::exec();
}
