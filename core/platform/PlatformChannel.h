#pragma once

// The one contract between the host program and the application library: the host offers
// native services as named channels; the library calls their methods by name and gets the
// answer later, on the UI thread. Header only, so neither side links the other.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QMainWindow;
#include <QStringList>

namespace zelu {

class PlatformChannel {
 public:
  // `error` empty means success. May be called before `call` returns.
  using Reply = std::function<void(const QVariant& result, const QString& error)>;
  virtual ~PlatformChannel() = default;
  virtual void call(const QString& method, const QVariantMap& args, Reply reply) = 0;
};

// Channel names.
inline constexpr const char* kSecureStorageChannel = "zelu/secure_storage";  // read {key} → text or null;
                                                                             // write {key, value}; delete {key}
inline constexpr const char* kAlertChannel = "zelu/alert";  // play {}
inline constexpr const char* kGeolocationChannel = "zelu/geolocation";  // serviceEnabled → bool;
                                                                      // checkPermission, requestPermission →
                                                                      // "granted" | "denied" | "deniedForever";
                                                                      // currentPosition → {lat, lng}
inline constexpr const char* kImagePickerChannel = "zelu/image_picker";  // pickImages {max} → list of paths
inline constexpr const char* kUrlLauncherChannel = "zelu/url_launcher";  // open {url} → bool

}  // namespace zelu

// What the library exports, resolved by name by the host after loading data/app.so.
extern "C" {
// The host keeps ownership of the channel; it lives as long as the process.
using ZeluRegisterChannelFn = void (*)(const char* name, zelu::PlatformChannel* channel);
// Runs the library's entry point in the host's main window; arguments are UTF-8 texts.
using ZeluAppMainFn = int (*)(QMainWindow* window, const QStringList* arguments);
}
inline constexpr const char* kZeluRegisterChannelSymbol = "zelu_register_channel";
inline constexpr const char* kZeluAppMainSymbol = "zelu_app_main";
