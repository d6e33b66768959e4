#include "shared/terminal/TerminalContext.h"

#include "platform/DataPacketFile.h"
#include "platform/DatabaseError.h"
#include "shared/terminal/TerminalContextPath.h"

#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace juntamesa {

namespace {

// The columns in the file's order, each with the member that holds its value.
struct Column
{
    const char *name;
    QString TerminalContext::*value;
    int width;
};

constexpr Column kColumns[] = {
    {"IDESQUEMA", &TerminalContext::IDESQUEMA, 10},
    {"CDOPERADORLOGIN", &TerminalContext::CDOPERADORLOGIN, 10},
    {"NMOPERADORLOGIN", &TerminalContext::NMOPERADORLOGIN, 40},
    {"CDFILIAL", &TerminalContext::CDFILIAL, 4},
    {"CDLOJA", &TerminalContext::CDLOJA, 10},
    {"CDCAIXA", &TerminalContext::CDCAIXA, 10},
};

} // namespace

TerminalContext terminalContextOf(const DataPacket &packet, MissingColumn missing)
{
    TerminalContext context;
    for (const Column &column : kColumns) {
        const QString name = QString::fromLatin1(column.name);
        const int index = packet.fieldIndex(name);
        if (index < 0 && missing == MissingColumn::Fails)
            throw DatabaseError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
        if (index >= 0 && !packet.isEmpty())
            context.*column.value = fieldText(packet.value(0, index));
    }
    return context;
}

namespace {

// What tells one version of a file from another: any write or replacement changes its change
// time, and so does a change of its rights.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};

    bool operator==(const FileStamp &other) const
    {
        const auto same = [](const timespec &a, const timespec &b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && size == other.size
            && same(modified, other.modified) && same(changed, other.changed);
    }
};

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// A file's times have the file system's coarse grain: a file changed in the last second may
// change again with the same stamp, so it is read again until it has been still that long.
bool settled(const FileStamp &stamp)
{
    return stamp.changed.tv_sec + 1 < std::time(nullptr);
}

// The context file as last read. Audit entries read it at each confirmation.
struct ContextFileCache
{
    std::mutex mutex;
    QString path;
    FileStamp stamp;
    DataPacket packet;
};

ContextFileCache &contextFileCache()
{
    static ContextFileCache cache;
    return cache;
}

} // namespace

bool readTerminalContextFile(DataPacket &packet)
{
    const QString path = terminalContextPath();
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp && !QFileInfo::exists(path))
        return false;
    ContextFileCache &cache = contextFileCache();
    const std::lock_guard lock(cache.mutex);
    if (stamp && cache.path == path && cache.stamp == *stamp) {
        packet = cache.packet;
        return true;
    }
    cache.path.clear();
    packet = readDataPacketFile(path);
    if (stamp && settled(*stamp)) {
        cache.path = path;
        cache.stamp = *stamp;
        cache.packet = packet;
    }
    return true;
}

void writeTerminalContext(const TerminalContext &context, const QString &path)
{
    QList<FieldDef> fields;
    QList<QVariant> row;
    for (const Column &column : kColumns) {
        fields.append({QString::fromLatin1(column.name), FieldType::String, column.width});
        row.append(context.*column.value);
    }
    DataPacket packet(fields);
    packet.appendRow(row);
    writeDataPacketFile(packet, path);
}

} // namespace juntamesa
