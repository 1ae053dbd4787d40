/*
 * Writes a session bus configuration that listens in the object's own temporary folder, starts
 * dbus-daemon with it, and keeps the process id and the reported address in daemon_ until the
 * destructor stops the daemon.
 */
#include "support/private_bus.h"

PrivateBus::PrivateBus() {
    auto config = dir_.write("bus.conf", R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + dir_.path().string() +
                                             R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    daemon_ = startReportingDaemon(
        {"dbus-daemon", "--nofork", "--config-file=" + config.string(), "--print-address={fd}"},
        "install dbus-daemon");
}

PrivateBus::~PrivateBus() {
    // The members are destroyed after this body, so the socket's folder outlasts the daemon.
    stopReportingDaemon(daemon_);
}
