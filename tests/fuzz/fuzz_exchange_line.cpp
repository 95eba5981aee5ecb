// libFuzzer entry: one line of a session exchange file, as the import reads
// it. Whatever the bytes, the reader gives typed values or a reason, and a
// line it accepts is written again and read back to the same tag and count.

#include "qorExportFormat.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray line(reinterpret_cast<const char*>(data), qsizetype(size));
    qorExport::ParsedLine parsed;
    qorExport::LineError err;
    if (qorExport::ParseRecordLine(QByteArrayView(line), parsed, err)) {
        if (parsed.tag < 0 || parsed.tag >= qorExport::kTagCount ||
            size_t(parsed.values.size()) != qorExport::FileTables()[size_t(parsed.tag)].columns.size())
            std::abort();
        const QByteArray again = qorExport::RecordLine(parsed.tag, parsed.values, err);
        if (!again.isEmpty()) {
            qorExport::ParsedLine back;
            if (!qorExport::ParseRecordLine(QByteArrayView(again), back, err) || back.tag != parsed.tag ||
                back.values.size() != parsed.values.size())
                std::abort();
        }
    } else if (err.what.isEmpty()) {
        std::abort(); // a refusal always says why
    }
    // The same bytes as the file's header.
    qorExport::FileHeader header;
    qorErrors::Reason reason;
    if (!qorExport::ParseHeader(line.split('\n'), header, reason) && reason.isEmpty())
        std::abort();
    qorExport::ReadTime(QString::fromLatin1(line));
    return 0;
}
