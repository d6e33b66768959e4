#pragma once

#include <QString>

namespace juntamesa {

// The fiscal services package, reached through the procedure variables it exports so that a real
// fiscal package can take their place. Each variable holds the package's procedure once the
// package is loaded (initializeFiscalServices); tests may point them at stand-ins.

// Stores one audit-log entry durably; throws when it cannot.
using TLogControleAcess
    = void (*)(const QString &CDFILIAL, const QString &CDCAIXA, const QString &CDOPERACAO,
               const QString &CDOPERADOR, const QString &NMOPERADOR, int parameter,
               const QString &reason, const QString &detail);
// Opens the fiscal reports menu.
using TRelFiscais = void (*)();

extern TLogControleAcess LogControleAcess;
extern TRelFiscais RelFiscais;

// Points the variables at this package's procedures.
void initializeFiscalServices();

} // namespace juntamesa
