/*
 * Reads a file into memory up to a byte limit, and creates missing folders. readRegularFile opens
 * the path, checks what was opened, lets readOpen collect the bytes and then closes the
 * descriptor. Failures come back in the result: a path that does not exist as Missing without a
 * reason, others as Refused with a text for staff. makePrivatePath works apart from the reading.
 */
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace juntamesa {

namespace {

QString reasonOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("o usuário deste terminal não tem permissão para lê-lo");
    case EIO:
        return QStringLiteral("o disco falhou ao lê-lo");
    default:
        return QString::fromLocal8Bit(strerror(error));
    }
}

RegularFileRead refused(QString reason)
{
    RegularFileRead result;
    result.outcome = RegularFileRead::Outcome::Refused;
    result.reason = std::move(reason);
    return result;
}

// Its size and one byte more, into a buffer of that size (not of the limit: small files read
// often would each cost a large allocation); a file that grew since is read on to the limit.
RegularFileRead readOpen(int fd, qsizetype size, qsizetype limit)
{
    RegularFileRead result;
    result.bytes.resize(qMin(size, limit) + 1);
    qsizetype filled = 0;
    for (;;) {
        // A full buffer must grow first, since a read of zero bytes returns 0 and would pass for
        // the end of the file. With limit 100, a 10-byte file gets 11 bytes of buffer, so the
        // second read still asks for one and gets 0; a 500-byte file stops at 101.
        if (filled == result.bytes.size()) {
            if (filled > limit)
                break;
            result.bytes.resize(qMin(filled * 2, limit + 1));
        }
        const ssize_t got = ::read(fd, result.bytes.data() + filled, result.bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused(reasonOf(errno));
        if (got == 0)
            break;
        filled += got;
    }
    result.bytes.truncate(filled);
    return result;
}

} // namespace

RegularFileRead readRegularFile(const QString &path, qsizetype limit)
{
    // The system would read the path only up to the NUL: another file.
    if (path.contains(QChar(0)))
        return refused(QStringLiteral("o caminho tem um caractere NUL"));
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so the type check below
    // can refuse it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            RegularFileRead missing;
            missing.outcome = RegularFileRead::Outcome::Missing;
            return missing;
        }
        return refused(reasonOf(errno));
    }
    struct stat file
    {
    };
    RegularFileRead result;
    // Asking the descriptor, not the path, describes the very file that will be read, even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &file) != 0)
        result = refused(reasonOf(errno));
    else if (!S_ISREG(file.st_mode))
        result = refused(QStringLiteral("não é um arquivo comum (é uma pasta, um FIFO ou um "
                                        "dispositivo)"));
    else
        result = readOpen(fd, qsizetype(file.st_size), limit);
    ::close(fd);
    return result;
}

bool makePrivatePath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    // mkdir makes one level only, so parents come first: with only /a present, /a/b/c makes b,
    // then c. The root is its own parent, which ends the recursion.
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !makePrivatePath(parent))
        return false;
    return ::mkdir(QFile::encodeName(absolute).constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace juntamesa
