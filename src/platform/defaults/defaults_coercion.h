#pragma once

#include <cstdint>
#include <string_view>

#include "platform/plist/property_list.h"

namespace platform {

// How user defaults read any stored value as a Boolean or an integer.
//
// As a Boolean: a Boolean as it is; an integer or real that is not zero is true; a text is true
// when it is "yes" or "true" in any letter case, or when its leading integer is not zero; any
// other value is false.
//
// As an integer: an integer as it is; a real truncated toward zero (NaN gives 0, values beyond
// the range give its end); a Boolean gives 0 or 1; a text gives its leading integer; any other
// value gives 0.
//
// A text's leading integer: after any leading white space, an optional sign and the decimal
// digits that follow; 0 when there are none; held at the range's end when it overflows.
bool defaultsBool(const PlistValue& value);
std::int64_t defaultsInteger(const PlistValue& value);
std::int64_t leadingInteger(std::string_view text);

} // namespace platform
