#pragma once

// The grouping data service: every call returns a result variant (empty after a successful
// write, a data packet after a successful read, or the error text of any failure) and never
// throws. getAdiantamento answers yes or no instead.

#include "platform/ResultVariant.h"
#include "server/GroupingOutcome.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace juntamesa {

class TrdmJuntarMesa;
// The one data module, set only while the screen is open (or a command of the CLI runs).
extern TrdmJuntarMesa *rdmJuntarMesa;

// Reads
ResultVariant getRetornaMesas(const QString &CDFILIAL, const QString &CDLOJA) noexcept;
ResultVariant getVerificaJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                                const QString &NRJUNMESA) noexcept;
ResultVariant getNrJuncao(const QString &CDFILIAL, const QString &CDLOJA) noexcept;
ResultVariant getMesas(const QString &CDFILIAL, const QString &CDLOJA) noexcept;
// Why each listed table cannot be grouped now, as a group write would say it (NRMESA, MOTIVO);
// a table that can be grouped has no row.
ResultVariant getNotGroupableReasons(const QString &CDFILIAL, const QString &CDLOJA,
                                     const QString &NRMESA) noexcept;
ResultVariant getPosicoesMesas(const QString &CDFILIAL, const QString &CDLOJA,
                               const QString &NRJUNMESA) noexcept;
// Single-byte texts of the terminal's code page.
bool getAdiantamento(const QByteArray &CDFILIAL, const QByteArray &CDLOJA,
                     const QByteArray &NRMESA) noexcept;

// Writes. A table list holds table numbers each followed by "_", as in 03_02_01_.
ResultVariant setICriaJuncao(const QString &CDFILIAL, const QString &CDLOJA,
                             const QString &NRMESA) noexcept;
ResultVariant setInsereMesa(const QString &CDFILIAL, const QString &CDLOJA,
                            const QString &NRJUNMESA, const QString &NRMESA) noexcept;
// The same writes for a confirmation with its operation id; after a success, outcome (when
// given) holds the group, the tables grouped and those left out with their reasons. A new group
// whose operation id already created one writes nothing and reports that group.
ResultVariant setICriaJuncao(const QString &CDFILIAL, const QString &CDLOJA, const QString &NRMESA,
                             const QUuid &operationId, GroupingOutcome *outcome) noexcept;
ResultVariant setInsereMesa(const QString &CDFILIAL, const QString &CDLOJA,
                            const QString &NRJUNMESA, const QString &NRMESA,
                            const QUuid &operationId, GroupingOutcome *outcome) noexcept;
ResultVariant setNrLugarMesa(const QString &CDFILIAL, const QString &CDLOJA,
                             const QString &NRVENDAREST, const QString &NRPRODCOMVEN,
                             const QString &NRLUGARMESA, int NRLUGARMESAnovo) noexcept;
ResultVariant setNrPesMesaVen(const QString &CDFILIAL, const QString &CDLOJA, const QString &NRMESA,
                              const QString &NRVENDAREST, int NRPESMESAVEN) noexcept;

} // namespace juntamesa
