/*
 * Checks how os-release text becomes key and value pairs, and how a home page and a hardware model
 * are read from system files. The parser is tested on plain strings. The file tests go through a
 * fixture that points the simulated system paths at a temporary directory, so each write there
 * changes what the next platform call finds.
 */
#include <gmock/gmock.h>

#include "platform/session/hardware_model.h"
#include "platform/session/os_release.h"
#include "platform/sim/sim_system_paths.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using Fields = std::map<std::string, std::string>;

TEST(OsRelease, ReadsAssignmentsAsTheShellWould) {
    struct Case {
        std::string text;
        Fields fields;
    };
    // An unclosed quote loses only its own line: B=ok after A="open is still read. A repeated key
    // keeps its last value, so ID=x then ID=y gives y.
    std::vector<Case> table{
        {"NAME=\"Debian GNU/Linux\"\nID=debian\n",
         {{"NAME", "Debian GNU/Linux"}, {"ID", "debian"}}},
        {"HOME_URL='https://www.debian.org/'\r\n", {{"HOME_URL", "https://www.debian.org/"}}},
        {"# comment\n\n   ID=x\nID=y\n", {{"ID", "y"}}},
        {"PRETTY=\"say \\\"hi\\\" \\\\ \\$HOME\"\n", {{"PRETTY", "say \"hi\" \\ $HOME"}}},
        {"A=\"open\nB=ok\n", {{"B", "ok"}}},
        {"A=one two\n", {{"A", "one"}}},
        {"A=a\"b c\"d\n", {{"A", "ab cd"}}},
        {"=x\nBAD-KEY=1\nno assignment\nC=\n", {{"C", ""}}},
        {"N=\xff\xfe\n", {{"N", "\xEF\xBF\xBD\xEF\xBF\xBD"}}},
        {"", {}},
    };
    for (auto& c : table)
        EXPECT_EQ(platform::parseOsRelease(c.text), c.fields) << c.text;
}

class OsReleaseFiles : public SimTest {
protected:
    // The member root is built before this body runs, so its path already exists here.
    OsReleaseFiles() { sim().get<platform::sim::SimSystemPaths>().root = root.path().string(); }
    TempDir root;
};

TEST_F(OsReleaseFiles, TheHomePageComesFromTheFirstFileThatExists) {
    EXPECT_EQ(platform::operatingSystemHomePage(), std::nullopt);
    root.write("usr/lib/os-release", "HOME_URL=https://vendor.example/\n");
    EXPECT_EQ(platform::operatingSystemHomePage(), "https://vendor.example/");
    root.write("etc/os-release", "NAME=Local\n");
    // The file in etc hides the vendor file even when it lacks HOME_URL; the two are not merged
    // key by key.
    EXPECT_EQ(platform::operatingSystemHomePage(), std::nullopt);
    root.write("etc/os-release", "HOME_URL=\"http://local.example/\"\n");
    EXPECT_EQ(platform::operatingSystemHomePage(), "http://local.example/");
}

TEST_F(OsReleaseFiles, OnlyAWebPageCounts) {
    for (const char* url : {"ftp://x/", "file:///etc/passwd", "https://", "https://a b/",
                            "HTTPS:no-slashes", "javascript:alert(1)"}) {
        root.write("etc/os-release", std::string("HOME_URL=\"") + url + "\"\n");
        EXPECT_EQ(platform::operatingSystemHomePage(), std::nullopt) << url;
    }
    root.write("etc/os-release", "HOME_URL=HTTPS://Example.org/\n");
    EXPECT_EQ(platform::operatingSystemHomePage(), "HTTPS://Example.org/");
}

TEST_F(OsReleaseFiles, TheHardwareModelIsTheFirmwaresProductName) {
    struct Case {
        std::optional<std::string> contents;
        std::optional<std::string> model;
    };
    std::vector<Case> table{
        {std::nullopt, std::nullopt},           {"ThinkPad X1\n", "ThinkPad X1"},
        {std::string("Box\0junk\n", 9), "Box"}, {"\n", std::nullopt},
        {"Caf\xe9\n", "Caf\xEF\xBF\xBD"},
    };
    for (auto& c : table) {
        // Removes the previous row's file, so a row without contents really meets a missing one.
        std::filesystem::remove(root.path() / "sys/class/dmi/id/product_name");
        if (c.contents)
            root.write("sys/class/dmi/id/product_name", *c.contents);
        EXPECT_EQ(platform::hardwareModel(), c.model);
    }
}
