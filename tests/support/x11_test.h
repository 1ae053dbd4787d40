#pragma once

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

// x11 test programs run on the Linux system, on a private X server that the program's main()
// starts, with a QApplication on the xcb platform. Tests run on the Qt main thread.

// Processes Qt events until the condition holds or the time is up; returns the condition.
bool pumpEventsUntil(const std::function<bool()>& condition,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Processes Qt events for the given time.
void pumpEventsFor(std::chrono::milliseconds duration);
