/*
 * Parses the input as a file name and aborts when the parts of the result contradict each other or
 * the name. The same bytes then go through the key specification parser, whose successful results
 * must have a trigger text.
 */
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/pomodeck_name.h"
#include "platform/text/text.h"

// File names are outside input: any bytes, valid UTF-8 or not.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view name(reinterpret_cast<const char*>(data), size);
    auto parsed = model::PomodeckName::parse(name);
    auto check = [](bool holds) {
        if (!holds)
            std::abort();
    };
    check(parsed.sortName == platform::text::lossyUtf8(name));
    check(platform::text::isValidUtf8(parsed.title));
    check(parsed.title.size() <= parsed.sortName.size());
    if (parsed.orderingPrefix)
        check(parsed.sortName.starts_with(*parsed.orderingPrefix));
    if (parsed.isSeparator)
        check(parsed.title.empty() && !parsed.hotkey);
    if (parsed.hotkey)
        check(!parsed.hotkey->description().empty());
    // The hash is taken from a copy as well, so it must depend on the value and not on the
    // object's address.
    check(parsed == parsed && parsed.hash() == model::PomodeckName(parsed).hash());
    if (auto keySpec = model::PomodeckName::parseKeySpec(name))
        check(!keySpec->trigger.text.empty());
    return 0;
}
