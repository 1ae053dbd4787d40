/*
 * Makes Ed25519 key pairs and signs or checks the full contents of an open file through libsodium.
 * Each public function runs initialise() first, because libsodium must be set up before use.
 * Signing and checking test the buffer sizes, then map the file and hand its bytes over in one
 * piece; the descriptor stays open and belongs to the caller.
 */
#include "platform/network/update_signature.h"

#include <cerrno>
#include <cstdlib>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <utility>

namespace platform::update_signature {

namespace {

void initialise() {
    // Safe to call again and from several threads; it fails only without a random source.
    if (sodium_init() < 0)
        std::abort();
}

// The whole file, mapped read-only for as long as it lives.
class MappedFile {
public:
    static std::expected<MappedFile, Failure> map(int fd) {
        struct stat info {};
        if (fstat(fd, &info) != 0)
            return std::unexpected(Failure::posix(errno, "fstat"));
        MappedFile file;
        file.size_ = static_cast<std::size_t>(info.st_size);
        // mmap refuses a length of zero, so an empty file keeps a null address and size 0.
        if (file.size_ == 0)
            return file;
        void* address = mmap(nullptr, file.size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (address == MAP_FAILED)
            return std::unexpected(Failure::posix(errno, "mmap"));
        // Set only after success, so the destructor never unmaps MAP_FAILED.
        file.address_ = address;
        return file;
    }
    MappedFile() = default;
    // Nulling the source's address leaves one owner to unmap the pages.
    MappedFile(MappedFile&& other) noexcept
        : address_(std::exchange(other.address_, nullptr)), size_(other.size_) {}
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile() {
        if (address_)
            munmap(address_, size_);
    }
    const unsigned char* data() const {
        // Gives an empty file a valid pointer; with size 0 the byte is not read.
        static const unsigned char empty = 0;
        return address_ ? static_cast<const unsigned char*>(address_) : &empty;
    }
    std::size_t size() const { return size_; }

private:
    void* address_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

KeyPair generateKeyPair() {
    initialise();
    KeyPair pair{std::vector<std::uint8_t>(publicKeySize),
                 std::vector<std::uint8_t>(secretKeySize)};
    crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.data());
    return pair;
}

std::expected<std::vector<std::uint8_t>, Failure>
signFile(int fd, std::span<const std::uint8_t> secretKey) {
    initialise();
    // libsodium gets a bare pointer and reads 64 bytes from it, so the length must be checked
    // here.
    if (secretKey.size() != secretKeySize)
        return std::unexpected(Failure::posix(EINVAL, "secret key"));
    auto file = MappedFile::map(fd);
    if (!file)
        return std::unexpected(file.error());
    std::vector<std::uint8_t> signature(signatureSize);
    crypto_sign_detached(signature.data(), nullptr, file->data(), file->size(), secretKey.data());
    return signature;
}

std::expected<bool, Failure> verifyFile(int fd, std::span<const std::uint8_t> signature,
                                        std::span<const std::uint8_t> publicKey) {
    initialise();
    // A wrong length is answered with false, not a Failure, and before the file is touched.
    if (signature.size() != signatureSize || publicKey.size() != publicKeySize)
        return false;
    auto file = MappedFile::map(fd);
    if (!file)
        return std::unexpected(file.error());
    return crypto_sign_verify_detached(signature.data(), file->data(), file->size(),
                                       publicKey.data()) == 0;
}

} // namespace platform::update_signature
