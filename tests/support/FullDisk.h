#pragma once
// A full disk for tests, without a file system of its own (mounting one needs
// the superuser). For the scope of a FullDiskScope, SQLite's own writes to
// files under a folder get "no space left on device" from the system as soon
// as they would make a file longer, as on a full disk where what exists can
// still be overwritten. It goes through SQLite's own system-call table (the
// hook its file layer keeps for testing), so every layer above the system
// call, SQLite's result code included, is the one of a real full disk. Only
// SQLite's writes are touched: the test's own files and the error log are
// written as usual.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FullDiskScope {
public:
    explicit FullDiskScope(const QString& folder)
    {
        s_folder = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
        m_vfs = sqlite3_vfs_find(nullptr);
        if (!m_vfs || !m_vfs->xSetSystemCall || !m_vfs->xGetSystemCall)
            return;
        for (Call& c : s_calls) {
            c.original = m_vfs->xGetSystemCall(m_vfs, c.name);
            if (c.original && m_vfs->xSetSystemCall(m_vfs, c.name, c.replacement) == SQLITE_OK)
                m_installed = true;
        }
    }
    ~FullDiskScope()
    {
        if (m_installed)
            for (const Call& c : s_calls)
                if (c.original)
                    m_vfs->xSetSystemCall(m_vfs, c.name, c.original);
        s_folder.clear();
    }
    FullDiskScope(const FullDiskScope&) = delete;
    FullDiskScope& operator=(const FullDiskScope&) = delete;

    // False when this SQLite lets no write be replaced: the test cannot run.
    bool installed() const { return m_installed; }

private:
    struct Call {
        const char* name;
        sqlite3_syscall_ptr replacement;
        sqlite3_syscall_ptr original;
    };

    // True when a write of `size` bytes at `offset` of `fd` would make a file
    // under the folder longer.
    static bool noRoom(int fd, off_t offset, size_t size)
    {
        if (s_folder.isEmpty())
            return false;
        char path[PATH_MAX];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), path, sizeof(path) - 1);
        if (n <= 0 || !QByteArray(path, int(n)).startsWith(s_folder))
            return false;
        struct stat st {};
        return ::fstat(fd, &st) == 0 && offset + off_t(size) > st.st_size;
    }
    static ssize_t pwrite64Full(int fd, const void* buf, size_t size, off_t offset)
    {
        if (noRoom(fd, offset, size)) {
            errno = ENOSPC;
            return -1;
        }
        return ::pwrite(fd, buf, size, offset);
    }
    static ssize_t writeFull(int fd, const void* buf, size_t size)
    {
        if (noRoom(fd, ::lseek(fd, 0, SEEK_CUR), size)) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, buf, size);
    }

    inline static QByteArray s_folder;
    inline static Call s_calls[] = {
        {"pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&pwrite64Full), nullptr},
        {"pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&pwrite64Full), nullptr},
        {"write", reinterpret_cast<sqlite3_syscall_ptr>(&writeFull), nullptr},
    };
    sqlite3_vfs* m_vfs = nullptr;
    bool m_installed = false;
};
