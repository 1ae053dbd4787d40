#pragma once

#include <memory>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/files/metadata_query.h"
#include "platform/main_queue.h"

namespace platform::sim {

// A metadata index over a table of items that the test writes. A started query finishes its
// gathering in a task on its system's main queue, at the time of its system's wall clock, unless
// the test holds the gathering; then it finishes when the test releases it.
class SimMetadataIndex : public MetadataIndex {
public:
    SimMetadataIndex(MainQueue& queue, const Clock& clock);
    ~SimMetadataIndex() override;
    std::shared_ptr<MetadataQuery> makeQuery() override;

    // The items that queries search.
    std::vector<MetadataItem> items;
    // Positions in every query's results that hold a result that is not a metadata item.
    std::set<std::size_t> nonItemsAt;
    // Starting a query fails.
    bool refuseStarts = false;
    // Started queries wait for releaseGathering().
    bool holdGathering = false;
    // Finishes the gathering of every held query that still lives.
    void releaseGathering();

    // What every started query was set up with, in the order they started.
    struct Started {
        std::optional<MetadataPredicate> predicate;
        std::vector<MetadataSortDescriptor> sortDescriptors;
        std::vector<std::string> searchScopes;
    };
    std::vector<Started> started;
    int queriesMade = 0;
    int queriesStopped = 0;
    // Queries that have started and neither finished gathering nor stopped.
    std::size_t runningQueryCount() const;

    class Query;

private:
    MainQueue& queue_;
    const Clock& clock_;
    std::shared_ptr<SimMetadataIndex*> self_;
    std::vector<std::weak_ptr<Query>> held_;
    std::vector<std::weak_ptr<Query>> all_;
};

} // namespace platform::sim
