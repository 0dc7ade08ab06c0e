#pragma once

#include <qcoro/qcorotask.h>

#include <utility>

// Runs a coroutine to its end inside a test, spinning the event loop meanwhile.
template <class T>
T await(QCoro::Task<T>&& task) {
  return QCoro::waitFor(std::move(task));
}
