#include "shared/fiscal_ui/FiscalServices.h"

#include "shared/fiscal/LogControleAcess.h"
#include "shared/fiscal_ui/RelFiscais.h"

namespace juntamesa {

// Constant-initialised, so that a host that never calls initializeFiscalServices still reaches
// the package.
TLogControleAcess LogControleAcess = &LogControleAcessEntry;
TRelFiscais RelFiscais = &RelFiscaisEntry;

void initializeFiscalServices()
{
    LogControleAcess = &LogControleAcessEntry;
    RelFiscais = &RelFiscaisEntry;
}

} // namespace juntamesa
