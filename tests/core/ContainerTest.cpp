/*
 * Tests the state container: lazy creation and caching of providers and keyed families, overrides
 * given to the constructor, dependency tracking through ref.watch, invalidation, async loaders and
 * the lifetime of subscriptions. Loader fetches go to a Pending object that the test answers by
 * hand, so a test can decide when, and in what order, fetches finish. The globals g_builds and
 * g_pending are shared by the providers and are reset in the fixture's SetUp. That way each test
 * starts counting builds at zero and its loaders reach its own Pending. After answering a fetch,
 * tests call settle() so queued events run before the result is read.
 */
#include "state/Container.h"

#include "Await.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <deque>
#include <memory>

using namespace state;

namespace {

// Fetches that the test answers by hand, in any order.
class Pending : public QObject {
  Q_OBJECT
 public:
  // One outstanding fetch. It is held through shared_ptr so the waiting coroutine and the calls
  // deque reach the same flag and value.
  struct Call {
    int value = 0;
    bool answered = false;
  };
  // Every answer emits the same signal, so each waiting fetch wakes and checks its own flag. A
  // fetch returns only when its own call was answered, which lets answers arrive in any order.
  QCoro::Task<int> fetch() {
    auto call = std::make_shared<Call>();
    calls.push_back(call);
    while (!call->answered) co_await qCoro(this, &Pending::answered);
    co_return call->value;
  }
  // i counts fetches in the order they started. at() throws std::out_of_range if fetch number i
  // never started.
  void answer(size_t i, int value) {
    calls.at(i)->value = value;
    calls.at(i)->answered = true;
    Q_EMIT answered();
  }
  // Grows by one per fetch. Tests check its size to tell how many fetches a read or an invalidate
  // started.
  std::deque<std::shared_ptr<Call>> calls;
 Q_SIGNALS:
  void answered();
};

// Loader bodies reach the fixture's Pending only through this pointer, so it must be set before
// remoteProvider is first read.
Pending* g_pending = nullptr;
// Counts builder runs of counterProvider, labelFamily and parityProvider. Since counter returns
// ++g_builds, its value also shows how often it has been built.
int g_builds = 0;

// A value of 1 versus 2 shows whether the container reused the entry or rebuilt it.
Provider<int> counterProvider(QStringLiteral("counter"), [](Ref) { return ++g_builds; });
// Watching counter makes this a dependent: counter 1 gives 2, and a rebuilt counter of 2 gives 4.
Provider<int> doubledProvider(QStringLiteral("doubled"), [](Ref ref) { return ref.watch(counterProvider) * 2; });
// Each build starts a new fetch and so adds one Call to pending.
LoaderProvider<int> remoteProvider(QStringLiteral("remote"), [](Ref) { return g_pending->fetch(); });
// Each int key has its own entry, and each build adds one to g_builds.
ProviderFamily<QString, int> labelFamily(QStringLiteral("label"), [](Ref, int key) {
  ++g_builds;
  return QStringLiteral("facility %1").arg(key);
}, false);

// setSame stores the state it already has. The parity test uses it to show that a rebuild with an
// equal value sends no notice.
class Counter : public Notifier<int> {
 public:
  Counter() : Notifier<int>(0) {}
  void increment() { setState(state() + 1); }
  void setSame() { setState(state()); }
};
NotifierProvider<Counter> counterNotifier(QStringLiteral("counterNotifier"), [](Ref) { return std::make_shared<Counter>(); });
// Changes only when the parity changes, like an id derived from a session.
Provider<int> parityProvider(QStringLiteral("parity"), [](Ref ref) {
  ++g_builds;
  // The value depends only on parity, so the counter going 1 → 2 changes it, but a rebuild at the
  // same parity does not.
  return ref.watch(counterNotifier) % 2;
});

class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_builds = 0;
    g_pending = &pending;
  }
  Pending pending;
};

// Runs pending events once, so work queued by a just-answered fetch is done before the next check.
void settle() { QCoreApplication::processEvents(); }

}  // namespace

// Trace: counter is built once (g_builds 1), then keys 7 and 8 are built once each (g_builds 3).
// The second read of 7 reuses its entry.
TEST_F(ContainerTest, CreatesLazilyOnceAndPerFamilyKey) {
  Container c;
  EXPECT_EQ(g_builds, 0);
  EXPECT_EQ(c.read(counterProvider), 1);
  EXPECT_EQ(c.read(counterProvider), 1);
  EXPECT_EQ(g_builds, 1);

  EXPECT_EQ(c.read(labelFamily(7)), QStringLiteral("facility 7"));
  EXPECT_EQ(c.read(labelFamily(8)), QStringLiteral("facility 8"));
  EXPECT_EQ(c.read(labelFamily(7)), QStringLiteral("facility 7"));
  EXPECT_EQ(g_builds, 3);

  // Invalidating one key leaves the others alone; the family invalidates all.
  c.invalidate(labelFamily(7));
  EXPECT_TRUE(c.exists(labelFamily(8)));
  EXPECT_FALSE(c.exists(labelFamily(7)));
  c.invalidate(labelFamily);
  EXPECT_FALSE(c.exists(labelFamily(8)));
}

TEST_F(ContainerTest, OverridesReplaceAProviderOrAWholeFamily) {
  // Overrides belong to this container only; the plain container below still runs the real
  // builder.
  Container c({counterProvider.overrideWith([](Ref) { return 100; }),
               labelFamily.overrideWith([](Ref, int key) { return QStringLiteral("fake %1").arg(key); })});
  EXPECT_EQ(c.read(counterProvider), 100);
  EXPECT_EQ(c.read(doubledProvider), 200);  // dependents see the override
  EXPECT_EQ(c.read(labelFamily(3)), QStringLiteral("fake 3"));
  Container plain;
  EXPECT_EQ(plain.read(labelFamily(3)), QStringLiteral("facility 3"));
}

// The four builds are: the first build for listen, one per increment, and one for setSame. seen
// holds only the two values that changed.
TEST_F(ContainerTest, WatchedDependentsFollowAndNotifyOnlyOnRealChange) {
  Container c;
  std::vector<int> seen;
  Subscription sub = c.listen(parityProvider, [&](int v) { seen.push_back(v); });
  EXPECT_EQ(c.read(parityProvider), 0);
  c.notifier(counterNotifier).increment();  // 1 → parity 1
  c.notifier(counterNotifier).increment();  // 2 → parity 0
  c.notifier(counterNotifier).setSame();    // rebuilt, same value: no notice
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));
  EXPECT_EQ(g_builds, 4);
}

// Trace: counter 1 and doubled 2. Invalidating counter rebuilds it to 2 and drops doubled, so the
// next read gives 4. Once doubled has a listener, invalidating counter rebuilds both: counter 3,
// doubled 6, with one notice.
TEST_F(ContainerTest, InvalidateUnwatchedDropsAndWatchedRebuilds) {
  Container c;
  EXPECT_EQ(c.read(doubledProvider), 2);
  // counter is watched by doubled, so it is rebuilt; nobody watches doubled, so it is dropped.
  c.invalidate(counterProvider);
  EXPECT_TRUE(c.exists(counterProvider));
  EXPECT_FALSE(c.exists(doubledProvider));
  EXPECT_EQ(c.read(doubledProvider), 4);

  int notices = 0;
  Subscription sub = c.listen(doubledProvider, [&](int) { ++notices; });
  c.invalidate(counterProvider);
  EXPECT_EQ(c.read(doubledProvider), 6);
  EXPECT_EQ(notices, 1);
}

// listen sends no notice for the first Loading state, so seen begins with the first Data.
// Invalidating while a listener exists starts a second fetch at once.
TEST_F(ContainerTest, LoaderGoesFromLoadingToDataAndRefetchesWhenInvalidatedWhileWatched) {
  Container c;
  std::vector<AsyncValue<int>::Status> seen;
  Subscription sub = c.listen(remoteProvider, [&](const AsyncValue<int>& v) { seen.push_back(v.status()); });
  EXPECT_TRUE(c.read(remoteProvider).isLoading());
  ASSERT_EQ(pending.calls.size(), 1u);
  pending.answer(0, 41);
  settle();
  EXPECT_EQ(c.read(remoteProvider).value(), 41);

  c.invalidate(remoteProvider);
  ASSERT_EQ(pending.calls.size(), 2u);
  const AsyncValue<int> refreshing = c.read(remoteProvider);
  EXPECT_TRUE(refreshing.isLoading());
  EXPECT_EQ(refreshing.valueOrNull(), 41);  // the old value stays visible while reloading
  pending.answer(1, 42);
  settle();
  EXPECT_EQ(c.read(remoteProvider).value(), 42);
  using S = AsyncValue<int>::Status;
  EXPECT_EQ(seen, (std::vector<S>{S::Data, S::Loading, S::Data}));
}

// Fetch 1 is the current one, so the late answer 1 from fetch 0 must be ignored.
TEST_F(ContainerTest, LateAnswerOfAnInvalidatedFetchNeverOverwritesANewerOne) {
  Container c;
  Subscription sub = c.listen(remoteProvider, [](const AsyncValue<int>&) {});
  c.invalidate(remoteProvider);
  ASSERT_EQ(pending.calls.size(), 2u);
  pending.answer(1, 2);  // the newer fetch answers first
  settle();
  pending.answer(0, 1);  // then the stale one
  settle();
  EXPECT_EQ(c.read(remoteProvider).value(), 2);
}

// When the last listener goes, the entry is removed. The next read builds it again and starts a
// second fetch.
TEST_F(ContainerTest, AutoDisposedLoaderDropsItsValueWhenTheLastListenerGoes) {
  Container c;
  {
    Subscription sub = c.listen(remoteProvider, [](const AsyncValue<int>&) {});
    pending.answer(0, 5);
    settle();
    EXPECT_EQ(c.read(remoteProvider).value(), 5);
  }
  EXPECT_FALSE(c.exists(remoteProvider));
  EXPECT_TRUE(c.read(remoteProvider).isLoading());  // a new read starts over
  EXPECT_EQ(pending.calls.size(), 2u);
}

TEST_F(ContainerTest, LoaderErrorsKeepTheLastValueAndFutureRethrows) {
  // The body throws before any co_return, so the task fails without ever producing a value.
  Container c({remoteProvider.overrideWith([](Ref) -> QCoro::Task<int> {
    throw std::runtime_error("offline");
    co_return 0;
  })});
  Subscription sub = c.listen(remoteProvider, [](const AsyncValue<int>&) {});
  settle();
  EXPECT_TRUE(c.read(remoteProvider).hasError());
  // await comes from Await.h. Here it must pass on the loader's exception, not swallow it.
  EXPECT_THROW(await(c.future(remoteProvider)), std::runtime_error);
}

// watch ties the subscription to screen, so destroying screen ends it. A Subscription may still be
// reset after its container is destroyed.
TEST_F(ContainerTest, SubscriptionsEndWithTheirOwnerAndMayOutliveTheContainer) {
  auto c = std::make_unique<Container>();
  int notices = 0;
  {
    QObject screen;
    watch(&screen, *c, counterNotifier, [&](int) { ++notices; });
    c->notifier(counterNotifier).increment();
  }
  c->notifier(counterNotifier).increment();  // the screen is gone: no notice
  EXPECT_EQ(notices, 1);
  Subscription late = c->listen(counterNotifier, [](int) {});
  c.reset();
  late.reset();  // the container went first: nothing to do, nothing crashes
  EXPECT_FALSE(late.active());
}

#include "ContainerTest.moc"
