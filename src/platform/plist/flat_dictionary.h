#pragma once

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace platform {

// A dictionary with text keys, one entry per key, kept in one block sorted by key (byte order,
// as std::map<std::string, Value> orders them). It has the part of std::map's interface that
// property lists need, at one allocation for the whole dictionary instead of one an entry.
//
// Unlike std::map, adding or removing an entry moves the entries after it: iterators, pointers
// and references into the dictionary hold only until the next insertion or erasure. Keys must
// not be changed through an iterator. Adding entries in key order is linear; to build from
// entries in any order, use fromEntries.
template <class Value>
class FlatDictionary {
public:
    using key_type = std::string;
    using mapped_type = Value;
    using value_type = std::pair<std::string, Value>;
    using size_type = std::size_t;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    FlatDictionary() = default;
    // Of entries with the same key the first is kept, as std::map keeps it.
    FlatDictionary(std::initializer_list<value_type> entries) : entries_(entries) {
        settle(Repeated::keepFirst);
    }
    // The dictionary that inserting the entries in turn with insert_or_assign makes (of entries
    // with the same key the last is kept), in O(n log n) whatever their order.
    static FlatDictionary fromEntries(std::vector<value_type> entries) {
        FlatDictionary dictionary;
        dictionary.entries_ = std::move(entries);
        dictionary.settle(Repeated::keepLast);
        return dictionary;
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_type size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    iterator find(std::string_view key) { return found(*this, key); }
    const_iterator find(std::string_view key) const { return found(*this, key); }
    bool contains(std::string_view key) const { return find(key) != end(); }
    Value& at(std::string_view key) { return valueAt(*this, key); }
    const Value& at(std::string_view key) const { return valueAt(*this, key); }
    Value& operator[](std::string_view key) { return try_emplace(key).first->second; }

    // Adds an entry made from the arguments when the key has none; the arguments are left alone
    // when it has one.
    template <class Key, class... Args>
    std::pair<iterator, bool> try_emplace(Key&& key, Args&&... args) {
        auto [at, found] = locate(key);
        if (found)
            return {at, false};
        at = entries_.emplace(at, std::piecewise_construct,
                              std::forward_as_tuple(std::forward<Key>(key)),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        return {at, true};
    }
    template <class Key, class... Args>
    std::pair<iterator, bool> emplace(Key&& key, Args&&... args) {
        return try_emplace(std::forward<Key>(key), std::forward<Args>(args)...);
    }
    template <class Key, class V>
    std::pair<iterator, bool> insert_or_assign(Key&& key, V&& value) {
        auto [at, found] = locate(key);
        if (found) {
            at->second = std::forward<V>(value);
            return {at, false};
        }
        return {entries_.emplace(at, std::forward<Key>(key), std::forward<V>(value)), true};
    }

    iterator erase(const_iterator at) { return entries_.erase(at); }
    size_type erase(std::string_view key) {
        auto found = find(key);
        if (found == end())
            return 0;
        entries_.erase(found);
        return 1;
    }

    friend bool operator==(const FlatDictionary& a, const FlatDictionary& b) {
        return a.entries_ == b.entries_;
    }

private:
    enum class Repeated { keepFirst, keepLast };

    static bool keyLess(const value_type& a, const value_type& b) { return a.first < b.first; }

    template <class Self>
    static auto lowerBound(Self& self, std::string_view key) {
        return std::lower_bound(
            self.begin(), self.end(), key,
            [](const value_type& entry, std::string_view k) { return entry.first < k; });
    }
    template <class Self>
    static auto found(Self& self, std::string_view key) {
        auto at = lowerBound(self, key);
        return at != self.end() && at->first == key ? at : self.end();
    }
    template <class Self>
    static auto& valueAt(Self& self, std::string_view key) {
        auto at = found(self, key);
        if (at == self.end())
            throw std::out_of_range("FlatDictionary::at");
        return at->second;
    }

    // Where the key's entry is or would go, and whether it is there. Checks the end first, so
    // that adding in key order does not search.
    std::pair<iterator, bool> locate(std::string_view key) {
        if (entries_.empty() || entries_.back().first < key)
            return {end(), false};
        auto at = lowerBound(*this, key);
        return {at, at->first == key};
    }

    // Sorts the entries by key, keeping the order of equal keys, and leaves one of each.
    void settle(Repeated repeated) {
        if (!std::is_sorted(begin(), end(), keyLess)) {
            // Small dictionaries, the common case, sort in place without a buffer.
            constexpr size_type small = 16;
            if (entries_.size() <= small) {
                for (auto next = begin() + 1; next != end(); ++next)
                    std::rotate(std::upper_bound(begin(), next, *next, keyLess), next, next + 1);
            } else {
                std::stable_sort(begin(), end(), keyLess);
            }
        }
        auto kept = begin();
        for (auto it = begin(); it != end(); ++it) {
            if (kept != begin() && std::prev(kept)->first == it->first) {
                if (repeated == Repeated::keepLast)
                    std::prev(kept)->second = std::move(it->second);
                continue;
            }
            if (kept != it)
                *kept = std::move(*it);
            ++kept;
        }
        entries_.erase(kept, end());
    }

    std::vector<value_type> entries_;
};

} // namespace platform
