/*
 * Puts a simulated system in place for each test and the previous one back afterwards.
 */
#include "support/sim_test.h"

SimTest::SimTest() {
    auto system = std::make_unique<platform::sim::SimSystem>();
    sim_ = system.get();
    previous_ = platform::System::install(std::move(system));
}

SimTest::~SimTest() {
    platform::System::install(std::move(previous_));
}
