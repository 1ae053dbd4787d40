/*
 * Runs the update key tool as a child process and checks its exit status, its output and the files
 * it leaves. The first test follows a key pair all the way: generate stores the secret and prints
 * the public key, sign prints a signature, and the platform's own verifier must accept it for the
 * same file. The second test covers refusals.
 */
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/network/update_signature.h"
#include "platform/session/process.h"
#include "platform/text/base64.h"
#include "support/temp_dir.h"

namespace {

// Throws only if the tool cannot be started. A failing exit status is returned like any other
// result, for the test to judge.
platform::ProcessResult run(const std::vector<std::string>& arguments) {
    auto result = platform::runProcess({REVELA_UPDATE_KEYS, arguments});
    if (!result)
        throw std::runtime_error("pomodeck-revela-update-keys did not start");
    return *result;
}

// Without a newline, find gives npos and the whole text is returned.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST(UpdateKeysTool, GeneratesAPrivateSecretKeyAndSignsWithIt) {
    TempDir dir;
    auto secret = dir.path() / "secret.key";
    auto generated = run({"generate", secret.string()});
    ASSERT_EQ(generated.exitStatus, 0) << generated.errors;
    auto publicKey = platform::base64::decode(firstLine(generated.output));
    ASSERT_TRUE(publicKey);
    EXPECT_EQ(publicKey->size(), 32u);
    struct stat info {};
    ASSERT_EQ(stat(secret.c_str(), &info), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(secret);
    std::string stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(generated.output.find(firstLine(stored)), std::string::npos)
        << "the secret key is never printed";

    auto download = dir.write("tool-0.2.tar.gz", "the download's bytes");
    auto signed_ = run({"sign", secret.string(), download.string()});
    ASSERT_EQ(signed_.exitStatus, 0) << signed_.errors;
    auto signature = platform::base64::decode(firstLine(signed_.output));
    ASSERT_TRUE(signature);
    int fd = open(download.c_str(), O_RDONLY);
    EXPECT_EQ(platform::update_signature::verifyFile(fd, *signature, *publicKey), true);
    close(fd);
}

TEST(UpdateKeysTool, RefusesToReplaceAKeyAndBadArguments) {
    TempDir dir;
    auto existing = dir.write("secret.key", "keep me");
    auto again = run({"generate", existing.string()});
    EXPECT_EQ(again.exitStatus, 1);
    EXPECT_TRUE(again.output.empty());
    std::ifstream in(existing);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "keep me");

    EXPECT_EQ(run({"sign", existing.string(), existing.string()}).exitStatus, 1)
        << "not a key this tool made";
    EXPECT_EQ(run({"sign", (dir.path() / "none").string(), existing.string()}).exitStatus, 1);
    // Status 2 stands for a wrong command line, here no command or an unknown one; status 1 above
    // is a known command that failed.
    EXPECT_EQ(run({}).exitStatus, 2);
    EXPECT_EQ(run({"verify", "a"}).exitStatus, 2);
}

} // namespace
