#include <cstdio>
#include <package/JuntaMesa.h>

// Without the screen open there is no data module: the data service answers with its error text.
int main()
{
    const juntamesa::ResultVariant result
        = juntamesa::getNrJuncao(QStringLiteral("0001"), QStringLiteral("01"));
    const QString *error = std::get_if<QString>(&result);
    if (!error || error->isEmpty() || juntamesa::rdmJuntarMesa != nullptr)
        return 1;
    std::printf("%s\n", qPrintable(*error));
    return 0;
}
