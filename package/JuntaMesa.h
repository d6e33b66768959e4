#pragma once

// The table-grouping module's public interface for C++ hosts: the screen's entry, the unit
// initialisation, the exported instances and the data-service functions. A host that loads the
// module with dlopen finds CriaJuntaMesa, Initialize and Finalize under their plain names.

#include "server/Srv_Dul47152.h"

#include <QString>

namespace juntamesa {

class TfrmJuntarMesa;
// The screen's one form, set only while the screen is open.
extern TfrmJuntarMesa *frmJuntarMesa;

// Opens the group-tables screen modally and returns when it has closed: an empty group number
// creates a new group, another adds tables to that group. An error that ends the call passes to
// the caller after the screen and its data module are freed.
void CriaJuntaMesa(const QString &NrJunMesa);

class TfrmDesfazJuncao;
// The undo screen's form, set only while it is open.
extern TfrmDesfazJuncao *frmDesfazJuncao;

// Opens the undo screen for a group modally: its tables and the seats the undo restores; Enter
// undoes the grouping, Esc leaves. Returns when it has closed.
void CriaDesfazJuncao(const QString &NrJunMesa);

} // namespace juntamesa

extern "C" {
// The entry for hosts that load the module by name. The group number is UTF-8 text (NULL for a
// new group). Errors are shown by the module's error handler; returns 0 after a normal close and
// 1 when an error ended the call.
int CriaJuntaMesa(const char *NrJunMesa);
// The undo screen for a group number (UTF-8), in the host's Qt application or one made for the
// call. Returns 0 after a normal close and 1 when an error ended the call.
int CriaDesfazJuncao(const char *NrJunMesa);
// Run the units' initialisation and finalisation; counted, so that only the first Initialize and
// the Finalize that balances it act. Loading and unloading the module call them too.
void Initialize();
void Finalize();
}
