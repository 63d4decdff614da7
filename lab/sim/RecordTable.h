// A fixed-capacity table of heap-held records, filled from index 0 without
// gaps, as the laboratory keeps its apparatus objects, tubes, reagents and
// equations. Records keep their addresses while the table changes; a
// deletion closes the gap by shifting the later entries down.
//
// A named table also keeps a map from each name to the first index that
// holds it, so that a lookup by name does not scan the table. The map
// follows every append, removal and clear. A record already in the table
// is renamed through rename(), which keeps the map; code that changed names
// behind the table's back calls reindex().
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tesmora::lab {

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class T, int Capacity, bool Named>
class RecordTable {
public:
    static constexpr int capacity = Capacity;

    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    bool full() const { return count() >= Capacity; }
    bool valid(int i) const { return i >= 0 && i < count(); }

    T& operator[](int i) { return *items_[static_cast<size_t>(i)]; }
    const T& operator[](int i) const { return *items_[static_cast<size_t>(i)]; }

    // Appends a record at index count(). Returns its index, or -1 when the
    // table is full (the record is then dropped).
    int append(std::unique_ptr<T> rec)
    {
        if (!rec || full())
            return -1;
        const int i = count();
        if constexpr (Named)
            first_.try_emplace(rec->name, i);
        items_.push_back(std::move(rec));
        return i;
    }

    // Destroys record i and shifts the later ones down; an index outside the
    // table does nothing.
    void remove(int i)
    {
        if (!valid(i))
            return;
        items_.erase(items_.begin() + i);
        if constexpr (Named)
            rebuild();
    }

    void clear()
    {
        items_.clear();
        if constexpr (Named)
            first_.clear();
    }

    // Replaces the whole table (a reader that built it aside); records
    // beyond the capacity are dropped.
    void assign(std::vector<std::unique_ptr<T>> recs)
    {
        if (recs.size() > static_cast<size_t>(Capacity))
            recs.resize(static_cast<size_t>(Capacity));
        items_ = std::move(recs);
        if constexpr (Named)
            rebuild();
    }

    void swap_entries(int i, int j)
    {
        if (!valid(i) || !valid(j) || i == j)
            return;
        std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
        if constexpr (Named)
            rebuild();
    }

    // Puts the records in a new order: the record at position p becomes the
    // one at old position order[p]. `order` must name every position once;
    // anything else leaves the table as it is.
    void reorder(const std::vector<int>& order)
    {
        if (order.size() != items_.size())
            return;
        std::vector<char> seen(items_.size(), 0);
        for (int i : order) {
            if (!valid(i) || seen[static_cast<size_t>(i)])
                return;
            seen[static_cast<size_t>(i)] = 1;
        }
        std::vector<std::unique_ptr<T>> moved;
        moved.reserve(items_.size());
        for (int i : order)
            moved.push_back(std::move(items_[static_cast<size_t>(i)]));
        items_ = std::move(moved);
        if constexpr (Named)
            rebuild();
    }

    // A table of copies of the records (an editor's working copy).
    RecordTable clone() const
    {
        RecordTable t;
        t.items_.reserve(items_.size());
        for (const auto& rec : items_)
            t.items_.push_back(std::make_unique<T>(*rec));
        if constexpr (Named)
            t.rebuild();
        return t;
    }

    // The first index whose record has this name, or -1.
    int find(std::string_view name) const
        requires Named
    {
        auto it = first_.find(name);
        if (it == first_.end())
            return -1;
        const int i = it->second;
        if (valid(i) && items_[static_cast<size_t>(i)]->name == name)
            return i;
        // A record was renamed behind the table's back: rebuild and retry.
        rebuild();
        it = first_.find(name);
        return it == first_.end() ? -1 : it->second;
    }

    void reindex()
        requires Named
    {
        rebuild();
    }

    // Gives record i a new name and refreshes the map, so that the record is
    // found by its new name at once (and no longer by the old one).
    void rename(int i, std::string name)
        requires Named
    {
        if (!valid(i))
            return;
        items_[static_cast<size_t>(i)]->name = std::move(name);
        rebuild();
    }

    // Iteration over the records themselves.
    template <class Base, class Ref>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::remove_reference_t<Ref>*;
        using reference = Ref;
        Iter() = default;
        explicit Iter(Base it) : it_(it) {}
        Ref operator*() const { return **it_; }
        pointer operator->() const { return it_->get(); }
        Iter& operator++() { ++it_; return *this; }
        Iter operator++(int) { Iter t = *this; ++it_; return t; }
        bool operator==(const Iter& o) const { return it_ == o.it_; }

    private:
        Base it_{};
    };
    using iterator = Iter<typename std::vector<std::unique_ptr<T>>::iterator, T&>;
    using const_iterator = Iter<typename std::vector<std::unique_ptr<T>>::const_iterator, const T&>;
    iterator begin() { return iterator(items_.begin()); }
    iterator end() { return iterator(items_.end()); }
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

private:
    void rebuild() const
    {
        if constexpr (Named) {
            first_.clear();
            first_.reserve(items_.size());
            for (size_t i = 0; i < items_.size(); ++i)
                first_.try_emplace(items_[i]->name, static_cast<int>(i));
        }
    }

    std::vector<std::unique_ptr<T>> items_;
    mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> first_;
};

} // namespace tesmora::lab
