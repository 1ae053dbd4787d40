#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/clock.h"

namespace platform {

// The attributes and the scope that the recent-items lists ask the metadata index for.
inline constexpr std::string_view metadataItemPathKey = "kMDItemPath";
inline constexpr std::string_view metadataItemLastUsedDateKey = "kMDItemLastUsedDate";
inline constexpr std::string_view metadataItemContentTypeKey = "kMDItemContentType";
inline constexpr std::string_view metadataQueryLocalComputerScope =
    "NSMetadataQueryLocalComputerScope";
// The content types that the index gives folders and applications; other files keep their
// MIME type.
inline constexpr std::string_view metadataFolderContentType = "public.folder";
inline constexpr std::string_view metadataApplicationContentType = "com.apple.application-bundle";

using MetadataValue = std::variant<std::string, WallTime, std::int64_t>;

// A conjunction of comparisons in the metadata query language, such as
// "kMDItemLastUsedDate >= $time.now(-2592000) && kMDItemContentType == 'public.folder'".
class MetadataPredicate {
public:
    enum class Operator { equal, notEqual, less, lessOrEqual, greater, greaterOrEqual };
    // A fixed value, or the time of evaluation moved by a number of seconds.
    struct Now {
        std::int64_t offsetSeconds = 0;
        friend bool operator==(const Now&, const Now&) = default;
    };
    using Operand = std::variant<std::string, std::int64_t, Now>;
    struct Comparison {
        std::string attribute;
        Operator op = Operator::equal;
        Operand value;
        friend bool operator==(const Comparison&, const Comparison&) = default;
    };

    // None when the text is not such a conjunction.
    static std::optional<MetadataPredicate> fromMetadataQueryString(std::string_view text);

    const std::vector<Comparison>& comparisons() const { return comparisons_; }
    // Whether an item with these attributes matches at the given time. A comparison with an
    // attribute the item lacks, or of another type, does not hold.
    bool evaluate(const std::map<std::string, MetadataValue, std::less<>>& attributes,
                  WallTime now) const;

    friend bool operator==(const MetadataPredicate&, const MetadataPredicate&) = default;

private:
    std::vector<Comparison> comparisons_;
};

// One result of a query.
struct MetadataItem {
    std::map<std::string, MetadataValue, std::less<>> attributes;
    std::optional<MetadataValue> valueForAttribute(std::string_view attribute) const;
};

struct MetadataSortDescriptor {
    std::string key;
    bool ascending = true;
};

// One search of the metadata index. Main thread only.
class MetadataQuery {
public:
    virtual ~MetadataQuery() = default;
    virtual void setPredicate(MetadataPredicate predicate) = 0;
    virtual void setSortDescriptors(std::vector<MetadataSortDescriptor> descriptors) = 0;
    virtual void setSearchScopes(std::vector<std::string> scopes) = 0;
    // Whether the query started. Its results come in the background; once the first gathering
    // has finished, the observers are called on the main queue.
    virtual bool startQuery() = 0;
    // Ends the query: no further gathering, the results stay as they are.
    virtual void stopQuery() = 0;
    virtual std::size_t resultCount() const = 0;
    // The result at the index; none when it is not a metadata item.
    virtual std::optional<MetadataItem> resultAtIndex(std::size_t index) const = 0;
    // Calls the handler on the main queue when the first gathering has finished, while the
    // returned token lives.
    [[nodiscard]] virtual std::shared_ptr<void>
    observeDidFinishGathering(std::function<void()> handler) = 0;
};

class MetadataIndex {
public:
    virtual ~MetadataIndex() = default;
    virtual std::shared_ptr<MetadataQuery> makeQuery() = 0;
};

MetadataIndex& metadataIndex();

// What the systems' queries share: the settings, the results, the observers. A system calls
// finishGathering with the candidate items; the query keeps those that match, in the order of
// its sort descriptors (a stable sort; items without the key go last).
class GatheringMetadataQuery : public MetadataQuery {
public:
    void setPredicate(MetadataPredicate predicate) override { predicate_ = std::move(predicate); }
    void setSortDescriptors(std::vector<MetadataSortDescriptor> descriptors) override {
        sortDescriptors_ = std::move(descriptors);
    }
    void setSearchScopes(std::vector<std::string> scopes) override { scopes_ = std::move(scopes); }
    void stopQuery() override { stopped_ = true; }
    std::size_t resultCount() const override { return results_.size(); }
    std::optional<MetadataItem> resultAtIndex(std::size_t index) const override;
    std::shared_ptr<void> observeDidFinishGathering(std::function<void()> handler) override;

    bool isStopped() const { return stopped_; }
    bool hasFinishedGathering() const { return finished_; }

protected:
    const std::optional<MetadataPredicate>& predicate() const { return predicate_; }
    const std::vector<MetadataSortDescriptor>& sortDescriptors() const { return sortDescriptors_; }
    const std::vector<std::string>& searchScopes() const { return scopes_; }
    // The candidates that match at the time now, in the order of the sort descriptors.
    std::vector<MetadataItem> select(const std::vector<MetadataItem>& candidates,
                                     WallTime now) const;
    // Sets the results (none for a result that is not an item), then calls the observers.
    // Ignored once stopped or finished. Main thread.
    void finishGathering(std::vector<std::optional<MetadataItem>> results);

private:
    std::optional<MetadataPredicate> predicate_;
    std::vector<MetadataSortDescriptor> sortDescriptors_;
    std::vector<std::string> scopes_;
    std::vector<std::optional<MetadataItem>> results_;
    std::vector<std::weak_ptr<std::function<void()>>> observers_;
    bool stopped_ = false;
    bool finished_ = false;
};

} // namespace platform
