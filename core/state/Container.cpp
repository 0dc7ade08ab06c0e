/*
 * Implements the non-template parts of the provider container: listener bookkeeping on elements,
 * disposal and invalidation. Removing the last listener asks the container to dispose an
 * auto-dispose element, which erases it from the map, then tears down its dependencies and
 * disposers. Paths that can erase an element first take a shared_ptr to it, so it survives its own
 * removal.
 */
#include "state/Container.h"

namespace state {

void Subscription::reset() {
  if (id_ == 0) return;
  // Zeroing the id first turns a second reset, including one reached again through removeListener,
  // into a no-op.
  const int id = std::exchange(id_, 0);
  if (auto e = element_.lock()) e->removeListener(id);
  element_.reset();
}

int ElementBase::addListener(std::function<void()> fn) {
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(fn));
  return id;
}

void ElementBase::removeListener(int id) {
  listeners_.erase(id);
  if (listeners_.empty()) container.listenerRemoved(*this);
}

void ElementBase::notifyListeners() {
  if (disposed) return;
  // Keeps the element alive even if a listener disposes it during the loop.
  auto keep = shared_from_this();
  std::vector<int> ids;
  ids.reserve(listeners_.size());
  for (const auto& [id, fn] : listeners_) ids.push_back(id);
  // A listener may end other listens, or its own, while we go.
  for (int id : ids) {
    if (disposed) return;
    auto it = listeners_.find(id);
    if (it == listeners_.end()) continue;
    auto fn = it->second;
    fn();
  }
}

void ElementBase::runDisposers() {
  auto fns = std::move(disposers);
  disposers.clear();
  for (auto& fn : fns) fn();
}

void ElementBase::tearDown() {
  // Dependencies are released before the disposers run; releasing them can dispose auto-dispose
  // providers this element watched.
  auto deps = std::move(dependencies);
  dependencies.clear();
  deps.clear();
  runDisposers();
}

void Ref::onDispose(std::function<void()> fn) {
  auto self = self_.lock();
  if (!self) throw DisposedError();
  self->disposers.push_back(std::move(fn));
}

Container& Ref::container() const {
  if (self_.expired()) throw DisposedError();
  return *container_;
}

Container::Container(std::vector<Override> overrides) {
  for (auto& o : overrides) overrides_[o.target] = std::move(o.create);
}

Container::~Container() {
  auto all = std::move(elements_);
  elements_.clear();
  // Every element is marked disposed before any is torn down, so notifications and listener
  // removals during teardown do nothing.
  for (auto& [p, e] : all) e->disposed = true;
  for (auto& [p, e] : all) e->tearDown();
}

const std::shared_ptr<void>* Container::overrideFor(const void* target) const {
  auto it = overrides_.find(target);
  return it == overrides_.end() ? nullptr : &it->second;
}

void Container::dispose(ElementBase& e) {
  if (e.disposed) return;
  e.disposed = true;
  auto keep = e.shared_from_this();
  elements_.erase(&e.provider);
  e.tearDown();
}

void Container::listenerRemoved(ElementBase& e) {
  if (!e.disposed && !e.hasListeners() && e.provider.autoDispose()) dispose(e);
}

void Container::invalidate(const ProviderBase& p) {
  auto it = elements_.find(&p);
  // A provider never read in this container has nothing to invalidate.
  if (it == elements_.end()) return;
  auto keep = it->second;
  keep->invalidate();
}

}  // namespace state
