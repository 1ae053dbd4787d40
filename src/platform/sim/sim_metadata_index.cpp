/*
 * Answers metadata queries from a table in memory. makeQuery() hands out a query that the caller
 * owns; startQuery() records its setup and then either posts gather() to the main queue or parks
 * the query in held_ until releaseGathering(). The index and its queries refer to each other only
 * weakly, so either side may go first.
 */
#include "platform/sim/sim_metadata_index.h"

namespace platform::sim {

class SimMetadataIndex::Query : public GatheringMetadataQuery,
                                public std::enable_shared_from_this<Query> {
public:
    explicit Query(std::weak_ptr<SimMetadataIndex*> index) : index_(std::move(index)) {}

    bool startQuery() override {
        auto index = index_.lock();
        // A refused start returns before anything is recorded, so it adds nothing to started.
        if (!index || (*index)->refuseStarts)
            return false;
        auto& sim = **index;
        sim.started.push_back({predicate(), sortDescriptors(), searchScopes()});
        started_ = true;
        if (sim.holdGathering) {
            sim.held_.push_back(weak_from_this());
            return true;
        }
        std::weak_ptr<Query> weak = weak_from_this();
        sim.queue_.post([weak] {
            if (auto query = weak.lock())
                query->gather();
        });
        return true;
    }

    void stopQuery() override {
        if (!isStopped())
            if (auto index = index_.lock())
                ++(*index)->queriesStopped;
        GatheringMetadataQuery::stopQuery();
    }

    void gather() {
        auto index = index_.lock();
        if (!index)
            return;
        auto& sim = **index;
        std::vector<std::optional<MetadataItem>> results;
        // Items and time are read here, not at the start, so changes made in between count.
        for (auto& item : select(sim.items, sim.clock_.wallNow()))
            results.emplace_back(std::move(item));
        // The set yields ascending positions, so later insertions never move earlier ones. Items
        // A, B with positions {1, 3} become A, null, B, null; a position past the current end is
        // skipped.
        for (auto position : sim.nonItemsAt)
            if (position <= results.size())
                results.insert(results.begin() + static_cast<std::ptrdiff_t>(position),
                               std::nullopt);
        finishGathering(std::move(results));
    }

    bool isRunning() const { return started_ && !isStopped() && !hasFinishedGathering(); }

private:
    std::weak_ptr<SimMetadataIndex*> index_;
    bool started_ = false;
};

SimMetadataIndex::SimMetadataIndex(MainQueue& queue, const Clock& clock)
    : queue_(queue), clock_(clock), self_(std::make_shared<SimMetadataIndex*>(this)) {}

SimMetadataIndex::~SimMetadataIndex() = default;

std::shared_ptr<MetadataQuery> SimMetadataIndex::makeQuery() {
    ++queriesMade;
    auto query = std::make_shared<Query>(self_);
    all_.push_back(query);
    return query;
}

void SimMetadataIndex::releaseGathering() {
    // Moved out first, so a query started while these finish joins a fresh held_ and leaves this
    // loop undisturbed.
    auto held = std::move(held_);
    held_.clear();
    for (auto& weak : held)
        if (auto query = weak.lock())
            query->gather();
}

std::size_t SimMetadataIndex::runningQueryCount() const {
    std::size_t count = 0;
    for (auto& weak : all_)
        if (auto query = weak.lock(); query && query->isRunning())
            ++count;
    return count;
}

} // namespace platform::sim
