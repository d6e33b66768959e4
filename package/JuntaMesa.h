#pragma once

// The table-grouping module's public interface for C++ hosts: the screens' entries, the unit
// initialisation, the exported instances, the data module for a host that calls the data
// service itself, and the data-service functions. The entries under their plain names, for C
// hosts too, are in package/JuntaMesaEntries.h.

#include "package/JuntaMesaEntries.h"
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

// For a host that links the module and calls the data-service functions without a screen:
// creates the data module, rdmJuntarMesa, and connects it to the terminal's database (the
// connection string found as the screen finds it). Answers an empty result, or the error text
// when the database cannot be reached or a data module already exists (then nothing is made).
ResultVariant openDataModule() noexcept;
// Frees the data module that openDataModule made; nothing when there is none.
void closeDataModule() noexcept;

} // namespace juntamesa
