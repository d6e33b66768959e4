#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace juntamesa::testing {

// A TCP proxy on loopback in front of a PostgreSQL server that cuts one session at its COMMIT,
// as a network that fails at that moment does: either right after the COMMIT went on to the
// server (the transaction commits, its reply never arrives) or just before (it never commits).
// Every other session and byte passes unchanged. Clients must not ask for TLS (SSL Mode=disable).
class CommitCuttingProxy
{
public:
    enum class Cut { None, AfterCommitSent, BeforeCommitSent };

    explicit CommitCuttingProxy(int serverPort) : m_serverPort(serverPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        socklen_t size = sizeof address;
        auto *generic = reinterpret_cast<sockaddr *>(&address);
        if (m_listener < 0 || ::bind(m_listener, generic, size) != 0
            || ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, generic, &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~CommitCuttingProxy()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_acceptor.joinable())
            m_acceptor.join();
        std::lock_guard lock(m_mutex);
        for (std::thread &session : m_sessions)
            session.join();
    }

    CommitCuttingProxy(const CommitCuttingProxy &) = delete;
    CommitCuttingProxy &operator=(const CommitCuttingProxy &) = delete;

    int port() const { return m_port; } // 0 when it could not listen
    // The next COMMIT of any session is cut this way, once.
    void arm(Cut cut) { m_cut = cut; }
    bool cutDone() const { return m_cutDone; }
    // While set, each new session is closed as soon as it is accepted, as a server that went
    // away does; the sessions already open go on.
    void refuseNewSessions(bool refuse) { m_refusing = refuse; }

private:
    static sockaddr_in loopback(int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        return address;
    }

    void acceptLoop()
    {
        while (!m_stopping) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            if (m_refusing) {
                ::close(client);
                continue;
            }
            std::lock_guard lock(m_mutex);
            m_sessions.emplace_back([this, client] { pump(client); });
        }
    }

    static bool sendAll(int socket, const char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= size_t(sent);
        }
        return true;
    }

    static uint32_t lengthAt(const std::string &buffer, size_t at)
    {
        uint32_t length = 0;
        std::memcpy(&length, buffer.data() + at, 4);
        return ntohl(length);
    }

    // Forwards the client's complete messages; false once the session is cut here.
    bool forwardClient(std::string &pending, bool &started, int server)
    {
        static const std::string commit("COMMIT", 7); // with its NUL
        for (;;) {
            const size_t header = started ? 5 : 4;
            if (pending.size() < header)
                return true;
            const size_t size = (started ? 1 : 0) + lengthAt(pending, started ? 1 : 0);
            if (pending.size() < size)
                return true;
            const bool isCommit = started && pending[0] == 'Q' && size == 5 + commit.size()
                && pending.compare(5, commit.size(), commit) == 0;
            // The startup message carries protocol 3.0; the requests before it do not.
            if (!started && size >= 8 && lengthAt(pending, 4) == 196608)
                started = true;
            const Cut cut = isCommit ? m_cut.exchange(Cut::None) : Cut::None;
            if (cut == Cut::BeforeCommitSent) {
                m_cutDone = true;
                return false;
            }
            if (!sendAll(server, pending.data(), size))
                return false;
            pending.erase(0, size);
            if (cut == Cut::AfterCommitSent) {
                m_cutDone = true;
                // The server reads the COMMIT before it sees the session end.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return false;
            }
        }
    }

    void pump(int client)
    {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = loopback(m_serverPort);
        if (server >= 0
            && ::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address)
                == 0) {
            std::string pending;
            bool started = false;
            char chunk[16384];
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            while (!m_stopping && ::poll(fds, 2, 200) >= 0) {
                if (fds[0].revents) {
                    const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
                    if (got <= 0)
                        break;
                    pending.append(chunk, size_t(got));
                    if (!forwardClient(pending, started, server))
                        break;
                }
                if (fds[1].revents) {
                    const ssize_t got = ::recv(server, chunk, sizeof chunk, 0);
                    if (got <= 0 || !sendAll(client, chunk, size_t(got)))
                        break;
                }
            }
        }
        ::close(client);
        if (server >= 0)
            ::close(server);
    }

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping {false};
    std::atomic<Cut> m_cut {Cut::None};
    std::atomic<bool> m_cutDone {false};
    std::atomic<bool> m_refusing {false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_sessions;
};

} // namespace juntamesa::testing
