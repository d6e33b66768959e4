// The PostgreSQL part of a connection string as Qt's driver and libpq take it: host and port
// lists, the session that accepts writes, the operator's libpq keys, and what is refused.
#include "platform/DatabaseError.h"
#include "platform/PostgresConnectOptions.h"

#include <gtest/gtest.h>

using namespace juntamesa;

namespace {

PostgresConnectOptions optionsOf(const char *text)
{
    // Parsing happens inside this helper, so a refused row may throw from the parser or from the
    // PostgreSQL part; the tests accept either.
    return postgresConnectOptions(ConnectionString::parse(QString::fromUtf8(text)));
}

struct Accepted
{
    const char *name; // the fault the row catches
    const char *text;
    const char *host;
    // -1 when there is no single number to hand over: no port was given, or a list of them went
    // into the options.
    int port;
    // Compared whole, so the order counts: port, sslmode, target_session_attrs. Each entry begins
    // with a semicolon, and the text is empty when there is nothing to add.
    const char *options;
};

// One port stays a number even for several hosts, while "5432,5433" moves to the options. With
// more than one host read-write is added, unless the operator names a session kind; a single host
// gets none by itself. The last password contains ";port=9" in quotes, which must not turn into an
// option.
const Accepted kAccepted[] = {
    {"one_server_keeps_its_port_number", "Host=db;Port=5433", "db", 5433, ""},
    {"no_port_leaves_libpq_default", "Server=db", "db", -1, ""},
    {"two_hosts_go_to_the_writable_one", "Host=a,b;Port=5432,5433", "a,b", -1,
     ";port=5432,5433;target_session_attrs=read-write"},
    {"one_port_serves_every_host", "Host=a, b;Port=6000", "a,b", 6000,
     ";target_session_attrs=read-write"},
    {"operator_keys_pass_on", "Host=a;SSL Mode=Require;Target Session Attrs=any", "a", -1,
     ";sslmode=require;target_session_attrs=any"},
    {"operator_may_ask_for_a_standby", "Host=a,b;Port=1,2;Target Session Attrs=prefer-standby",
     "a,b", -1, ";port=1,2;target_session_attrs=prefer-standby"},
    {"the_password_stays_out_of_the_options", "Host=a,b;Port=1;Password='x y;port=9'", "a,b", 1,
     ";target_session_attrs=read-write"},
};

class AcceptedStrings : public ::testing::TestWithParam<Accepted>
{
};

TEST_P(AcceptedStrings, GiveTheDriverItsHostPortAndOptions)
{
    const Accepted &row = GetParam();
    const PostgresConnectOptions result = optionsOf(row.text);
    EXPECT_EQ(result.host.toStdString(), row.host);
    EXPECT_EQ(result.port, row.port);
    EXPECT_EQ(result.options.toStdString(), row.options);
}

INSTANTIATE_TEST_SUITE_P(Rows, AcceptedStrings, ::testing::ValuesIn(kAccepted),
                         [](const auto &info) { return std::string(info.param.name); });

struct Refused
{
    const char *name;
    const char *text;
    const char *fragment; // of the Portuguese text staff see
};

// Ports end at 65535, so 70000 is out, and "1," counts as two ports with the second empty. Two
// hosts take one port or two, not three. The SSL Mode row has a space in its value, after which
// libpq would read host=evil as a key of its own.
const Refused kRefused[] = {
    {"a_port_that_is_not_a_number", "Host=a;Port=54x", "Porta inválida na string de conexão: 54x"},
    {"a_port_out_of_range", "Host=a;Port=70000", "Porta inválida"},
    {"an_empty_port_in_the_list", "Host=a,b;Port=1,", "Porta inválida"},
    {"more_ports_than_hosts", "Host=a,b;Port=1,2,3", "2 servidores e 3 portas"},
    {"an_empty_host_in_the_list", "Host=a,,b;Port=1", "Lista de servidores inválida"},
    {"free_text_smuggling_a_key", "Host=a;SSL Mode=disable host=evil",
     "Valor inválido para SSL Mode"},
    {"an_unknown_session_kind", "Host=a;Target Session Attrs=writable",
     "Valor inválido para Target Session Attrs"},
};

class RefusedStrings : public ::testing::TestWithParam<Refused>
{
};

TEST_P(RefusedStrings, ThrowAClearText)
{
    const Refused &row = GetParam();
    try {
        optionsOf(row.text);
        // FAIL returns from the test instead of throwing, so the catch below does not take it for
        // a refusal.
        FAIL() << "accepted";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(row.fragment))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedStrings, ::testing::ValuesIn(kRefused),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
