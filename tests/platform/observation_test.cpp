/*
 * Checks that reading a property inside a tracked block ties the block to that property, and that
 * a later change of it calls the handler. Tracking fires once, following rearms itself and acts
 * when the main queue runs, and giving up a tracking releases its handler.
 */
#include "platform/observation.h"
#include "support/sim_test.h"

namespace {

// A small observable object with two properties.
class Counter {
public:
    // The number ties the getter to its setter: value uses 0 and other uses 1 in both places, and
    // a mismatch would lose changes.
    int value() const {
        registrar_.access(0);
        return value_;
    }
    void setValue(int value) {
        value_ = value;
        registrar_.changed(0);
    }
    int other() const {
        registrar_.access(1);
        return other_;
    }
    void setOther(int other) {
        other_ = other;
        registrar_.changed(1);
    }

private:
    // Mutable because reading, which is const, has to record the access.
    mutable platform::ObservationRegistrar registrar_;
    int value_ = 0;
    int other_ = 0;
};

} // namespace

class ObservationTest : public SimTest {};

TEST_F(ObservationTest, FiresOnceForTheFirstChangeOfWhatWasRead) {
    Counter counter;
    int calls = 0;
    platform::withObservationTracking([&] { (void)counter.value(); }, [&] { ++calls; });
    counter.setOther(5);
    EXPECT_EQ(calls, 0);
    counter.setValue(1);
    counter.setValue(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(ObservationTest, FollowChangesActsOnTheMainQueueWithNewValuesAndRearms) {
    Counter counter;
    std::vector<int> seen;
    auto follow = platform::followChanges([&] { (void)counter.value(); },
                                          [&] { seen.push_back(counter.value()); });
    counter.setValue(1);
    EXPECT_TRUE(seen.empty());
    // Both changes come before the queue runs, so they give a single call, which sees 2 and never
    // 1.
    counter.setValue(2);
    sim().runUntilIdle();
    EXPECT_EQ(seen, (std::vector<int>{2}));
    counter.setValue(3);
    sim().runUntilIdle();
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
    follow.reset();
    counter.setValue(4);
    sim().runUntilIdle();
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST_F(ObservationTest, ATrackingGivenUpNeverCallsAndLetsGoOfItsHandler) {
    Counter counter;
    int givenUpCalls = 0, keptCalls = 0;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> held = token;
    auto givenUp = platform::trackChanges(
        [&] {
            (void)counter.value();
            (void)counter.value();
        },
        [&givenUpCalls, token] { ++givenUpCalls; });
    // The handler's copy is now the sole owner, so the weak pointer tells whether the handler is
    // still alive.
    token.reset();
    auto kept = platform::trackChanges([&] { (void)counter.value(); }, [&] { ++keptCalls; });
    EXPECT_FALSE(held.expired());
    givenUp.reset();
    EXPECT_TRUE(held.expired());
    counter.setValue(1);
    counter.setValue(2);
    EXPECT_EQ(givenUpCalls, 0);
    EXPECT_EQ(keptCalls, 1);
}
