#include "client/UnitState.h"

namespace juntamesa {

TfrmJuntarMesa *frmJuntarMesa = nullptr;
// Never destroyed: the module's finalisation may run after the other statics are gone.
QString &NrJunMesaAtual = *new QString;
bool PrimeiraInclusao = false;
bool MesasCarregadas = false;
bool FormCriado = false;

namespace {
int initializations = 0;
}

void InitializeCliUnit()
{
    if (initializations++ == 0)
        FormCriado = false;
}

void FinalizeCliUnit()
{
    if (initializations == 0)
        return;
    if (--initializations == 0)
        NrJunMesaAtual.clear();
}

} // namespace juntamesa
