#pragma once
// Read-only files and folders for tests. The superuser writes any file
// whatever its permission bits, so a test run as root would never see a
// read-only database: for the scope of a FilePermissionsApply the calling
// thread gives up that override (the capabilities DAC_OVERRIDE and
// DAC_READ_SEARCH leave its effective set, staying permitted) and takes it
// back at the end. For any other user the permission bits apply anyway and
// the scope does nothing.

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class FilePermissionsApply {
public:
    FilePermissionsApply()
    {
        if (!read(m_saved))
            return;
        __user_cap_data_struct data[2] = {m_saved[0], m_saved[1]};
        data[0].effective &= ~(kBit(CAP_DAC_OVERRIDE) | kBit(CAP_DAC_READ_SEARCH));
        m_changed = data[0].effective != m_saved[0].effective && write(data);
    }
    ~FilePermissionsApply()
    {
        if (m_changed)
            write(m_saved);
    }
    FilePermissionsApply(const FilePermissionsApply&) = delete;
    FilePermissionsApply& operator=(const FilePermissionsApply&) = delete;

    // True when `path` (an existing file) cannot be opened for writing now:
    // what a test checks before it relies on a read-only file.
    static bool CannotWrite(const QString& path)
    {
        QFile f(path);
        return !f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
    }

private:
    static constexpr __u32 kBit(int cap) { return __u32(1) << cap; }

    static bool read(__user_cap_data_struct* data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capget, &header, data) == 0;
    }
    static bool write(__user_cap_data_struct* data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct m_saved[2] = {};
    bool m_changed = false;
};
