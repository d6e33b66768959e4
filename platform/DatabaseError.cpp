#include "platform/DatabaseError.h"

namespace juntamesa {

DatabaseError::DatabaseError(QString message, QString nativeCode)
    : m_message(std::move(message)), m_nativeCode(std::move(nativeCode)), m_utf8(m_message.toUtf8())
{
}

} // namespace juntamesa
