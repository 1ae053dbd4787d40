/*
 * Checks how LoginItem turns the login service's statuses and failures into its own states and
 * outcomes. The tests prepare SimLoginItems with a status, a failure or the status that
 * registering leaves behind, call LoginItem, and use unregisterCalls to see whether the service
 * was asked at all.
 */
#include "platform/sim/sim_desktop.h"
#include "support/sim_test.h"
#include "system/login_item.h"

using bridges::LoginItem;
using Status = platform::LoginItems::Status;

namespace {

class LoginItemTest : public SimTest {
protected:
    platform::sim::SimLoginItems& service() { return sim().get<platform::sim::SimLoginItems>(); }
};

TEST_F(LoginItemTest, RegisteringReportsWhetherApprovalIsNeeded) {
    EXPECT_EQ(LoginItem::registerItem(), LoginItem::Outcome(LoginItem::Success{false}));
    EXPECT_EQ(LoginItem::state(), LoginItem::State::enabled);
    // The first registration left the item enabled, so the status is reset before the second one.
    service().setStatus(Status::notRegistered);
    service().statusAfterRegister = Status::requiresApproval;
    EXPECT_EQ(LoginItem::registerItem(), LoginItem::Outcome(LoginItem::Success{true}));
    EXPECT_EQ(LoginItem::state(), LoginItem::State::requiresApproval);
}

TEST_F(LoginItemTest, FailuresCarryTheCodeAndDescription) {
    service().registerFailure = platform::Failure{"SMAppServiceErrorDomain", 1, "Not allowed"};
    EXPECT_EQ(LoginItem::registerItem(), LoginItem::Outcome(LoginItem::Failure{1, "Not allowed"}));
    // The item must count as registered here: otherwise unregistering succeeds without asking the
    // service, and the prepared failure would not show.
    service().setStatus(Status::enabled);
    service().unregisterFailure = platform::Failure{"SMAppServiceErrorDomain", 3, "Busy"};
    EXPECT_EQ(LoginItem::unregisterItem(), LoginItem::Outcome(LoginItem::Failure{3, "Busy"}));
}

TEST_F(LoginItemTest, UnregisteringOnlyWhatIsRegistered) {
    for (auto status : {Status::notRegistered, Status::notFound}) {
        service().setStatus(status);
        EXPECT_EQ(LoginItem::unregisterItem(), LoginItem::Outcome(LoginItem::Success{}));
    }
    EXPECT_EQ(service().unregisterCalls, 0);
    // The loop ended with notFound, so this checks that an unknown item reads as disabled.
    EXPECT_EQ(LoginItem::state(), LoginItem::State::disabled);
    // An item still waiting for approval is registered too, so it is unregistered like an enabled
    // one.
    for (auto status : {Status::enabled, Status::requiresApproval}) {
        service().setStatus(status);
        EXPECT_EQ(LoginItem::unregisterItem(), LoginItem::Outcome(LoginItem::Success{}));
    }
    EXPECT_EQ(service().unregisterCalls, 2);
}

} // namespace
