#pragma once

#include "platform/DataPacket.h"

#include <QString>

namespace juntamesa {

// The six values of the terminal context file's first row, each as its text form.
struct TerminalContext
{
    QString IDESQUEMA;
    QString CDOPERADORLOGIN;
    QString NMOPERADORLOGIN;
    QString CDFILIAL;
    QString CDLOJA;
    QString CDCAIXA;
};

// What a column the file lacks gives: the screen refuses such a file, the fiscal package reads
// what is there.
enum class MissingColumn { Fails, IsEmpty };

// The values of the packet's first row, whatever their stored types; a packet without rows gives
// empty values. With MissingColumn::Fails a missing column throws DatabaseError naming it.
TerminalContext terminalContextOf(const DataPacket &packet, MissingColumn missing);

// Reads the terminal context file. Returns false, leaving the packet as it is, when there is no
// file; a file that cannot be read throws DatabaseError.
bool readTerminalContextFile(DataPacket &packet);

// Writes the file as the host side leaves it: the six columns as text, one row.
void writeTerminalContext(const TerminalContext &context, const QString &path);

} // namespace juntamesa
