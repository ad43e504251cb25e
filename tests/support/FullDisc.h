#pragma once

// A real full file system for a test: a small tmpfs mounted at a folder and
// filled to its last byte by one file, so that a file can still be made there
// but nothing written into it, as on a full disc. The tests run as root, whom
// permission bits do not stop; mounting needs that too. Unmounted when the
// object goes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class FullDisc
{
public:
    FullDisc() = default;
    FullDisc(const FullDisc&) = delete;
    FullDisc& operator=(const FullDisc&) = delete;
    ~FullDisc()
    {
        if (m_mounted)
            ::umount2(m_native.constData(), MNT_DETACH);
    }

    // Mounts a tmpfs of 64 KiB at folder (made when missing) and fills it.
    testing::AssertionResult Make(const QString& folder)
    {
        if (!QDir().mkpath(folder))
            return testing::AssertionFailure() << "cannot make " << folder.toStdString();
        m_native = QFile::encodeName(folder);
        if (::mount("tmpfs", m_native.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0)
            return testing::AssertionFailure() << "cannot mount a small tmpfs at " << folder.toStdString() << ": "
                                               << std::strerror(errno) << " (the test needs to run as root)";
        m_mounted = true;
        return Fill();
    }

    // Fills the mounted file system to its last byte again (by a file of its
    // own), after a test made room in it.
    testing::AssertionResult Fill()
    {
        const QByteArray filler = m_native + "/filler" + (m_fillers > 0 ? QByteArray::number(m_fillers) : QByteArray());
        ++m_fillers;
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return testing::AssertionFailure() << "cannot make the filler: " << std::strerror(errno);
        const QByteArray block(4096, '\0');
        int error = 0;
        for (const qsizetype size : {block.size(), qsizetype(1)}) {
            while (::write(fd, block.constData(), size_t(size)) > 0) {
            }
            error = errno;
        }
        ::close(fd);
        if (error != ENOSPC)
            return testing::AssertionFailure() << "the filler stopped with " << std::strerror(error);
        return testing::AssertionSuccess();
    }

private:
    QByteArray m_native;
    bool m_mounted = false;
    int m_fillers = 0;
};

} // namespace testsupport
