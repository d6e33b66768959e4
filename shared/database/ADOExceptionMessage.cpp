#include "shared/database/ADOExceptionMessage.h"

#include "platform/AdoConnection.h"
#include "platform/DatabaseError.h"

namespace juntamesa {

namespace {

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError &e) {
        return e.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Memória insuficiente para concluir a operação.");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro inesperado no serviço de dados.");
    }
}

} // namespace

QString ADOExceptionMessage(std::exception_ptr error, const AdoConnection &connection,
                            const QString &context)
{
    QString text = error ? describe(error) : QStringLiteral("Erro inesperado no serviço de dados.");
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    return connection.withoutPassword(text);
}

} // namespace juntamesa
