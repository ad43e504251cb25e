#pragma once

#include <utility>

// Owning pointer to an object whose class lives in a library above this one
// (plant tree, routes, page templates, online units). The deleter is taken where
// the pointer is set, where the class is complete, so freeing the object here needs
// no symbol of that library. Set with Reset (T complete) or Reset(p, deleter).
template <class T>
class COwnedPtr
{
public:
    using Deleter = void (*)(T*);

    COwnedPtr() = default;
    // T must be complete where this is called.
    explicit COwnedPtr(T* object) { Reset(object); }
    COwnedPtr(T* object, Deleter deleter) { Reset(object, deleter); }
    ~COwnedPtr() { Free(); }

    COwnedPtr(const COwnedPtr&) = delete;
    COwnedPtr& operator=(const COwnedPtr&) = delete;
    COwnedPtr(COwnedPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)), m_deleter(std::exchange(other.m_deleter, nullptr))
    {
    }
    COwnedPtr& operator=(COwnedPtr&& other) noexcept
    {
        if (this != &other) {
            Free();
            m_object = std::exchange(other.m_object, nullptr);
            m_deleter = std::exchange(other.m_deleter, nullptr);
        }
        return *this;
    }

    // Frees the held object, then holds object, deleted by plain delete later.
    // T must be complete where this is called.
    void Reset(T* object) { Reset(object, object ? &DeleteObject : nullptr); }
    // As above with a deleter of the caller's (for objects that must be emptied first).
    void Reset(T* object, Deleter deleter)
    {
        Free();
        m_object = object;
        m_deleter = object ? deleter : nullptr;
    }

    // Deletes the held object. The pointer is cleared before the deleter runs, so a
    // destructor that looks back at its owner sees it gone.
    void Free()
    {
        T* object = std::exchange(m_object, nullptr);
        Deleter deleter = std::exchange(m_deleter, nullptr);
        if (object && deleter)
            deleter(object);
    }

    // Gives up ownership without deleting.
    T* Release()
    {
        m_deleter = nullptr;
        return std::exchange(m_object, nullptr);
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    static void DeleteObject(T* object) { delete object; }

    T* m_object = nullptr;
    Deleter m_deleter = nullptr;
};
