#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace bridges {

// The program as a login item.
struct LoginItem {
    enum class State { enabled, requiresApproval, disabled };

    struct Success {
        bool requiresApproval = false;
        friend bool operator==(const Success&, const Success&) = default;
    };
    struct Failure {
        long code = 0;
        std::string localizedDescription;
        friend bool operator==(const Failure&, const Failure&) = default;
    };
    using Outcome = std::variant<Success, Failure>;

    // The state that the login-item service's status shows.
    static State state();
    static Outcome registerItem();
    // Does nothing, and succeeds, when the program is not registered.
    static Outcome unregisterItem();

    // The settings pane where the user switches login items on and off.
    static constexpr std::string_view settingsPaneIdentifier =
        "com.apple.LoginItems-Settings.extension";
    // Opens that pane; a failure is not reported.
    static void openSystemSettingsLoginItems();
};

} // namespace bridges
