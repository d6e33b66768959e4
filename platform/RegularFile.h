#pragma once

#include <QByteArray>
#include <QString>

namespace juntamesa {

// A file the module reads whole (the connection file, a data packet), opened without blocking
// and refused at once unless it is a regular file, so that a FIFO, a device or a folder in its
// place never holds the caller nor stands for an empty file.
struct RegularFileRead
{
    enum class Outcome { Read, Missing, Refused };
    Outcome outcome = Outcome::Read;
    QByteArray bytes; // at most limit + 1 bytes, so that a file over the limit is told apart
    QString reason; // why it was refused, for staff
};

RegularFileRead readRegularFile(const QString &path, qsizetype limit);

// Makes the folders of path that are missing, each readable by its owner only (0700) whatever
// the umask; folders already there keep their mode. False when one could not be made.
bool makePrivatePath(const QString &path);

} // namespace juntamesa
