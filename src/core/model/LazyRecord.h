#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// An owning pointer to a parameter record that may stand for a default record
// not made yet. Most cells of a plant keep default views, labels, bands,
// limits and parameters; such a cell holds no record until one is asked for,
// and then gets a default-constructed one, which is what reading the default
// text would have given. To every reader it looks like a pointer that is never
// null unless null was stored.
//
// Threads: several threads may ask for the record at the same time (graph
// workers read a cell's view); the first made wins and the others' are
// dropped. Storing a record is the tree's one changing thread's business, as
// with a plain owning pointer.
template <class T>
class LazyRecordPtr
{
public:
    LazyRecordPtr() = default;
    LazyRecordPtr(std::nullptr_t) {}
    LazyRecordPtr(std::unique_ptr<T> record) : m_value(Encode(record.release())) {}
    LazyRecordPtr(LazyRecordPtr&& other) noexcept : m_value(other.m_value.exchange(0)) {}
    LazyRecordPtr& operator=(LazyRecordPtr&& other) noexcept
    {
        if (this != &other)
            Store(other.m_value.exchange(0));
        return *this;
    }
    LazyRecordPtr& operator=(std::unique_ptr<T> record)
    {
        Store(Encode(record.release()));
        return *this;
    }
    LazyRecordPtr& operator=(std::nullptr_t)
    {
        Store(0);
        return *this;
    }
    LazyRecordPtr(const LazyRecordPtr&) = delete;
    LazyRecordPtr& operator=(const LazyRecordPtr&) = delete;
    ~LazyRecordPtr() { delete Decode(m_value.load(std::memory_order_acquire)); }

    // A default record, made when first asked for.
    static LazyRecordPtr Default()
    {
        LazyRecordPtr ptr;
        ptr.m_value.store(kPending, std::memory_order_relaxed);
        return ptr;
    }
    void SetDefault() { Store(kPending); }

    // Makes the pending default record.
    T* get() const
    {
        const std::uintptr_t value = m_value.load(std::memory_order_acquire);
        return value == kPending ? Make() : Decode(value);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return m_value.load(std::memory_order_acquire) != 0; }

    void reset(T* record = nullptr) { Store(Encode(record)); }
    // The record (a pending default is made first); the pointer is null afterwards.
    std::unique_ptr<T> Take()
    {
        get();
        return std::unique_ptr<T>(Decode(m_value.exchange(0)));
    }
    // A default record is still pending: nothing was made for it.
    bool IsPending() const { return m_value.load(std::memory_order_acquire) == kPending; }
    // The record made or stored; null for a pending default (readers to whom
    // that is as good as a default record need not make it) and for null.
    T* IfMade() const { return Decode(m_value.load(std::memory_order_acquire)); }

private:
    // Records are aligned, so 1 is never a record's address.
    static constexpr std::uintptr_t kPending = 1;

    static std::uintptr_t Encode(T* record) { return reinterpret_cast<std::uintptr_t>(record); }
    static T* Decode(std::uintptr_t value) { return value == kPending ? nullptr : reinterpret_cast<T*>(value); }

    void Store(std::uintptr_t value)
    {
        delete Decode(m_value.exchange(value, std::memory_order_acq_rel));
    }

    T* Make() const
    {
        static_assert(alignof(T) > 1);
        auto made = std::make_unique<T>();
        std::uintptr_t expected = kPending;
        if (m_value.compare_exchange_strong(expected, Encode(made.get()), std::memory_order_acq_rel))
            return made.release();
        // Another thread made it first (or a record was stored meanwhile).
        return Decode(expected);
    }

    mutable std::atomic<std::uintptr_t> m_value{0};
};
