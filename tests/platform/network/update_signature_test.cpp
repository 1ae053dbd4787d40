/*
 * Signs a temporary file and checks that verification succeeds only with the same contents, an
 * unaltered signature and the matching public key. The same descriptor serves several calls in a
 * row, so what one call reads must not change what a later one covers. Each pass uses fresh files,
 * while the two key pairs are shared.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/network/update_signature.h"
#include "support/temp_dir.h"

namespace signing = platform::update_signature;

namespace {

struct OpenFile {
    explicit OpenFile(const std::filesystem::path& path) : fd(open(path.c_str(), O_RDONLY)) {}
    ~OpenFile() { close(fd); }
    int fd;
};

TEST(UpdateSignature, SignsAndVerifiesFiles) {
    TempDir dir;
    auto keys = signing::generateKeyPair();
    auto other = signing::generateKeyPair();
    ASSERT_EQ(keys.publicKey.size(), 32u);
    ASSERT_EQ(keys.secretKey.size(), 64u);
    for (std::string contents : {std::string("the download"), std::string()}) {
        OpenFile file(dir.write("download", contents));
        auto signature = signing::signFile(file.fd, keys.secretKey);
        ASSERT_TRUE(signature);
        EXPECT_EQ(signing::verifyFile(file.fd, *signature, keys.publicKey), true);
        EXPECT_EQ(signing::verifyFile(file.fd, *signature, other.publicKey), false);
        auto bent = *signature;
        // A single flipped bit has to be enough to spoil the signature.
        bent[10] ^= 1;
        EXPECT_EQ(signing::verifyFile(file.fd, bent, keys.publicKey), false);
        EXPECT_EQ(signing::verifyFile(file.fd, std::vector<std::uint8_t>(63), keys.publicKey),
                  false);
        // For the empty pass the added character is the whole file.
        OpenFile changed(dir.write("download", contents + "!"));
        EXPECT_EQ(signing::verifyFile(changed.fd, *signature, keys.publicKey), false);
    }
}

TEST(UpdateSignature, AnUnreadableFileFails) {
    auto keys = signing::generateKeyPair();
    EXPECT_FALSE(signing::verifyFile(-1, std::vector<std::uint8_t>(64), keys.publicKey));
    EXPECT_FALSE(signing::signFile(-1, keys.secretKey));
}

} // namespace
