#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

// An ordered map whose entries are allocated one by one (their addresses never change while they
// are in the map, as with std::map) and found through an array of pointers kept in key order.
// Going over the entries in order reads that array instead of chasing tree links, so the next
// entries are known in advance and can be fetched while the current one is worked on. Inserting
// moves the pointers after the new entry; entries are meant to be added in bulk once and then
// read and changed in place.
template <class Key, class T, class Less = std::less<Key>>
class CStableSortedMap {
public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<const Key, T>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using key_compare = Less;

private:
    using Slots = std::vector<std::unique_ptr<value_type>>;

public:
    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CStableSortedMap::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;

        Iterator() = default;
        // A mutable position converts to a read-only one.
        template <bool C = Const, class = std::enable_if_t<C>>
        Iterator(const Iterator<false>& other) : m_slot(other.m_slot) {}

        reference operator*() const { return **m_slot; }
        pointer operator->() const { return m_slot->get(); }
        reference operator[](difference_type n) const { return *m_slot[n]; }
        Iterator& operator++() {
            ++m_slot;
            return *this;
        }
        Iterator operator++(int) { return Iterator(m_slot++); }
        Iterator& operator--() {
            --m_slot;
            return *this;
        }
        Iterator operator--(int) { return Iterator(m_slot--); }
        Iterator& operator+=(difference_type n) {
            m_slot += n;
            return *this;
        }
        Iterator& operator-=(difference_type n) {
            m_slot -= n;
            return *this;
        }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.m_slot - b.m_slot; }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_slot == b.m_slot; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.m_slot <=> b.m_slot; }

        // Asks the processor to start reading the first `bytes` of the entry `ahead` places on,
        // when there is one before `end`, so that an ordered pass does not wait for each entry
        // in turn.
        void Prefetch(difference_type ahead, const Iterator& end, std::size_t bytes = 64) const {
            if (end.m_slot - m_slot <= ahead) return;
            const char* entry = reinterpret_cast<const char*>(m_slot[ahead].get());
            for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(entry + at);
        }

    private:
        friend class CStableSortedMap;
        template <bool>
        friend class Iterator;
        explicit Iterator(const std::unique_ptr<value_type>* slot) : m_slot(slot) {}

        const std::unique_ptr<value_type>* m_slot = nullptr;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    CStableSortedMap() = default;
    CStableSortedMap(const CStableSortedMap& other) : m_less(other.m_less) {
        m_slots.reserve(other.m_slots.size());
        for (const auto& slot : other.m_slots) m_slots.push_back(std::make_unique<value_type>(*slot));
    }
    CStableSortedMap& operator=(const CStableSortedMap& other) {
        if (this != &other) *this = CStableSortedMap(other);
        return *this;
    }
    CStableSortedMap(CStableSortedMap&&) noexcept = default;
    CStableSortedMap& operator=(CStableSortedMap&&) noexcept = default;

    iterator begin() { return iterator(m_slots.data()); }
    iterator end() { return iterator(m_slots.data() + m_slots.size()); }
    const_iterator begin() const { return const_iterator(m_slots.data()); }
    const_iterator end() const { return const_iterator(m_slots.data() + m_slots.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    size_type size() const { return m_slots.size(); }
    bool empty() const { return m_slots.empty(); }
    void clear() { m_slots.clear(); }
    // Room for `n` entries without moving the pointer array.
    void reserve(size_type n) { m_slots.reserve(n); }

    // The first entry not ordered before `key`. `K` is a key or, with a transparent comparison,
    // anything it compares with keys.
    template <class K>
    iterator lower_bound(const K& key) {
        return iterator(m_slots.data() + lowerIndex(key));
    }
    template <class K>
    const_iterator lower_bound(const K& key) const {
        return const_iterator(m_slots.data() + lowerIndex(key));
    }
    template <class K>
    iterator find(const K& key) {
        const size_type i = findIndex(key);
        return iterator(m_slots.data() + i);
    }
    template <class K>
    const_iterator find(const K& key) const {
        const size_type i = findIndex(key);
        return const_iterator(m_slots.data() + i);
    }
    template <class K>
    size_type count(const K& key) const {
        return findIndex(key) == m_slots.size() ? 0 : 1;
    }
    template <class K>
    bool contains(const K& key) const {
        return count(key) != 0;
    }
    // Throws std::out_of_range when the key is absent.
    T& at(const Key& key) {
        const size_type i = findIndex(key);
        if (i == m_slots.size()) throw std::out_of_range("CStableSortedMap::at");
        return m_slots[i]->second;
    }
    const T& at(const Key& key) const {
        const size_type i = findIndex(key);
        if (i == m_slots.size()) throw std::out_of_range("CStableSortedMap::at");
        return m_slots[i]->second;
    }

    T& operator[](const Key& key) { return try_emplace(key).first->second; }
    T& operator[](Key&& key) { return try_emplace(std::move(key)).first->second; }

    // Adds an entry made from `args` when the key is absent; the entry of the key and whether it
    // is new.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args) {
        return tryEmplace(key, std::forward<Args>(args)...);
    }
    template <class... Args>
    std::pair<iterator, bool> try_emplace(Key&& key, Args&&... args) {
        return tryEmplace(std::move(key), std::forward<Args>(args)...);
    }
    // Builds an entry from `args` and adds it unless its key is there already (then the entry
    // there is returned). When the entry belongs right before `hint` no search is made.
    template <class... Args>
    iterator emplace_hint(const_iterator hint, Args&&... args) {
        auto entry = std::make_unique<value_type>(std::forward<Args>(args)...);
        const Key& key = entry->first;
        size_type at = static_cast<size_type>(hint.m_slot - m_slots.data());
        const bool fits = (at == m_slots.size() || m_less(key, m_slots[at]->first)) &&
                          (at == 0 || m_less(m_slots[at - 1]->first, key));
        if (!fits) {
            at = lowerIndex(key);
            if (at != m_slots.size() && !m_less(key, m_slots[at]->first)) return iterator(m_slots.data() + at);
        }
        m_slots.insert(m_slots.begin() + static_cast<difference_type>(at), std::move(entry));
        return iterator(m_slots.data() + at);
    }

private:
    template <class K>
    size_type lowerIndex(const K& key) const {
        const auto before = [&](const std::unique_ptr<value_type>& e) { return m_less(e->first, key); };
        const auto it = std::partition_point(m_slots.begin(), m_slots.end(), before);
        return static_cast<size_type>(it - m_slots.begin());
    }
    // The entry's index, or size() when the key is absent.
    template <class K>
    size_type findIndex(const K& key) const {
        const size_type i = lowerIndex(key);
        return i != m_slots.size() && !m_less(key, m_slots[i]->first) ? i : m_slots.size();
    }
    template <class K, class... Args>
    std::pair<iterator, bool> tryEmplace(K&& key, Args&&... args) {
        const size_type at = lowerIndex(key);
        if (at != m_slots.size() && !m_less(key, m_slots[at]->first)) return {iterator(m_slots.data() + at), false};
        auto entry = std::make_unique<value_type>(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                                                  std::forward_as_tuple(std::forward<Args>(args)...));
        m_slots.insert(m_slots.begin() + static_cast<difference_type>(at), std::move(entry));
        return {iterator(m_slots.data() + at), true};
    }

    Slots m_slots;
    [[no_unique_address]] Less m_less;
};
