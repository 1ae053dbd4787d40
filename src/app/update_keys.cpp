// pomodeck-revela-update-keys: makes the signing keys of the update feed and signs downloads.
//   generate SECRET-KEY-FILE   writes a new secret key to a new file readable by its owner only,
//                              and prints the public key for the "RevelaUpdateSigningKey"
//                              information key
//   sign SECRET-KEY-FILE FILE  prints the signature of the file for the feed's enclosure
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/network/update_signature.h"
#include "platform/text/base64.h"

namespace signing = platform::update_signature;

namespace {

int usage() {
    std::fputs("usage: pomodeck-revela-update-keys generate SECRET-KEY-FILE\n"
               "       pomodeck-revela-update-keys sign SECRET-KEY-FILE FILE\n",
               stderr);
    // Wrong arguments exit with 2, while failed gives 1, so a script can tell a bad call from a
    // failed operation.
    return 2;
}

int failed(const std::string& what) {
    std::fprintf(stderr, "pomodeck-revela-update-keys: %s\n", what.c_str());
    return 1;
}

// One write may take only part of the text, so the rest is tried again until nothing is left. An
// interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
// spinning.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        auto written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int generate(const char* path) {
    auto keys = signing::generateKeyPair();
    // O_EXCL makes an existing file an error, so an earlier secret key is never overwritten. The
    // mode applies from creation, leaving no moment when others could read the file.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return failed(std::string(path) + ": " + std::strerror(errno));
    auto text = platform::base64::encode(keys.secretKey) + "\n";
    bool ok = writeAll(fd, text) && fsync(fd) == 0;
    // close and unlink may change errno, so the cause is kept before either runs.
    int error = errno;
    close(fd);
    if (!ok) {
        // This can only remove the file created above, since O_EXCL refused any older one.
        unlink(path);
        return failed(std::string(path) + ": " + std::strerror(error));
    }
    // The public key is printed only once fsync has succeeded, so nobody publishes a key whose
    // secret half was not stored.
    std::printf("%s\n", platform::base64::encode(keys.publicKey).c_str());
    return 0;
}

int sign(const char* keyPath, const char* filePath) {
    int keyFd = open(keyPath, O_RDONLY | O_CLOEXEC);
    if (keyFd < 0)
        return failed(std::string(keyPath) + ": " + std::strerror(errno));
    std::string text(256, '\0');
    auto count = read(keyFd, text.data(), text.size());
    close(keyFd);
    if (count < 0)
        return failed(std::string(keyPath) + ": " + std::strerror(errno));
    text.resize(static_cast<std::size_t>(count));
    // generate ends the file with a newline, which is not part of the Base64 text; a carriage
    // return left by an editor goes too.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    auto key = platform::base64::decode(text);
    // Text that decodes to another length is refused here, so signFile gets only keys of the full
    // size.
    if (!key || key->size() != signing::secretKeySize)
        return failed(std::string(keyPath) + ": not a secret key made by this tool");
    int fd = open(filePath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed(std::string(filePath) + ": " + std::strerror(errno));
    auto signature = signing::signFile(fd, *key);
    // The signature already holds its result or error, so closing first covers both outcomes.
    close(fd);
    if (!signature)
        return failed(std::string(filePath) + ": " + signature.error().description);
    std::printf("%s\n", platform::base64::encode(*signature).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "generate")
        return generate(argv[2]);
    if (argc == 4 && std::string_view(argv[1]) == "sign")
        return sign(argv[2], argv[3]);
    return usage();
}
