#include "platform/linux/xbel_metadata_index.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/files/file_contents.h"
#include "platform/files/file_resources.h"
#include "platform/linux/gio/mount_visibility.h"
#include "platform/linux/gio/xbel_recent_items.h"
#include "platform/linux/gio/xdg_desktop_entries.h"
#include "platform/linux/linux_paths.h"
#include "platform/log.h"
#include "platform/main_queue.h"

namespace platform::linux_desktop {

namespace {

class XbelQuery;

// What one read found: the file's version and its items.
struct ReadResult {
    std::string identity; // empty when the file is missing
    std::vector<MetadataItem> items;
    std::optional<std::string> refusal; // why the file gave no records
};

// Serves for equality tests alone. Replacing the file changes the inode, and rewriting it in place
// changes its times, so either makes the text differ.
std::string identityOf(const struct stat& info) {
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
           std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_ctim.tv_sec) + "." +
           std::to_string(info.st_ctim.tv_nsec);
}

// Whether paths lie on local volumes, with one search of the mount table a folder: a path lies
// on its folder's mount unless a mount stands on the path itself.
class FolderLocality {
public:
    explicit FolderLocality(const std::vector<MountEntry>& table) : table_(&table) {
        // A later mount on the same point covers the earlier one.
        for (auto& entry : table)
            points_[entry.mountPoint] = &entry;
    }

    bool isLocal(const std::string& path) {
        if (auto point = points_.find(path); point != points_.end())
            return isLocalFileSystemType(point->second->type);
        auto slash = path.rfind('/');
        auto folder = slash == 0 || slash == std::string::npos
                          ? std::string_view("/")
                          : std::string_view(path).substr(0, slash);
        auto known = folders_.find(folder);
        if (known == folders_.end()) {
            auto* mount = mountHolding(*table_, folder);
            known = folders_.emplace(folder, mount && isLocalFileSystemType(mount->type)).first;
        }
        return known->second;
    }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    const std::vector<MountEntry>* table_;
    std::unordered_map<std::string_view, const MountEntry*> points_;
    std::unordered_map<std::string, bool, TextHash, std::equal_to<>> folders_;
};

} // namespace

struct XbelMetadataIndex::State : std::enable_shared_from_this<State> {
    std::filesystem::path file;
    // Background reads use this bare pointer, so the entries must outlive them.
    DesktopEntries* entries = nullptr;
    std::string mountInfoPath;
    Duration bound = readBound;

    struct Read {
        SteadyTime started;
        // Weak, so that a query its owner has dropped is skipped at delivery.
        std::vector<std::weak_ptr<XbelQuery>> waiting;
    };
    // The reads in flight by generation; the newest is the one new queries join.
    std::map<std::uint64_t, Read> inFlight;
    std::optional<ReadResult> cached;
    // The generation that filled the cache; results of the same or an earlier one do not replace
    // it.
    std::uint64_t cachedGeneration = 0;
    std::uint64_t nextGeneration = 1;
    // The file version whose refusal was last logged, so that one bad version is reported once.
    std::string loggedIdentity;
    int reads = 0;
    // Shared with the background job, which may still count a parse after the state is gone.
    std::shared_ptr<std::atomic<int>> parses = std::make_shared<std::atomic<int>>(0);

    void request(const std::shared_ptr<XbelQuery>& query);
    void finished(std::uint64_t generation, std::vector<std::weak_ptr<XbelQuery>> waiting,
                  ReadResult result);
    static ReadResult read(const std::filesystem::path& file, DesktopEntries* entries,
                           const std::string& mountInfoPath,
                           const std::optional<std::string>& knownIdentity,
                           std::atomic<int>& parses);
};

namespace {

class XbelQuery : public GatheringMetadataQuery, public std::enable_shared_from_this<XbelQuery> {
public:
    explicit XbelQuery(std::weak_ptr<XbelMetadataIndex::State> index) : index_(std::move(index)) {}

    // A query starts at most once, and needs a predicate and a living index; otherwise it returns
    // false and never gathers.
    bool startQuery() override {
        auto index = index_.lock();
        if (!index || started_ || !predicate())
            return false;
        started_ = true;
        index->request(shared_from_this());
        return true;
    }

    // The list holds files of this computer only.
    void deliver(const std::vector<MetadataItem>& items) {
        // A query whose scopes lack the local computer still finishes, with no results, so that
        // its caller is not left waiting.
        bool local = false;
        for (auto& scope : searchScopes())
            local = local || scope == metadataQueryLocalComputerScope;
        std::vector<std::optional<MetadataItem>> results;
        if (local)
            for (auto& item : select(items, wallNow()))
                results.emplace_back(std::move(item));
        finishGathering(std::move(results));
    }

private:
    std::weak_ptr<XbelMetadataIndex::State> index_;
    bool started_ = false;
};

} // namespace

void XbelMetadataIndex::State::request(const std::shared_ptr<XbelQuery>& query) {
    auto now = steadyNow();
    // With a bound of 2 seconds and a read begun at 0, a query at 1.5 joins it and one at 2.5
    // starts the next generation. The older read stays in the map with its own waiting queries.
    if (!inFlight.empty() && now - inFlight.rbegin()->second.started < bound) {
        inFlight.rbegin()->second.waiting.push_back(query);
        return;
    }
    // A read that has passed the bound may hang for good (a home on a lost network mount): the
    // new read does not wait for it.
    auto generation = nextGeneration++;
    inFlight[generation] = Read{now, {query}};
    ++reads;
    // The cached version goes along by value, which lets the job skip an unchanged file without
    // touching the state from its thread.
    std::optional<std::string> known;
    if (cached)
        known = cached->identity;
    std::weak_ptr<State> weak = weak_from_this();
    auto path = file.empty() ? recentlyUsedFile() : file;
    background().run([weak, generation, path, entries = entries, mounts = mountInfoPath, known,
                      parses = parses] {
        auto result = read(path, entries, mounts, known, *parses);
        mainQueue().post([weak, generation, result = std::move(result)]() mutable {
            auto state = weak.lock();
            if (!state)
                return;
            std::vector<std::weak_ptr<XbelQuery>> waiting;
            // The read leaves the map before anything is delivered, so a query started by a
            // receiver begins a fresh read instead of joining one that is over.
            if (auto it = state->inFlight.find(generation); it != state->inFlight.end()) {
                waiting = std::move(it->second.waiting);
                state->inFlight.erase(it);
            }
            state->finished(generation, std::move(waiting), std::move(result));
        });
    });
}

void XbelMetadataIndex::State::finished(std::uint64_t generation,
                                        std::vector<std::weak_ptr<XbelQuery>> waiting,
                                        ReadResult result) {
    // An unchanged file comes back without items: the cached ones stand.
    bool unchanged = cached && result.identity == cached->identity && !result.refusal &&
                     result.items.empty() && !result.identity.empty();
    // If read 1 stalls and read 2 fills the cache, read 1 changes nothing when it returns, and its
    // waiting queries get read 2's items. An unchanged file also keeps an earlier refusal, without
    // parsing it again.
    if (!unchanged && generation > cachedGeneration) {
        if (result.refusal && result.identity != loggedIdentity) {
            loggedIdentity = result.identity;
            log("The recently-used list gives no recent items: " + *result.refusal);
        }
        cached = std::move(result);
        cachedGeneration = generation;
    }
    // Delivery works on a copy, so a receiver's actions cannot alter the list during the loop.
    std::vector<MetadataItem> items;
    if (cached)
        items = cached->items;
    for (auto& weak : waiting)
        if (auto query = weak.lock())
            query->deliver(items);
}

ReadResult XbelMetadataIndex::State::read(const std::filesystem::path& file,
                                          DesktopEntries* entries, const std::string& mountInfoPath,
                                          const std::optional<std::string>& knownIdentity,
                                          std::atomic<int>& parses) {
    ReadResult result;
    auto readStart = std::chrono::system_clock::now();
    struct stat info {};
    if (stat(file.c_str(), &info) != 0)
        return result;
    result.identity = identityOf(info);
    if (knownIdentity && *knownIdentity == result.identity)
        return result;
    if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > maximumFileSize) {
        result.refusal = "the file " + file.string() + " is not a file of at most 16 MiB";
        return result;
    }
    auto data = readSmallRegularFile(file, maximumFileSize);
    if (!data) {
        result.refusal = "the file " + file.string() + " cannot be read";
        return result;
    }
    std::vector<MountEntry> table;
    if (auto text = readSmallRegularFile(mountInfoPath, maximumFileSize))
        table = parseMountInfo(*text);
    RecentlyUsedContext context;
    context.readStart = readStart;
    if (entries)
        context.entries = entries->entries();
    // Without a mount table nothing is known to be local, and no file is looked at.
    context.isLocal = [locality = FolderLocality(table)](const std::string& path) mutable {
        return locality.isLocal(path);
    };
    context.exists = [](const std::string& path) {
        struct stat target {};
        return stat(path.c_str(), &target) == 0;
    };
    context.resolveProgram = resolveProgram;
    ++parses;
    auto reading = readRecentlyUsed(*data, context);
    if (!reading.accepted)
        result.refusal = "the file " + file.string() + " is refused: " + reading.failure;
    result.items = std::move(reading.items);
    return result;
}

XbelMetadataIndex::XbelMetadataIndex(std::filesystem::path file, DesktopEntries& entries,
                                     std::string mountInfoPath, Duration bound)
    : state_(std::make_shared<State>()) {
    state_->bound = bound;
    state_->file = std::move(file);
    state_->entries = &entries;
    state_->mountInfoPath = std::move(mountInfoPath);
}

// Reads in flight are not waited for; they find the state gone and drop their result.
XbelMetadataIndex::~XbelMetadataIndex() = default;

std::shared_ptr<MetadataQuery> XbelMetadataIndex::makeQuery() {
    // The query does not keep the index alive, and its start fails once the index is destroyed.
    return std::make_shared<XbelQuery>(state_);
}

int XbelMetadataIndex::readsStarted() const {
    return state_->reads;
}

// Stays below the number of reads when files were unchanged, missing or refused before parsing.
int XbelMetadataIndex::filesParsed() const {
    return *state_->parses;
}

std::filesystem::path recentlyUsedFile() {
    // The XDG rules ask for an absolute path, so an unset, empty or relative value falls back to
    // the folder under the home.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::filesystem::path(data) / "recently-used.xbel";
    return homeFolder() / ".local/share/recently-used.xbel";
}

} // namespace platform::linux_desktop
