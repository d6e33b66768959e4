#pragma once

#include "platform/Dialect.h"

#include <QString>

// The statements of the data module, each defined beside the operation that runs it.
namespace juntamesa::statements {

extern const QString adqMesaVen; // getRetornaMesas.cpp
extern const QString adqValidaJuncao; // getVerificaJuncao.cpp
extern const QString adqNrJuncao; // getNrJuncao.cpp
extern const QString adqMesas; // getMesas.cpp
extern const QString adqPosicoesMesas; // getPosicoesMesas.cpp
extern const QString adqAdiantamento; // getAdiantamento.cpp
extern const QString acmInsJuncaoMesa; // setICriaJuncao.cpp
extern const QString acmInsMesaJuncao; // InsertListedTables.cpp
extern const DialectTexts adqValMesaJun; // InsertListedTables.cpp
extern const QString insertMembershipWithOperation; // InsertListedTables.cpp
// What keeps two terminals' group writes apart, and the operation id that makes a confirmation
// sent again find its own write.
extern const QString takeGroupWriteLock; // GroupWrites.cpp
extern const QString groupOfOperation; // GroupWrites.cpp
extern const QString recordOperation; // GroupWrites.cpp
// The test of ME.NRMESA against the whole-bound list :P_NRMESA.
extern const DialectTexts tableListMatch; // InsertListedTables.cpp
extern const QString acmUpdNrLugarMesa; // setNrLugarMesa.cpp
extern const QString acmUpdNrPesMesaVen; // setNrPesMesaVen.cpp
// The seat writes of a grouping, in one transaction.
extern const QString acmInsMesaRenumerada; // setNrLugaresJuncao.cpp
extern const QString acmUpdLugarJuncao; // setNrLugaresJuncao.cpp
extern const QString acmInsHistLugar; // setNrLugaresJuncao.cpp
extern const QString adqLugaresJuncaoPostgres; // setNrLugaresJuncao.cpp

} // namespace juntamesa::statements
