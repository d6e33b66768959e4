#include "client/UnitState.h"

namespace juntamesa {

TfrmJuntarMesa *frmJuntarMesa = nullptr;
QString NrJunMesaAtual;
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
