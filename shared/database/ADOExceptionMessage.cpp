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

// A table put into a group by another terminal at the same moment trips the unique index on the
// memberships; the staff need to know what happened, in their words.
QString explained(const QString &text)
{
    if (!text.contains(QStringLiteral("MESAJUNCAO_MESA"), Qt::CaseInsensitive)
        && !text.contains(QStringLiteral("MESAJUNCAO.NRMESA"), Qt::CaseInsensitive))
        return text;
    return QStringLiteral("Uma das mesas já pertence a outro agrupamento (outro terminal a agrupou "
                          "ao mesmo tempo). Nada foi gravado; confira as mesas e tente de novo. ")
        + u'(' + text.trimmed() + u')';
}

} // namespace

QString ADOExceptionMessage(std::exception_ptr error, const AdoConnection &connection,
                            const QString &context)
{
    QString text = error ? explained(describe(error))
                         : QStringLiteral("Erro inesperado no serviço de dados.");
    if (connection.isBroken())
        text = QStringLiteral("A conexão com o banco de dados foi perdida; tente de novo. (")
            + text.trimmed() + u')';
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    return connection.withoutPassword(text);
}

} // namespace juntamesa
