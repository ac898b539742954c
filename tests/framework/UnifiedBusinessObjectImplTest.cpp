// UnifiedBusinessObjectImpl: update access, GUIDs, the observer list and the notifier set.
#include "framework/UnifiedBusinessObjectImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BusinessObjectFixtures.h"
#include "framework/DispatcherAccessException.h"
#include "framework/PropertyNotifier.h"
#include "framework/UnifiedBusinessObjectNotifiers.h"
#include "framework/UnifiedFactory.h"

namespace {

using plexatest::PlainObject;
using plexatest::RecordingObserver;
using plexatest::runOnWorker;
using PlexaUnified::DispatcherAccessException;
using PlexaUnified::UnifiedBusinessObjectObserver;
using PlexaUnified::UnifiedFactory;

// The factory is made on the test thread, so the test thread is the dispatcher thread.
class UnifiedBusinessObjectImplTest : public ::testing::Test {
protected:
    std::shared_ptr<UnifiedFactory> factory = std::make_shared<UnifiedFactory>();
    // Shared by the observers a test creates, so it shows the order of calls across them and not
    // just who was called.
    std::vector<std::string> calls;

    std::shared_ptr<RecordingObserver> observer(const std::string& name) {
        return std::make_shared<RecordingObserver>(name, calls);
    }
    // Clears the record first, so the result covers exactly one firing. If an observer throws,
    // nothing is returned and a test has to read calls itself.
    std::vector<std::string> fire(PlainObject& object) {
        calls.clear();
        object.fireOnInfoChanged();
        return calls;
    }
};

TEST_F(UnifiedBusinessObjectImplTest, CommittedObjectIsBuiltOnlyOnTheDispatcherThread) {
    EXPECT_NO_THROW(PlainObject{factory});
    EXPECT_NO_THROW(PlainObject(factory, false));
    // The constructor throws on the worker, and runOnWorker has to carry the exception back to the
    // test thread for EXPECT_THROW to see it.
    EXPECT_THROW(runOnWorker([&] { PlainObject refused(factory); }), DispatcherAccessException);
    EXPECT_THROW(runOnWorker([&] { PlainObject refused(factory, false); }),
                 DispatcherAccessException);
}

// The worker is not the dispatcher thread, yet EnsureUpdateAccess(true) passes until the commit.
// Afterwards the same call on the same thread throws, while an argument of false still passes.
TEST_F(UnifiedBusinessObjectImplTest, UncommittedObjectIsExemptUntilCommitted) {
    runOnWorker([&] {
        PlainObject object(factory, true);
        EXPECT_NO_THROW(object.EnsureUpdateAccess(true));
        object.commitToServicesDispatcher();
        EXPECT_THROW(object.EnsureUpdateAccess(true), DispatcherAccessException);
        EXPECT_NO_THROW(object.EnsureUpdateAccess(false));
    });
}

// Built and committed on a worker, then checked on the test thread: what counts is the thread that
// calls, not the one that created the object.
TEST_F(UnifiedBusinessObjectImplTest, CommittedObjectPassesTheCheckOnTheDispatcherThread) {
    auto object = runOnWorker([&] {
        auto built = std::make_shared<PlainObject>(factory, true);
        built->commitToServicesDispatcher();
        return built;
    });
    EXPECT_NO_THROW(object->EnsureUpdateAccess(true));
}

TEST_F(UnifiedBusinessObjectImplTest, UncommittedObjectNeedsNoFactory) {
    PlainObject object(nullptr, true);
    EXPECT_NO_THROW(object.EnsureUpdateAccess(true));
    EXPECT_FALSE(object.getGuid().empty());
}

// With no factory there is no dispatcher thread to match, so a committed object is refused even on
// the test thread. The commit itself still succeeds; only the later check throws.
TEST_F(UnifiedBusinessObjectImplTest, CommittedObjectWithoutFactoryHasUpdateAccessNowhere) {
    EXPECT_THROW(PlainObject{nullptr}, DispatcherAccessException);
    EXPECT_THROW(PlainObject(nullptr, false), DispatcherAccessException);
    PlainObject object(nullptr, true);
    object.commitToServicesDispatcher();
    EXPECT_THROW(object.EnsureUpdateAccess(true), DispatcherAccessException);
    EXPECT_NO_THROW(object.EnsureUpdateAccess(false));
}

TEST_F(UnifiedBusinessObjectImplTest, GuidsAreConsecutiveAndUniqueAcrossThreads) {
    // The GUID of a throwaway object marks the start of the range. An object created elsewhere
    // while the test runs would take a number and break the upper bound below.
    const long long base = std::stoll(PlainObject(factory).getGuid());
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    // Sized before the threads start, so the outer vector never reallocates and each thread
    // appends only to its own inner list without a lock.
    std::vector<std::vector<std::string>> guids(kThreads);
    {
        // The jthreads join at the end of this block, so the lists are complete before they are
        // read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kPerThread; ++i)
                    guids[t].push_back(PlainObject(factory, true).getGuid());
            });
    }
    // The set drops duplicates, so 4 * 200 = 800 entries mean 800 distinct GUIDs. With the
    // smallest at base + 1 and the largest at base + 800, no number can be missing in between.
    std::set<long long> numbers;
    for (const auto& list : guids)
        for (const auto& guid : list)
            numbers.insert(std::stoll(guid));
    ASSERT_EQ(numbers.size(), static_cast<size_t>(kThreads * kPerThread));
    EXPECT_EQ(*numbers.begin(), base + 1);
    EXPECT_EQ(*numbers.rbegin(), base + kThreads * kPerThread);
}

TEST_F(UnifiedBusinessObjectImplTest, GuidIsTheDecimalTextOfItsNumber) {
    PlainObject object(factory);
    const std::string guid = object.getGuid();
    ASSERT_FALSE(guid.empty());
    EXPECT_TRUE(std::all_of(guid.begin(), guid.end(), [](char c) { return c >= '0' && c <= '9'; }));
    EXPECT_NE(guid.front(), '0');
    EXPECT_EQ(object.getGuid(), guid);
}

TEST_F(UnifiedBusinessObjectImplTest, ToStringOfAPlainObjectIsTheBaseInterfaceName) {
    PlainObject object(factory);
    EXPECT_EQ(object.toString(), "UnifiedBusinessObject");
    EXPECT_EQ(object.getInterfaceName(), "UnifiedBusinessObject");
}

// Observers O1, O2, O3 in that order; one of them dies. The expired handle is swapped out by
// the last one, so the calls (and the stored order seen by the next firing) follow the swap.
TEST_F(UnifiedBusinessObjectImplTest, FiringSwapsExpiredObserversOutOfTheList) {
    struct Case {
        int dies;
        std::vector<std::string> expected;
    };
    // With O1 dead, O3 moves into the first slot, giving O3, O2. With O2 dead, O3 takes the second
    // slot, giving O1, O3. With O3 dead, the last entry is simply dropped.
    const std::vector<Case> cases = {
        {0, {"O1", "O2", "O3"}},  // 0: nobody dies
        {1, {"O3", "O2"}},
        {2, {"O1", "O3"}},
        {3, {"O1", "O2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("observer that dies: O" + std::to_string(c.dies));
        PlainObject object(factory);
        // The vector holds the only strong references once this statement ends, so resetting an
        // element below really destroys that observer.
        std::vector<std::shared_ptr<RecordingObserver>> observers = {observer("O1"), observer("O2"),
                                                                     observer("O3")};
        for (const auto& o : observers)
            object.addObserver(o);
        if (c.dies > 0)
            observers[c.dies - 1].reset();

        EXPECT_EQ(fire(object), c.expected);
        EXPECT_EQ(fire(object), c.expected) << "the stored list holds the survivors in that order";
    }
}

// The last entry is itself expired here, so the swapping has to go on until nothing is left. An
// observer added afterwards must still be called.
TEST_F(UnifiedBusinessObjectImplTest, AllObserversExpiredLeavesAnEmptyList) {
    PlainObject object(factory);
    for (int i = 0; i < 3; ++i)
        object.addObserver(observer("gone"));  // die at once
    EXPECT_TRUE(fire(object).empty());
    auto late = observer("late");
    object.addObserver(late);
    EXPECT_EQ(fire(object), std::vector<std::string>{"late"});
}

TEST_F(UnifiedBusinessObjectImplTest, RemoveObserverIgnoresExpiredHandles) {
    PlainObject object(factory);
    auto o1 = observer("O1");
    auto o2 = observer("O2");
    object.addObserver(o1);
    object.addObserver(o2);
    // The temporary shared_ptr dies at the end of the statement, which leaves a handle that never
    // belonged to the list and no longer points to anything.
    std::weak_ptr<UnifiedBusinessObjectObserver> expired = observer("never added");
    ASSERT_TRUE(expired.expired());

    object.removeObserver(expired);
    EXPECT_EQ(fire(object), (std::vector<std::string>{"O1", "O2"}));
}

TEST_F(UnifiedBusinessObjectImplTest, RemoveObserverRemovesOnlyTheFirstMatchKeepingTheOrder) {
    PlainObject object(factory);
    auto o1 = observer("O1");
    auto o2 = observer("O2");
    auto o3 = observer("O3");
    {
        auto dead = observer("dead");
        object.addObserver(dead);  // expired before the removal walks past it
    }
    for (const auto& o : {o1, o2, o1, o3})
        object.addObserver(o);

    // The list goes from dead, O1, O2, O1, O3 to dead, O2, O1, O3. Firing then moves O3 into the
    // dead slot, giving O3, O2, O1. Had the removal swapped as well, the result would be O1, O3,
    // O2.
    object.removeObserver(o1);
    EXPECT_EQ(fire(object), (std::vector<std::string>{"O3", "O2", "O1"}))
        << "the dead entry is swapped out by the firing, the second O1 stays";

    object.removeObserver(o1);
    object.removeObserver(o1);  // no longer registered: nothing happens
    EXPECT_EQ(fire(object), (std::vector<std::string>{"O3", "O2"}));
}

// An observer that edits the list from inside its callback: the firing works on a snapshot and
// holds no lock, so this neither deadlocks nor changes who is called in this firing.
class ListEditingObserver : public UnifiedBusinessObjectObserver {
public:
    ListEditingObserver(PlainObject& object, std::vector<std::string>& log)
        : object_(object), log_(log) {}
    // Weak, because a strong handle to itself would keep the observer alive for ever. It is set
    // after construction, since the handle exists only once make_shared has returned.
    std::weak_ptr<UnifiedBusinessObjectObserver> self;
    // Strong, because the object does not own its observers: this reference keeps the added one
    // alive for the second firing.
    std::shared_ptr<UnifiedBusinessObjectObserver> toAdd;
    void OnInfoChanged() override {
        log_.push_back("editor");
        object_.removeObserver(self);
        if (toAdd)
            object_.addObserver(toAdd);
    }
    void OnGuidChanged() override {}

private:
    PlainObject& object_;
    std::vector<std::string>& log_;
};

TEST_F(UnifiedBusinessObjectImplTest, ObserversMayEditTheListWhileBeingCalled) {
    PlainObject object(factory);
    auto editor = std::make_shared<ListEditingObserver>(object, calls);
    editor->self = editor;
    editor->toAdd = observer("added");
    auto after = observer("after");
    object.addObserver(editor);
    object.addObserver(after);

    // The first firing uses the snapshot editor, after, although the editor removes itself and
    // appends "added" meanwhile. The stored list is then after, added, which the second firing
    // shows.
    EXPECT_EQ(fire(object), (std::vector<std::string>{"editor", "after"}));
    EXPECT_EQ(fire(object), (std::vector<std::string>{"after", "added"}));
}

class ThrowingObserver : public UnifiedBusinessObjectObserver {
public:
    void OnInfoChanged() override { throw std::runtime_error("observer failed"); }
    void OnGuidChanged() override {}
};

// The exception reaches the caller of fireOnInfoChanged, and observers later in the list are not
// called in that firing.
TEST_F(UnifiedBusinessObjectImplTest, ObserverExceptionEndsTheFiring) {
    PlainObject object(factory);
    auto before = observer("before");
    auto thrower = std::make_shared<ThrowingObserver>();
    auto after = observer("after");
    object.addObserver(before);
    object.addObserver(thrower);
    object.addObserver(after);

    calls.clear();
    EXPECT_THROW(object.fireOnInfoChanged(), std::runtime_error);
    EXPECT_EQ(calls, std::vector<std::string>{"before"});

    // The thrower has to go first, or the next firing would end at it again and never reach
    // "after".
    object.removeObserver(thrower);
    EXPECT_EQ(fire(object), (std::vector<std::string>{"before", "after"}))
        << "the object is usable after the exception";
}

TEST_F(UnifiedBusinessObjectImplTest, ObjectDoesNotKeepItsObserversAlive) {
    PlainObject object(factory);
    auto o = observer("O");
    std::weak_ptr<RecordingObserver> watch = o;
    object.addObserver(o);
    o.reset();
    // With the test's own reference gone, an expired handle proves that addObserver left no strong
    // reference behind.
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(fire(object).empty());
}

TEST_F(UnifiedBusinessObjectImplTest, NotifierSetIsCreatedOnRequestAndKept) {
    PlainObject object(factory, false, /*withNotifiers=*/true);
    // Building the object does not create the set; the first request does.
    EXPECT_EQ(object.createNotifiersCalls, 0);

    auto first = object.getUnifiedBusinessObjectNotifiers();
    auto second = object.getUnifiedBusinessObjectNotifiers();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(object.createNotifiersCalls, 2) << "asked every time; the object keeps the first set";
}

// The creation hook is called but supplies nothing, and the getter passes the empty pointer on to
// its caller.
TEST_F(UnifiedBusinessObjectImplTest, ObjectWithoutNotifierSetReturnsEmpty) {
    PlainObject object(factory, false, /*withNotifiers=*/false);
    EXPECT_EQ(object.getUnifiedBusinessObjectNotifiers(), nullptr);
    EXPECT_EQ(object.createNotifiersCalls, 1);
}

TEST_F(UnifiedBusinessObjectImplTest, NotifierSetRegisteredOnItsObjectFiresOnInfoChanged) {
    PlainObject object(factory, false, /*withNotifiers=*/true);
    int fired = 0;
    // The pointers returned here are temporaries, so the set kept by the object is what keeps the
    // notifier alive for the two firings below.
    auto connection = object.getUnifiedBusinessObjectNotifiers()->getGuidNotifier()->connect(
        [&fired] { ++fired; });
    object.fireOnInfoChanged();
    object.fireOnInfoChanged();
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(connection.expired());
}

}  // namespace
