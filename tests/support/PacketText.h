/*
 * Turns data service results into text that googletest can compare and print. packetOf() unpacks a
 * read, the column helpers take text from its packet, and succeeded() judges a write. A failed
 * read is reported once and yields a default packet, so the test goes on.
 */
#pragma once

#include "platform/ResultVariant.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

// googletest finds PrintTo through the argument's namespace, so these have to stand in Qt's own
// when Qt is built with one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace juntamesa::testing {

// The packet of a read result; fails the test with the error text when the read failed.
inline DataPacket packetOf(const ResultVariant &result)
{
    if (const QString *error = std::get_if<QString>(&result)) {
        ADD_FAILURE() << "data service error: " << error->toStdString();
        return {};
    }
    if (!std::holds_alternative<DataPacket>(result)) {
        ADD_FAILURE() << "expected a data packet, got an empty result";
        return {};
    }
    return std::get<DataPacket>(result);
}

// The given columns of every row, as text.
inline QList<QStringList> columnsOf(const DataPacket &packet, const QStringList &columns)
{
    QList<QStringList> rows;
    for (int r = 0; r < packet.rowCount(); ++r) {
        QStringList row;
        for (const QString &column : columns) {
            const int index = packet.fieldIndex(column);
            if (index < 0) {
                ADD_FAILURE() << "packet has no column " << column.toStdString();
                // Found on the first row, so the result is empty; a packet without rows never
                // reports a missing column.
                return rows;
            }
            row.append(fieldText(packet.value(r, index)));
        }
        rows.append(row);
    }
    return rows;
}

inline QStringList columnOf(const DataPacket &packet, const QString &column)
{
    QStringList values;
    for (const QStringList &row : columnsOf(packet, {column}))
        values.append(row.first());
    return values;
}

inline QStringList fieldNames(const DataPacket &packet)
{
    QStringList names;
    for (const FieldDef &field : packet.fields())
        names.append(field.name);
    return names;
}

// Fails with the error text unless the write succeeded.
inline ::testing::AssertionResult succeeded(const ResultVariant &result)
{
    // The reverse of packetOf(): here the empty result is the success, and a packet is as wrong as
    // an error text.
    if (isEmptyResult(result))
        return ::testing::AssertionSuccess();
    if (const QString *error = std::get_if<QString>(&result))
        return ::testing::AssertionFailure() << "error text: " << error->toStdString();
    return ::testing::AssertionFailure() << "a write returned a data packet";
}

} // namespace juntamesa::testing
