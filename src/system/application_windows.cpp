#include "system/application_windows.h"

#include "platform/desktop/workspace.h"

namespace bridges {

void openAccessibilitySettings() {
    if (auto url = platform::Url::parse(accessibilitySettingsURL))
        platform::workspace().openURL(*url, nullptr);
}

} // namespace bridges
