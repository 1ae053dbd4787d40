#pragma once

#include <gtest/gtest.h>

#include "platform/sim/sim_system.h"

// A test on a fresh simulated system, installed for the test's duration.
class SimTest : public ::testing::Test {
protected:
    SimTest();
    ~SimTest() override;

    platform::sim::SimSystem& sim() { return *sim_; }

private:
    platform::sim::SimSystem* sim_;
    std::unique_ptr<platform::System> previous_;
};
