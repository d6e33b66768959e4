#pragma once

namespace juntamesa {

// The package's RelFiscais: the modal "Menu Fiscal" dialog ("dlgMenuFiscal") listing the audit
// log of the terminal context's branch and store, newest first, in the table "tblAuditoria".
// A log that cannot be read shows its error text in place of the table; nothing is thrown.
void RelFiscaisEntry();

} // namespace juntamesa
