#pragma once

#include <cstdio>
#include <cstdlib>

// Guards that finish in their destructor what a block began, on every way out
// of it (normal end, early return, exception).

// Closes a C stdio file. Create it only after the file was opened; it owns the
// file from construction.
class CFileClose
{
public:
    explicit CFileClose(std::FILE* file) : m_file(file) {}
    virtual ~CFileClose()
    {
        if (m_file)
            std::fclose(m_file);
    }

    CFileClose(const CFileClose&) = delete;
    CFileClose& operator=(const CFileClose&) = delete;

private:
    std::FILE* m_file;
};

// Frees a block from malloc or realloc; null is allowed and frees nothing.
class CMemRelease
{
public:
    explicit CMemRelease(void* block) : m_block(block) {}
    virtual ~CMemRelease() { std::free(m_block); }

    CMemRelease(const CMemRelease&) = delete;
    CMemRelease& operator=(const CMemRelease&) = delete;

private:
    void* m_block;
};

// Frees the malloc block that a pointer holds when the scope ends, whatever the
// pointer holds by then (null frees nothing). It keeps the pointer's address, so
// code may still replace or clear the pointer inside the scope.
class CPtrRelease
{
public:
    explicit CPtrRelease(void** pointer) : m_pointer(pointer) {}
    virtual ~CPtrRelease()
    {
        if (m_pointer && *m_pointer)
            std::free(*m_pointer);
    }

    CPtrRelease(const CPtrRelease&) = delete;
    CPtrRelease& operator=(const CPtrRelease&) = delete;

private:
    void** m_pointer;
};
