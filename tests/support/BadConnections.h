#pragma once

#include "platform/ConnectionString.h"

#include <QString>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace juntamesa::testing {

// The password every bad connection string carries; no error text may show it.
inline const QString kWrongPassword = QStringLiteral("senha-errada-123");

struct BadConnection
{
    const char *name;
    QString connectionString;
    QString expectedFragment; // a part of the error text that says what went wrong
};

// A loopback port nobody listens on: the system hands out a free one, which is closed at once.
inline int unusedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    (void)::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A socket listening on a loopback port the system hands out, closed when it goes. Nobody
// accepts on it unless its owner does: the kernel completes the handshake, nobody speaks.
class LoopbackListener
{
public:
    explicit LoopbackListener(int backlog) : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        auto *generic = reinterpret_cast<sockaddr *>(&address);
        if (m_socket >= 0 && ::bind(m_socket, generic, size) == 0
            && ::listen(m_socket, backlog) == 0 && ::getsockname(m_socket, generic, &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~LoopbackListener()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    int socket() const { return m_socket; }
    int port() const { return m_port; } // 0 when the port could not be had

private:
    int m_socket;
    int m_port = 0;
};

// A provider that does not exist, the running PostgreSQL server with a wrong password (directly
// and through ODBC), and a host that does not answer; each with the same password.
inline std::vector<BadConnection> badConnections()
{
    const ConnectionString pg = ConnectionString::parse(qEnvironmentVariable("JUNTAMESA_TEST_PG"));
    const QString host = pg.valueOr(u"Host", QStringLiteral("127.0.0.1"));
    const QString port = pg.valueOr(u"Port", QStringLiteral("5432"));
    const QString user = pg.valueOr(u"User ID", QStringLiteral("postgres"));
    return {
        {"unknown_provider",
         QStringLiteral("Provider=Access.Jet;Data Source=x.mdb;User ID=caixa;Password=")
             + kWrongPassword,
         QStringLiteral("Access.Jet")},
        {"wrong_password",
         QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=postgres;User ID=%3;"
                        "Password=%4")
             .arg(host, port, user, kWrongPassword),
         QStringLiteral("Não foi possível conectar")},
        {"unreachable_host",
         QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=%1;Database=postgres;User ID=%2;"
                        "Password=%3;Connect Timeout=5")
             .arg(QString::number(unusedLoopbackPort()), user, kWrongPassword),
         QStringLiteral("Não foi possível conectar")},
        {"odbc_wrong_password",
         QStringLiteral("Provider=MSDASQL;Driver={/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so};"
                        "Server=%1;Port=%2;Database=postgres;UID=%3;PWD={%4}")
             .arg(host, port, user, kWrongPassword),
         QStringLiteral("Não foi possível conectar")},
    };
}

} // namespace juntamesa::testing
