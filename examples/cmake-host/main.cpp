// A host that links the module and reads the data service without opening the screen: it
// creates and connects the data module, prints the store's available tables, one a line, and
// frees the module. The connection string comes from where the screen takes it
// (JUNTAMESA_CONEXAO, the connection files, the embedded database).
//   juntamesa-cmake-host [CDFILIAL CDLOJA]        (0001 01 by default)
#include <QCoreApplication>
#include <cstdio>
#include <package/JuntaMesa.h>

namespace {

int fail(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString branch = arguments.value(1, QStringLiteral("0001"));
    const QString store = arguments.value(2, QStringLiteral("01"));

    // Before the data module exists, the data service answers its error text.
    if (!juntamesa::isErrorText(juntamesa::getRetornaMesas(branch, store)))
        return fail(QStringLiteral("the data service answered without a data module"));

    const juntamesa::ResultVariant opened = juntamesa::openDataModule();
    if (const QString *error = std::get_if<QString>(&opened))
        return fail(*error);
    const juntamesa::ResultVariant tables = juntamesa::getRetornaMesas(branch, store);
    juntamesa::closeDataModule();
    if (const QString *error = std::get_if<QString>(&tables))
        return fail(*error);
    const auto *packet = std::get_if<juntamesa::DataPacket>(&tables);
    if (!packet)
        return fail(QStringLiteral("getRetornaMesas answered no data packet"));

    const int column = packet->fieldIndex(QStringLiteral("NRMESA"));
    if (column < 0)
        return fail(QStringLiteral("getRetornaMesas answered no NRMESA column"));
    for (int row = 0; row < packet->rowCount(); ++row)
        std::printf("%s\n", qPrintable(juntamesa::fieldText(packet->value(row, column))));
    return 0;
}
