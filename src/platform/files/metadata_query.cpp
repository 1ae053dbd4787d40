/*
 * Parses a small query language into predicates and uses them to filter and sort metadata items.
 * fromMetadataQueryString drives a Scanner over the text and stores one comparison for each part
 * joined by "&&"; evaluate later checks them against an item's attributes. select applies the
 * predicate and then the sort descriptors. finishGathering stores the results it is given and
 * calls the observers, once for a query at most, after which resultAtIndex serves the results.
 */
#include "platform/files/metadata_query.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/system.h"

namespace platform {

namespace {

using Operator = MetadataPredicate::Operator;

// A small scanner over the query text.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    void skipSpaces() {
        // Only spaces and tabs are skipped, so a line break between tokens makes the query
        // invalid.
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }
    bool atEnd() {
        skipSpaces();
        return pos_ == text_.size();
    }
    // Matches a plain prefix with no check for a word boundary. When nothing matches, just the
    // spaces before it have been passed, so another token can be tried.
    bool consume(std::string_view token) {
        skipSpaces();
        if (text_.substr(pos_).starts_with(token)) {
            pos_ += token.size();
            return true;
        }
        return false;
    }
    std::optional<std::string> identifier() {
        skipSpaces();
        auto start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        // A name cannot start with a digit. pos_ has already moved in that case, which does no
        // harm because the parser gives up.
        if (pos_ == start || std::isdigit(static_cast<unsigned char>(text_[start])))
            return std::nullopt;
        return std::string(text_.substr(start, pos_ - start));
    }
    std::optional<std::int64_t> integer() {
        skipSpaces();
        std::int64_t value = 0;
        auto* begin = text_.data() + pos_;
        // from_chars takes a leading "-" but no "+", and a number too large for 64 bits is an
        // error, so it gives none instead of a wrapped value.
        auto [end, error] = std::from_chars(begin, text_.data() + text_.size(), value);
        if (error != std::errc() || end == begin)
            return std::nullopt;
        pos_ += static_cast<std::size_t>(end - begin);
        return value;
    }
    // A text in single or double quotes; a backslash takes the next character as it is.
    std::optional<std::string> quoted() {
        skipSpaces();
        if (pos_ >= text_.size() || (text_[pos_] != '\'' && text_[pos_] != '"'))
            return std::nullopt;
        char quote = text_[pos_++];
        std::string value;
        while (pos_ < text_.size() && text_[pos_] != quote) {
            // Stepping over the backslash first lets an escaped quote into the value: 'it\'s' is
            // read as it's.
            if (text_[pos_] == '\\' && pos_ + 1 < text_.size())
                ++pos_;
            value.push_back(text_[pos_++]);
        }
        // The text ended before the closing quote.
        if (pos_ >= text_.size())
            return std::nullopt;
        ++pos_;
        return value;
    }
    std::optional<Operator> comparisonOperator() {
        // Tried in this order, so a longer operator must stand before its own prefix. With ">"
        // first, ">=5" would leave "=5", which is no operand.
        static constexpr std::pair<std::string_view, Operator> operators[] = {
            {"==", Operator::equal},
            {"!=", Operator::notEqual},
            {">=", Operator::greaterOrEqual},
            {"<=", Operator::lessOrEqual},
            {">", Operator::greater},
            {"<", Operator::less},
            {"=", Operator::equal}};
        for (auto& [token, op] : operators)
            if (consume(token))
                return op;
        return std::nullopt;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<MetadataPredicate::Operand> operand(Scanner& scanner) {
    // "$time.now" and "$time.now()" both mean offset 0, and "$time.now(-3600)" means an hour
    // earlier. The offset is kept instead of a fixed time, so the moment is worked out at each
    // evaluation.
    if (scanner.consume("$time.now")) {
        std::int64_t offset = 0;
        if (scanner.consume("(")) {
            if (!scanner.consume(")")) {
                auto value = scanner.integer();
                if (!value || !scanner.consume(")"))
                    return std::nullopt;
                offset = *value;
            }
        }
        return MetadataPredicate::Now{offset};
    }
    if (auto text = scanner.quoted())
        return *text;
    if (auto number = scanner.integer())
        return *number;
    return std::nullopt;
}

template <class T>
bool compare(const T& a, Operator op, const T& b) {
    switch (op) {
    case Operator::equal:
        return a == b;
    case Operator::notEqual:
        return a != b;
    case Operator::less:
        return a < b;
    case Operator::lessOrEqual:
        return a <= b;
    case Operator::greater:
        return a > b;
    case Operator::greaterOrEqual:
        return a >= b;
    }
    return false;
}

// The operand's type decides which type the value must have. A value of another type fails every
// operator, even "!=": a text attribute does not satisfy "!= 5".
bool holds(const MetadataValue& value, Operator op, const MetadataPredicate::Operand& operand,
           WallTime now) {
    if (auto* now_ = std::get_if<MetadataPredicate::Now>(&operand)) {
        auto* date = std::get_if<WallTime>(&value);
        // With now at 10:00 and an offset of -3600, ">=" holds for dates from 9:00 on.
        return date && compare(*date, op, now + std::chrono::seconds(now_->offsetSeconds));
    }
    if (auto* text = std::get_if<std::string>(&operand)) {
        auto* own = std::get_if<std::string>(&value);
        return own && compare(*own, op, *text);
    }
    auto* own = std::get_if<std::int64_t>(&value);
    return own && compare(*own, op, std::get<std::int64_t>(operand));
}

// Orders two values of one type; values of different types keep their order.
int order(const MetadataValue& a, const MetadataValue& b) {
    // 0 means no preference here, so select goes on to its next sort descriptor. The check also
    // ensures that std::get below finds the type that visit passes in.
    if (a.index() != b.index())
        return 0;
    return std::visit(
        [&](const auto& x) {
            const auto& y = std::get<std::decay_t<decltype(x)>>(b);
            return x < y ? -1 : (y < x ? 1 : 0);
        },
        a);
}

} // namespace

std::optional<MetadataPredicate> MetadataPredicate::fromMetadataQueryString(std::string_view text) {
    Scanner scanner(text);
    MetadataPredicate predicate;
    // The body runs before "&&" is looked for, so an empty text and a trailing "&&" both fail at
    // the missing identifier.
    do {
        Comparison comparison;
        auto attribute = scanner.identifier();
        if (!attribute)
            return std::nullopt;
        comparison.attribute = std::move(*attribute);
        auto op = scanner.comparisonOperator();
        if (!op)
            return std::nullopt;
        comparison.op = *op;
        auto value = operand(scanner);
        if (!value)
            return std::nullopt;
        comparison.value = std::move(*value);
        predicate.comparisons_.push_back(std::move(comparison));
    } while (scanner.consume("&&"));
    // Leftover text, such as "||" and what follows it, rejects the whole query instead of being
    // ignored.
    if (!scanner.atEnd())
        return std::nullopt;
    return predicate;
}

bool MetadataPredicate::evaluate(
    const std::map<std::string, MetadataValue, std::less<>>& attributes, WallTime now) const {
    for (auto& comparison : comparisons_) {
        auto it = attributes.find(comparison.attribute);
        // The comparisons are joined by "and", so the first failure decides. A missing attribute
        // is a failure too, whatever the operator.
        if (it == attributes.end() || !holds(it->second, comparison.op, comparison.value, now))
            return false;
    }
    return true;
}

std::optional<MetadataValue> MetadataItem::valueForAttribute(std::string_view attribute) const {
    auto it = attributes.find(attribute);
    if (it == attributes.end())
        return std::nullopt;
    return it->second;
}

MetadataIndex& metadataIndex() {
    return facility<MetadataIndex>();
}

// None can mean an index past the end or a slot that itself holds no item.
std::optional<MetadataItem> GatheringMetadataQuery::resultAtIndex(std::size_t index) const {
    if (index >= results_.size())
        return std::nullopt;
    return results_[index];
}

// observers_ holds the handler weakly, so the returned pointer is its owner: the caller must keep
// it for as long as it wants the call, and dropping it ends the observation.
std::shared_ptr<void>
GatheringMetadataQuery::observeDidFinishGathering(std::function<void()> handler) {
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    observers_.push_back(shared);
    return shared;
}

std::vector<MetadataItem>
GatheringMetadataQuery::select(const std::vector<MetadataItem>& candidates, WallTime now) const {
    std::vector<MetadataItem> selected;
    // Without a predicate, each candidate is selected.
    for (auto& item : candidates)
        if (!predicate_ || predicate_->evaluate(item.attributes, now))
            selected.push_back(item);
    // The sort is stable, so items that no descriptor tells apart keep the order of the
    // candidates.
    std::stable_sort(selected.begin(), selected.end(),
                     [&](const MetadataItem& a, const MetadataItem& b) {
                         for (auto& descriptor : sortDescriptors_) {
                             auto x = a.valueForAttribute(descriptor.key);
                             auto y = b.valueForAttribute(descriptor.key);
                             if (!x || !y) {
                                 // An item that has the attribute comes before one that lacks it,
                                 // in ascending and descending order alike; when both lack it, the
                                 // next descriptor decides.
                                 if (x.has_value() != y.has_value())
                                     return x.has_value();
                                 continue;
                             }
                             int result = order(*x, *y);
                             if (result != 0)
                                 return descriptor.ascending ? result < 0 : result > 0;
                         }
                         return false;
                     });
    return selected;
}

void GatheringMetadataQuery::finishGathering(std::vector<std::optional<MetadataItem>> results) {
    // A stopped query stays silent, and a second call changes neither the results nor calls the
    // observers again.
    if (stopped_ || finished_)
        return;
    // The state is set before the handlers run, so that they can already read the results.
    finished_ = true;
    results_ = std::move(results);
    // The loop runs over a copy because a handler may add an observer, which could move the
    // elements of observers_. Locking each entry skips dropped handlers and keeps the running one
    // alive until it returns.
    auto observers = observers_;
    for (auto& weak : observers)
        if (auto handler = weak.lock())
            (*handler)();
}

} // namespace platform
