#pragma once

#include <QString>

namespace juntamesa {

class TfrmJuntarMesa;

// The screen unit's state: it lives as long as the loaded module.
extern TfrmJuntarMesa *frmJuntarMesa; // set only during a call of the entry
extern QString &NrJunMesaAtual; // the current group number; empty for a new group
extern bool PrimeiraInclusao; // the selection has not been created yet
extern bool MesasCarregadas; // the available list's load has started for this form
extern bool FormCriado; // a form built by the entry exists

// The unit's initialisation and finalisation; only the first initialisation and the
// finalisation that balances it act.
void InitializeCliUnit();
void FinalizeCliUnit();

} // namespace juntamesa
