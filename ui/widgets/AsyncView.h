/*
 * Binds an AsyncViewBase to one loader in a state container. watch() re-renders on each change,
 * and the constructor renders the current value once so the view is never left blank. render()
 * chooses between the failure view, the content and the loading ring, and retry() just invalidates
 * the loader.
 */
#pragma once

#include "state/Container.h"
#include "widgets/AsyncViewBase.h"

#include <functional>

// A loader on screen. While a refetch runs the old content stays, without a flash of the ring.
template <class T>
class AsyncView : public AsyncViewBase {
 public:
  using Builder = std::function<QWidget*(const T&)>;

  AsyncView(state::Container& container, const state::LoaderProvider<T>& loader, Builder builder,
            QWidget* parent = nullptr)
      : AsyncViewBase(parent), container_(container), loader_(loader), builder_(std::move(builder)) {
    state::watch(this, container, loader, [this](const AsyncValue<T>& v) { render(v); });
    render(container.read(loader));
  }

 protected:
  void retry() override { container_.invalidate(loader_); }

 private:
  void render(const AsyncValue<T>& v) {
    // An error wins even when a value is cached, so a failed refresh replaces the content on
    // screen with the retry view.
    if (v.hasError()) {
      showFailure(v.error());
    } else if (!v.isLoading()) {
      showContent(builder_(v.value()));
    } else if (!v.hasValue()) {
      showLoading();
    } else if (mode() != Mode::Content) {
      showContent(builder_(v.value()));
    }
  }

  state::Container& container_;
  // Held by reference, so the loader must outlive the view.
  const state::LoaderProvider<T>& loader_;
  Builder builder_;
};
