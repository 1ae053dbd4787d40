/*
 * Checks that a full name is cut from the comma-separated GECOS text, and that the simulated
 * account reports the name a test gives it.
 */
#include <gtest/gtest.h>

#include "platform/session/user_account.h"
#include "platform/sim/sim_user_account.h"
#include "support/sim_test.h"

TEST(UserAccount, FullNameIsTheGecosFieldUpToTheFirstComma) {
    // A leading comma means an empty name: ",Room 1" gives "" and does not fall through to the
    // room.
    for (auto [gecos, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Ada Lovelace,,,", "Ada Lovelace"},
             {"Ada Lovelace,Room 1,555-1234,555-9876,other", "Ada Lovelace"},
             {"Ada Lovelace", "Ada Lovelace"},
             {",Room 1", ""},
             {"", ""},
         })
        EXPECT_EQ(platform::fullNameFromGecos(gecos), name) << gecos;
}

class UserAccountSim : public SimTest {};

TEST_F(UserAccountSim, TheSimulatedUserNameIsSetByTheTest) {
    EXPECT_EQ(platform::fullUserName(), "");
    sim().get<platform::sim::SimUserAccount>().name = "Grace Hopper";
    EXPECT_EQ(platform::fullUserName(), "Grace Hopper");
}
