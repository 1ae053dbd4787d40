/*
 * Checks how a settings pane is judged hidden or visible, and which sidebar name and icon it gets,
 * from its information dictionary and from stored preferences. The helpers at the top build
 * bundles in memory, while the fixture writes property lists into a temporary folder that the
 * simulated system reads as its preference domains. The tests climb from parsing one predicate,
 * through looking up its key, to resolving a whole pane. A test therefore records its state first
 * and resolves afterwards.
 */
#include <gtest/gtest.h>

#include "platform/defaults/application_domains.h"
#include "platform/plist/property_list.h"
#include "platform/sim/sim_settings_panes.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"
#include "system/settings_pane_availability.h"

using bridges::SettingsPaneAvailability;
using platform::PaneBundle;
using platform::PlistValue;
using Dictionary = PlistValue::Dictionary;
using Predicate = SettingsPaneAvailability::Predicate;

namespace {

PlistValue text(const char* value) {
    return PlistValue::string(value);
}

PlistValue yes() {
    return PlistValue::boolean(true);
}

// A settings extension that allows the URL scheme, with these further attributes.
PaneBundle extension(Dictionary attributes, std::string identifier = "com.example.Pane") {
    // Added for every bundle because a pane without this Boolean is reported as hidden before its
    // representations count. As emplace keeps an existing entry, a value the caller passed under
    // the same key would win.
    attributes.emplace("allowsXAppleSystemPreferencesURLScheme", yes());
    PaneBundle bundle;
    bundle.bundleIdentifier = std::move(identifier);
    bundle.infoDictionary =
        Dictionary{{"EXAppExtensionAttributes",
                    PlistValue::dictionary({{"SettingsExtensionAttributes",
                                             PlistValue::dictionary(std::move(attributes))}})}};
    return bundle;
}

Dictionary representation(const char* predicate, Dictionary more = {}) {
    more.emplace("predicate", text(predicate));
    return more;
}

// Goes through extension(), so the bundle passes the URL scheme check and its outcome depends on
// the representations, in the order given.
PaneBundle withRepresentations(std::vector<Dictionary> representations) {
    PlistValue::Array array;
    for (auto& one : representations)
        array.push_back(PlistValue::dictionary(std::move(one)));
    return extension({{"representations", PlistValue::array(std::move(array))}});
}

class SettingsPaneAvailabilityTest : public SimTest {
protected:
    // The domains member is declared further down but is already constructed when this body runs,
    // so its path is valid here.
    SettingsPaneAvailabilityTest() {
        sim().get<platform::ApplicationDomains>().setFolder(domains.path());
    }
    void writeDomain(const std::string& name, Dictionary values) {
        auto bytes = platform::writeBinaryPropertyList(PlistValue::dictionary(std::move(values)));
        // A failed ASSERT leaves just this helper, not the test that called it; the test then goes
        // on without the file.
        ASSERT_TRUE(bytes);
        domains.write(name + ".plist", std::string(bytes->begin(), bytes->end()));
    }
    // Writes the whole state domain with the single key current_state, so a test passes its
    // complete state in one call rather than adding to an earlier one.
    void recordState(Dictionary state) {
        writeDomain(std::string(SettingsPaneAvailability::stateSuite),
                    {{"current_state", PlistValue::dictionary(std::move(state))}});
    }
    TempDir domains;
};

TEST(SettingsPanePredicateTest, ThreeWordsWithAnExactOperatorAndAnUpperCaseValue) {
    struct Case {
        const char* text;
        std::optional<Predicate> predicate;
    };
    // The fields are the key, whether the operator is "!=", and the value of the last word. "  a
    // !=  NO " splits at runs of spaces into a, != and NO, giving {"a", true, false}. Tabs do not
    // separate words, so "a\t==\tYES" is a single word and is refused, as are two or four words.
    std::vector<Case> cases{
        {"a == YES", Predicate{"a", false, true}},
        {"  a   !=  NO ", Predicate{"a", true, false}},
        {"a == TRUE", Predicate{"a", false, true}},
        {"a != FALSE", Predicate{"a", true, false}},
        {"a == yes", std::nullopt},
        {"a = YES", std::nullopt},
        {"a == YES b", std::nullopt},
        {"a ==", std::nullopt},
        {"a\t==\tYES", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(SettingsPaneAvailability::parsePredicate(test.text), test.predicate);
    }
}

TEST_F(SettingsPaneAvailabilityTest, AKeyIsReadFromItsDomainElseFromTheRecordedState) {
    writeDomain(
        "com.example.prefs",
        {{"on", PlistValue::integer(1)}, {"off", PlistValue::integer(0)}, {"word", text("1")}});
    // The values clash with the domain's on purpose, so that the result shows which source
    // answered: "on" is 1 there and 0 here, and the text "1" under "word" counts as false there
    // but as unknown here.
    recordState({{"state", PlistValue::integer(2)},
                 {"flag", PlistValue::boolean(false)},
                 {"word", text("1")},
                 {"on", PlistValue::integer(0)}});
    // Turns a list of entries into a representation with a values_from_preferences array, the
    // place where a key is tied to its domain.
    auto sources = [](std::vector<Dictionary> list) {
        PlistValue::Array array;
        for (auto& one : list) {
            PlistValue::Dictionary source;
            for (auto& [key, value] : one)
                source.emplace(key, value);
            array.push_back(PlistValue::dictionary(std::move(source)));
        }
        return Dictionary{{"values_from_preferences", PlistValue::array(std::move(array))}};
    };
    // "unset" names a domain that lacks the key, "elsewhere" has a domain name that points out of
    // the folder, and "state" has no domain at all.
    auto fromDomain = sources({{{"key", text("on")}, {"domain", text("com.example.prefs")}},
                               {{"key", text("off")}, {"domain", text("com.example.prefs")}},
                               {{"key", text("unset")}, {"domain", text("com.example.prefs")}},
                               {{"key", text("word")}, {"domain", text("com.example.prefs")}},
                               {{"key", text("elsewhere")}, {"domain", text("../prefs")}},
                               {{"key", text("state")}}});
    struct Case {
        const char* key;
        // A reference, so the dictionaries must be named locals that outlive the table; a
        // temporary written into a case would be gone by the time the loop reads it.
        const Dictionary& representation;
        std::optional<bool> value;
    };
    Dictionary none;
    // One element that is no text-to-text dictionary makes the whole list absent.
    auto illTyped = sources({{{"key", text("on")}, {"domain", text("com.example.prefs")}},
                             {{"key", PlistValue::integer(3)}}});
    // The last case shows the effect of an ill-typed list. Its first element is well formed and
    // would give true from the domain (1), yet the answer is false, which is the recorded 0. In
    // the recorded state any non-zero number is true, as with "state" at 2.
    std::vector<Case> cases{
        {"on", fromDomain, true},
        {"off", fromDomain, false},
        // Listed with a domain that does not set it, or sets no number: false, never unknown.
        {"unset", fromDomain, false},
        {"word", fromDomain, false},
        {"elsewhere", fromDomain, false},
        // Listed without a domain, or not listed: the recorded state.
        {"state", fromDomain, true},
        {"flag", none, false},
        {"state", none, true},
        {"word", none, std::nullopt},
        {"nowhere", none, std::nullopt},
        {"on", illTyped, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.key);
        EXPECT_EQ(SettingsPaneAvailability::evaluateKey(test.key, test.representation), test.value);
    }
}

TEST_F(SettingsPaneAvailabilityTest, TheFirstRepresentationThatHoldsDecides) {
    // Gives the predicates one true key and one false key; "missing" below stays unrecorded and so
    // has no value.
    recordState({{"pro", PlistValue::integer(1)}, {"lite", PlistValue::integer(0)}});
    // An icon identifier resolves to a content type when the simulation knows it, so it has to be
    // registered before any pane is resolved.
    sim().get<platform::sim::SimSettingsPanes>().knownContentTypes = {"com.example.icon"};
    auto named = [](const char* predicate, const char* name) {
        return representation(predicate,
                              {{"sidebar-name", text(name)},
                               {"sidebar-iconUTTypeIdentifier", text("com.example.icon")}});
    };
    struct Case {
        const char* name;
        std::vector<Dictionary> representations;
        SettingsPaneAvailability::Resolution resolution;
    };
    platform::ContentType icon{.identifier = "com.example.icon"};
    // A Resolution lists the hidden reason, the name and the icon. In the fourth case "missing" is
    // unknown, two predicates do not parse, and "lite == NO" holds because lite is 0, so "Lite" is
    // taken. In the fifth the predicate holds, but the integer 1 is not the Boolean true, so the
    // pane is neither hidden nor named.
    std::vector<Case> cases{
        {"hidden, quoting the predicate as written",
         {representation("pro  ==   YES", {{"hidden", yes()}}), named("pro == YES", "Later")},
         {"System Settings does not list this pane on this Mac (pro  ==   YES).", {}, {}}},
        {"!= NO holds for a true key", {named("pro != NO", "Pro")}, {{}, "Pro", icon}},
        {"!= NO does not hold for a false key; nothing else applies",
         {named("lite != NO", "Lite")},
         {}},
        {"an unknown key and an ill-formed predicate are skipped",
         {named("missing == YES", "Missing"), named("pro = YES", "Bad"),
          named("pro == yes", "Lower"), named("lite == NO", "Lite")},
         {{}, "Lite", icon}},
        {"hidden only when the Boolean is true",
         {representation("pro == YES", {{"hidden", PlistValue::integer(1)}})},
         {}},
        {"a representation without a text predicate is skipped",
         {Dictionary{{"predicate", PlistValue::integer(1)}}, named("pro == YES", "Pro")},
         {{}, "Pro", icon}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(SettingsPaneAvailability::resolvePane(withRepresentations(test.representations)),
                  test.resolution);
    }
}

TEST_F(SettingsPaneAvailabilityTest, TheSidebarNameIsLocalisedAndTheIconMustBeAKnownType) {
    recordState({{"pro", PlistValue::integer(1)}});
    auto bundle = withRepresentations(
        {representation("pro == YES", {{"sidebar-name", text("PANE_NAME")},
                                       {"sidebar-iconUTTypeIdentifier", text("com.example.x")}})});
    // The sidebar name is a key into this table; once the table is cleared below, the key itself
    // is used as the name.
    bundle.localizedStrings = {{"PANE_NAME", "Pane"}};
    auto resolution = SettingsPaneAvailability::resolvePane(bundle);
    EXPECT_EQ(resolution.name, "Pane");
    // No content types are registered in this test, so the identifier leads to no icon, without
    // affecting the name.
    EXPECT_EQ(resolution.icon, std::nullopt);
    bundle.localizedStrings.clear();
    EXPECT_EQ(SettingsPaneAvailability::resolvePane(bundle).name, "PANE_NAME");
    // An empty sidebar name counts as no name, so the result equals a resolution in which nothing
    // is set.
    auto empty = withRepresentations({representation("pro == YES", {{"sidebar-name", text("")}})});
    EXPECT_EQ(SettingsPaneAvailability::resolvePane(empty), SettingsPaneAvailability::Resolution{});
}

TEST_F(SettingsPaneAvailabilityTest, TheAttributesAloneCanHideAPane) {
    const std::string scheme =
        "This pane does not support the x-apple.systempreferences: URL scheme.";
    const std::string asks = "System Settings decides this pane by asking the extension itself, "
                             "which an app without Apple's entitlements cannot do.";
    const std::string rowOnly = "This pane has no page of its own, System Settings only shows it "
                                "as a row added when there is something to show.";
    recordState({{"pro", PlistValue::integer(1)}});
    auto noAttributes = extension({});
    // Text stands where a dictionary is expected; the pane is then treated as having no
    // attributes, just like the one without an information dictionary.
    noAttributes.infoDictionary = Dictionary{{"EXAppExtensionAttributes", text("x")}};
    auto noInfo = extension({});
    noInfo.infoDictionary.reset();
    // extension() has already set the key to true, so the whole attributes entry is replaced to
    // get the integer 1 in its place. The check wants a Boolean, not merely a non-zero number.
    auto schemeNotTrue = extension({});
    (*schemeNotTrue.infoDictionary)["EXAppExtensionAttributes"] =
        PlistValue::dictionary({{"SettingsExtensionAttributes",
                                 PlistValue::dictionary({{"allowsXAppleSystemPreferencesURLScheme",
                                                          PlistValue::integer(1)}})}});
    auto asksItself = extension({{"providesAvailabilityCheck", yes()}});
    // The availability flag is added afterwards, in place, through the nested dictionaries. A pane
    // that has representations can be judged from them, so the flag no longer hides it.
    auto asksButRepresented = withRepresentations({representation("pro == YES")});
    (*(*(*asksButRepresented.infoDictionary)["EXAppExtensionAttributes"]
            .asDictionary())["SettingsExtensionAttributes"]
          .asDictionary())["providesAvailabilityCheck"] = yes();
    // The row-only rule goes by the bundle identifier; without one it cannot apply, and the pane
    // stays visible.
    auto anonymous = extension({});
    anonymous.bundleIdentifier.reset();
    struct Case {
        const char* name;
        PaneBundle bundle;
        std::optional<std::string> reason;
    };
    std::vector<Case> cases{
        {"no settings attributes", noAttributes, scheme},
        {"no information dictionary", noInfo, scheme},
        {"the scheme key is not the Boolean true", schemeNotTrue, scheme},
        {"asks the extension, with no representations", asksItself, asks},
        {"asks the extension, with representations", asksButRepresented, std::nullopt},
        {"a row-only extension",
         extension({}, "com.apple.FollowUpSettings.FollowUpSettingsExtension"), rowOnly},
        {"no identifier", anonymous, std::nullopt},
        {"an ordinary extension", extension({}), std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The attribute check and the full resolution must agree, since resolvePane has to pass on
        // the reason found here. The one pane with representations has a predicate that holds and
        // sets nothing, so it adds no reason of its own.
        EXPECT_EQ(SettingsPaneAvailability::checkExtensionAttributes(test.bundle), test.reason);
        auto resolution = SettingsPaneAvailability::resolvePane(test.bundle);
        EXPECT_EQ(resolution.hiddenReason, test.reason);
        // A hidden pane carries neither name nor icon. Visible ones are not examined for these
        // here.
        if (test.reason) {
            EXPECT_EQ(resolution.name, std::nullopt);
            EXPECT_EQ(resolution.icon, std::nullopt);
        }
    }
}

TEST_F(SettingsPaneAvailabilityTest, TheRecordedStateKeepsOnlyNumbers) {
    // Nothing has been written yet: a missing domain gives an empty map, not an error.
    EXPECT_TRUE(SettingsPaneAvailability::readCurrentState().empty());
    // The key exists but holds text instead of a dictionary, which also reads as an empty state.
    writeDomain(std::string(SettingsPaneAvailability::stateSuite), {{"current_state", text("x")}});
    EXPECT_TRUE(SettingsPaneAvailability::readCurrentState().empty());
    // Integers, reals and Booleans are turned into true or false, so the real 0 gives false. The
    // text "YES" is dropped although the same word is a valid value in a predicate.
    recordState({{"a", PlistValue::integer(1)},
                 {"b", PlistValue::real(0)},
                 {"c", PlistValue::boolean(true)},
                 {"d", text("YES")},
                 {"e", PlistValue::array()}});
    EXPECT_EQ(SettingsPaneAvailability::readCurrentState(),
              (std::unordered_map<std::string, bool>{{"a", true}, {"b", false}, {"c", true}}));
}

} // namespace
