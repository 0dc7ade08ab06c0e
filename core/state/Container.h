#pragma once

// The provider container: long-lived objects created on first read, families keyed by a
// value, loaders holding an AsyncValue, invalidation, RAII listeners and root overrides.
// Everything runs on the UI thread.

#include "state/AsyncValue.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace state {

class Container;
class ElementBase;

// Ends a listen when destroyed or reset. Safe to outlive the container.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<ElementBase> element, int id) : element_(std::move(element)), id_(id) {}
  Subscription(Subscription&& o) noexcept : element_(std::move(o.element_)), id_(std::exchange(o.id_, 0)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      element_ = std::move(o.element_);
      id_ = std::exchange(o.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset();
  bool active() const { return id_ != 0 && !element_.expired(); }

 private:
  std::weak_ptr<ElementBase> element_;
  int id_ = 0;
};

// Thrown by a Ref whose element was disposed while its create function still ran.
class DisposedError : public std::runtime_error {
 public:
  DisposedError() : std::runtime_error("provider disposed") {}
};

class ProviderBase {
 public:
  ProviderBase(QString name, bool autoDispose, const void* family = nullptr)
      : name_(std::move(name)), autoDispose_(autoDispose), family_(family) {}
  virtual ~ProviderBase() = default;
  ProviderBase(const ProviderBase&) = delete;
  ProviderBase& operator=(const ProviderBase&) = delete;

  const QString& name() const { return name_; }
  bool autoDispose() const { return autoDispose_; }
  const void* family() const { return family_; }

 private:
  QString name_;
  bool autoDispose_;
  const void* family_;
};

// One provider's live state inside a container.
class ElementBase : public std::enable_shared_from_this<ElementBase> {
 public:
  ElementBase(Container& c, const ProviderBase& p) : container(c), provider(p) {}
  virtual ~ElementBase() = default;

  // A dependency changed or someone invalidated this provider.
  virtual void invalidate() = 0;

  int addListener(std::function<void()> fn);
  void removeListener(int id);
  bool hasListeners() const { return !listeners_.empty(); }
  void notifyListeners();
  // Runs the clean-ups the last build registered.
  void runDisposers();
  // Also drops what the last build watched: the element is going away.
  void tearDown();

  Container& container;
  const ProviderBase& provider;
  std::vector<Subscription> dependencies;
  std::vector<std::function<void()>> disposers;
  bool disposed = false;

 private:
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 1;
};

// What a create function receives: read other providers, watch them (this provider is then
// rebuilt when they change), and register clean-up. Cheap to copy; safe to keep in a coroutine.
class Ref {
 public:
  Ref(Container* c, std::weak_ptr<ElementBase> self) : container_(c), self_(std::move(self)) {}

  template <class P>
  auto watch(const P& provider);
  template <class P>
  auto read(const P& provider);
  void onDispose(std::function<void()> fn);
  Container& container() const;
  bool disposed() const { return self_.expired(); }

 private:
  Container* container_;
  std::weak_ptr<ElementBase> self_;
};

// Replaces a provider's (or a whole family's) create function in one container.
struct Override {
  const void* target;
  std::shared_ptr<void> create;
};

// ---------------------------------------------------------------------------------------
// Provider definitions

template <class T>
class Provider : public ProviderBase {
 public:
  using Value = T;
  using Create = std::function<T(Ref)>;
  Provider(QString name, Create create, bool autoDispose = false, const void* family = nullptr)
      : ProviderBase(std::move(name), autoDispose, family), create_(std::move(create)) {}

  Override overrideWith(Create create) const { return {this, std::make_shared<Create>(std::move(create))}; }
  virtual Create resolve(const Container& c) const;

 private:
  Create create_;
};

template <class T>
class LoaderProvider : public ProviderBase {
 public:
  using Value = T;
  using Create = std::function<QCoro::Task<T>(Ref)>;
  LoaderProvider(QString name, Create create, bool autoDispose = true, const void* family = nullptr)
      : ProviderBase(std::move(name), autoDispose, family), create_(std::move(create)) {}

  Override overrideWith(Create create) const { return {this, std::make_shared<Create>(std::move(create))}; }
  virtual Create resolve(const Container& c) const;

 private:
  Create create_;
};

// An object holding a state value that it replaces as a whole; listeners see each new value.
template <class S>
class Notifier {
 public:
  using State = S;
  virtual ~Notifier() = default;
  const S& state() const { return state_; }

 protected:
  explicit Notifier(S initial) : state_(std::move(initial)) {}
  void setState(S s) {
    state_ = std::move(s);
    if (changed_) changed_();
  }

 private:
  template <class>
  friend class NotifierElement;
  S state_;
  std::function<void()> changed_;
};

template <class N>
class NotifierProvider : public ProviderBase {
 public:
  using Value = typename N::State;
  using Create = std::function<std::shared_ptr<N>(Ref)>;
  NotifierProvider(QString name, Create create, bool autoDispose = false)
      : ProviderBase(std::move(name), autoDispose), create_(std::move(create)) {}

  Override overrideWith(Create create) const { return {this, std::make_shared<Create>(std::move(create))}; }
  Create resolve(const Container& c) const;

 private:
  Create create_;
};

// A family: one provider per key, created on first use and kept by the family.
template <class P, class K>
class Family {
 public:
  using Value = typename P::Value;
  using Entry = P;
  using Create = std::function<std::invoke_result_t<typename P::Create, Ref>(Ref, K)>;

  Family(QString name, Create create, bool autoDispose) : name_(std::move(name)), create_(std::move(create)), autoDispose_(autoDispose) {}
  Family(const Family&) = delete;
  Family& operator=(const Family&) = delete;

  const P& operator()(const K& key) const;
  Override overrideWith(Create create) const { return {this, std::make_shared<Create>(std::move(create))}; }

  // Every entry made so far (for invalidating the whole family).
  std::vector<const ProviderBase*> entries() const {
    std::vector<const ProviderBase*> out;
    for (const auto& [k, p] : entries_) out.push_back(p.get());
    return out;
  }

 private:
  class KeyedEntry;
  QString name_;
  Create create_;
  bool autoDispose_;
  mutable std::map<K, std::unique_ptr<P>> entries_;
};

template <class T, class K>
using ProviderFamily = Family<Provider<T>, K>;
template <class T, class K>
using LoaderFamily = Family<LoaderProvider<T>, K>;

// ---------------------------------------------------------------------------------------
// Elements

template <class T>
bool sameValue(const T& a, const T& b) {
  if constexpr (std::equality_comparable<T>) return a == b;
  else return false;
}

template <class T>
class ValueElement : public ElementBase {
 public:
  ValueElement(Container& c, const Provider<T>& p) : ElementBase(c, p), create_(p.resolve(c)) {}
  void build();
  void invalidate() override;
  const T& value() const { return *value_; }

 private:
  typename Provider<T>::Create create_;
  std::optional<T> value_;
};

template <class T>
class LoaderElement : public ElementBase {
 public:
  LoaderElement(Container& c, const LoaderProvider<T>& p) : ElementBase(c, p), create_(p.resolve(c)) {}
  void start();
  void invalidate() override;
  const AsyncValue<T>& state() const { return state_; }

 private:
  static QCoro::Task<> run(std::weak_ptr<ElementBase> self, int generation, QCoro::Task<T> task);
  typename LoaderProvider<T>::Create create_;
  AsyncValue<T> state_ = AsyncValue<T>::loading();
  int generation_ = 0;
};

template <class N>
class NotifierElement : public ElementBase {
 public:
  NotifierElement(Container& c, const NotifierProvider<N>& p) : ElementBase(c, p), create_(p.resolve(c)) {}
  void build();
  void invalidate() override;
  N& notifier() const { return *notifier_; }

 private:
  typename NotifierProvider<N>::Create create_;
  std::shared_ptr<N> notifier_;
};

// ---------------------------------------------------------------------------------------
// The container

class Container {
 public:
  explicit Container(std::vector<Override> overrides = {});
  ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  template <class T>
  T read(const Provider<T>& p) {
    return element<ValueElement<T>>(p)->value();
  }
  // Starts the fetch when nothing runs yet; answers the current state.
  template <class T>
  AsyncValue<T> read(const LoaderProvider<T>& p) {
    return element<LoaderElement<T>>(p)->state();
  }
  template <class N>
  const typename N::State& read(const NotifierProvider<N>& p) {
    return element<NotifierElement<N>>(p)->notifier().state();
  }
  template <class N>
  N& notifier(const NotifierProvider<N>& p) {
    return element<NotifierElement<N>>(p)->notifier();
  }

  // Calls `fn` with the new value after every change, until the subscription ends.
  template <class P, class F>
  [[nodiscard]] Subscription listen(const P& p, F fn) {
    auto e = elementFor(p);
    std::weak_ptr<ElementBase> weak = e;
    const int id = e->addListener([this, &p, fn = std::move(fn)]() { fn(read(p)); });
    return Subscription(weak, id);
  }

  // The loader's next value: at once when it has data and is not loading, else when its
  // running fetch ends. Throws the fetch's error.
  template <class T>
  QCoro::Task<T> future(const LoaderProvider<T>& p);

  // Watched: rebuilt or refetched now. Not watched: dropped, so the next read starts again.
  void invalidate(const ProviderBase& p);
  template <class P, class K>
  void invalidate(const Family<P, K>& family) {
    for (const ProviderBase* e : family.entries()) invalidate(*e);
  }

  bool exists(const ProviderBase& p) const { return elements_.count(&p) != 0; }
  const std::shared_ptr<void>* overrideFor(const void* target) const;

 private:
  friend class ElementBase;
  friend class Ref;
  friend class Subscription;
  template <class>
  friend class ValueElement;
  template <class>
  friend class LoaderElement;
  template <class>
  friend class NotifierElement;

  template <class T>
  std::shared_ptr<ValueElement<T>> elementFor(const Provider<T>& p) { return element<ValueElement<T>>(p); }
  template <class T>
  std::shared_ptr<LoaderElement<T>> elementFor(const LoaderProvider<T>& p) { return element<LoaderElement<T>>(p); }
  template <class N>
  std::shared_ptr<NotifierElement<N>> elementFor(const NotifierProvider<N>& p) {
    return element<NotifierElement<N>>(p);
  }

  template <class E, class P>
  std::shared_ptr<E> element(const P& p) {
    auto it = elements_.find(&p);
    if (it != elements_.end()) return std::static_pointer_cast<E>(it->second);
    auto e = std::make_shared<E>(*this, p);
    elements_.emplace(&p, e);
    try {
      if constexpr (requires { e->build(); }) e->build();
      else e->start();
    } catch (...) {
      dispose(*e);
      throw;
    }
    return e;
  }

  void dispose(ElementBase& e);
  void listenerRemoved(ElementBase& e);

  std::unordered_map<const void*, std::shared_ptr<void>> overrides_;
  std::unordered_map<const ProviderBase*, std::shared_ptr<ElementBase>> elements_;
};

// Keeps a subscription alive exactly as long as a QObject (a screen or widget).
class SubscriptionHolder : public QObject {
 public:
  SubscriptionHolder(QObject* owner, Subscription s) : QObject(owner), sub_(std::move(s)) {}

 private:
  Subscription sub_;
};

template <class P, class F>
void watch(QObject* owner, Container& c, const P& p, F fn) {
  new SubscriptionHolder(owner, c.listen(p, std::move(fn)));
}

// ---------------------------------------------------------------------------------------
// Template definitions

template <class P>
auto Ref::watch(const P& provider) {
  auto self = self_.lock();
  if (!self) throw DisposedError();
  auto dep = container_->elementFor(provider);
  std::weak_ptr<ElementBase> weak = self;
  const int id = dep->addListener([weak]() {
    if (auto s = weak.lock()) s->invalidate();
  });
  self->dependencies.emplace_back(dep, id);
  return container_->read(provider);
}

template <class P>
auto Ref::read(const P& provider) {
  if (self_.expired()) throw DisposedError();
  return container_->read(provider);
}

template <class T>
typename Provider<T>::Create Provider<T>::resolve(const Container& c) const {
  if (auto o = c.overrideFor(this)) return *std::static_pointer_cast<Create>(*o);
  return create_;
}

template <class T>
typename LoaderProvider<T>::Create LoaderProvider<T>::resolve(const Container& c) const {
  if (auto o = c.overrideFor(this)) return *std::static_pointer_cast<Create>(*o);
  return create_;
}

template <class N>
typename NotifierProvider<N>::Create NotifierProvider<N>::resolve(const Container& c) const {
  if (auto o = c.overrideFor(this)) return *std::static_pointer_cast<Create>(*o);
  return create_;
}

template <class P, class K>
class Family<P, K>::KeyedEntry : public P {
 public:
  KeyedEntry(const Family* family, K key)
      : P(family->name_, bindKey(family->create_, key), family->autoDispose_, family), family_(family), key_(key) {}

  typename P::Create resolve(const Container& c) const override {
    if (auto o = c.overrideFor(this)) return *std::static_pointer_cast<typename P::Create>(*o);
    if (auto o = c.overrideFor(family_)) return bindKey(*std::static_pointer_cast<typename Family::Create>(*o), key_);
    return P::resolve(c);
  }

 private:
  static typename P::Create bindKey(typename Family::Create create, K key) {
    return [create = std::move(create), key = std::move(key)](Ref ref) { return create(std::move(ref), key); };
  }
  const Family* family_;
  K key_;
};

template <class P, class K>
const P& Family<P, K>::operator()(const K& key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) it = entries_.emplace(key, std::make_unique<KeyedEntry>(this, key)).first;
  return *it->second;
}

template <class T>
void ValueElement<T>::build() {
  auto self = shared_from_this();
  // What the last build watched stays alive until the new build has watched it again, so
  // an auto-disposed dependency is not dropped and recreated in between.
  std::vector<Subscription> old = std::move(dependencies);
  dependencies.clear();
  T next = create_(Ref(&container, self));
  const bool changed = !value_ || !sameValue(*value_, next);
  const bool first = !value_;
  value_ = std::move(next);
  if (changed && !first) notifyListeners();
}

template <class T>
void ValueElement<T>::invalidate() {
  if (disposed) return;
  if (!hasListeners()) {
    container.dispose(*this);
    return;
  }
  runDisposers();
  build();
}

template <class T>
void LoaderElement<T>::start() {
  auto self = shared_from_this();
  const int gen = ++generation_;
  std::vector<Subscription> old = std::move(dependencies);
  dependencies.clear();
  state_ = AsyncValue<T>::loading(state_.valueOrNull());
  QCoro::Task<T> task = create_(Ref(&container, self));
  run(self, gen, std::move(task));  // detached: the frame ends with the fetch
}

template <class T>
QCoro::Task<> LoaderElement<T>::run(std::weak_ptr<ElementBase> weak, int gen, QCoro::Task<T> task) {
  std::optional<T> value;
  std::exception_ptr error;
  try {
    value = co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
  auto self = std::static_pointer_cast<LoaderElement<T>>(weak.lock());
  // A late answer of an invalidated fetch never overwrites a newer one.
  if (!self || self->disposed || gen != self->generation_) co_return;
  self->state_ = value ? AsyncValue<T>::data(std::move(*value))
                       : AsyncValue<T>::error(error, self->state_.valueOrNull());
  self->notifyListeners();
}

template <class T>
void LoaderElement<T>::invalidate() {
  if (disposed) return;
  if (!hasListeners()) {
    container.dispose(*this);
    return;
  }
  runDisposers();
  start();
  notifyListeners();
}

template <class N>
void NotifierElement<N>::build() {
  auto self = shared_from_this();
  notifier_ = create_(Ref(&container, self));
  std::weak_ptr<ElementBase> weak = self;
  notifier_->changed_ = [weak]() {
    if (auto s = weak.lock()) s->notifyListeners();
  };
}

template <class N>
void NotifierElement<N>::invalidate() {
  if (disposed) return;
  if (!hasListeners()) {
    container.dispose(*this);
    return;
  }
  notifier_->changed_ = nullptr;
  runDisposers();
  auto keep = std::move(dependencies);
  dependencies.clear();
  build();
  notifyListeners();
}

// Waits for one change of a provider, as a signal a coroutine can await.
class ChangeSignal : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void changed();
};

template <class T>
QCoro::Task<T> Container::future(const LoaderProvider<T>& p) {
  auto signal = std::make_unique<ChangeSignal>();
  Subscription sub = listen(p, [s = signal.get()](const AsyncValue<T>&) { Q_EMIT s->changed(); });
  for (;;) {
    if (!sub.active()) throw DisposedError();
    const AsyncValue<T> v = read(p);
    if (!v.isLoading()) {
      if (v.hasError()) std::rethrow_exception(v.error());
      co_return v.value();
    }
    co_await qCoro(signal.get(), &ChangeSignal::changed);
  }
}

}  // namespace state
