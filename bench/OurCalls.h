#pragma once

#include "ScreenFloor.h"
#include "platform/ClientDataSet.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

namespace juntamesa {
class TfrmJuntarMesa;
class TrdmJuntarMesa;
} // namespace juntamesa

namespace juntamesa::bench {

// The data module for the data-service calls, connected to JUNTAMESA_CONEXAO and installed as
// rdmJuntarMesa while it lives; verbatim gives it the statements as first worded. Its calls cross
// to the module's own thread as the screen's do, also when it takes up a session the screen left.
class DataModuleSession
{
public:
    explicit DataModuleSession(bool verbatim);
    ~DataModuleSession();
    DataModuleSession(const DataModuleSession &) = delete;
    DataModuleSession &operator=(const DataModuleSession &) = delete;

private:
    std::unique_ptr<TrdmJuntarMesa> m_module;
};

// Our layers' calls, each failing with the data service's error text.
int ourRetornaMesas();
bool ourAdiantamento(const QString &table);
int ourPosicoesMesas(const QString &group);
void ourCriaJuncao(const QString &list);

// The screen's own seat renumbering of a group, with the given tables as the selection.
class SeatRenumbering
{
public:
    explicit SeatRenumbering(const QStringList &selection);
    ~SeatRenumbering();
    void run(const QString &group);

private:
    std::unique_ptr<TfrmJuntarMesa> m_form;
    ClientDataSet m_selection;
};

// The real screen through its entry, for a new group: the time from the entry's call until the
// available list is shown and painted; size, when given, receives the form's size then.
// verbatim hands the screen a data module with the first statements.
Seconds openScreen(bool verbatim, QSize *size = nullptr);
// Opens the screen, moves the tables to the selection and confirms; the time of the confirmation
// alone, from the click until the screen has closed.
Seconds confirmGroup(bool verbatim, const QStringList &tables);

} // namespace juntamesa::bench
