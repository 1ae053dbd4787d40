#pragma once

#include <string>

#include "platform/text/date_format.h"

namespace platform::sim {

// en_US and UTC unless the test sets others.
class SimLocaleSettings : public LocaleSettings {
public:
    std::string localeIdentifier() const override { return locale; }
    std::string timeZoneIdentifier() const override { return timeZone; }

    std::string locale = "en_US";
    std::string timeZone = "UTC";
};

} // namespace platform::sim
