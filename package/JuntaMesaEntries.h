/* The table-grouping module's entries, for hosts in C or any language with a C interface. A
 * host links the module (-lPkg_Dul47152) and calls them, or loads libPkg_Dul47152.so.1 with
 * dlopen and finds them under these plain names through the pointer types below. */
#ifndef JUNTAMESA_PACKAGE_JUNTAMESAENTRIES_H
#define JUNTAMESA_PACKAGE_JUNTAMESAENTRIES_H

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the group-tables screen and returns when it has closed. The group number is UTF-8
 * text (NULL or "" for a new group). Errors are shown by the module's error handler; returns 0
 * after a normal close and 1 when an error ended the call. */
int CriaJuntaMesa(const char *NrJunMesa);
/* The undo screen for a group number (UTF-8), in the host's Qt application or one made for the
 * call. Returns 0 after a normal close and 1 when an error ended the call. */
int CriaDesfazJuncao(const char *NrJunMesa);
/* Run the units' initialisation and finalisation; counted, so that only the first Initialize
 * and the Finalize that balances it act. Loading and unloading the module call them too. */
void Initialize(void);
void Finalize(void);

/* The entries' types, for a host that finds them with dlsym. The header is C's, so typedef. */
/* NOLINTBEGIN(modernize-use-using,modernize-redundant-void-arg) */
typedef int (*JuntaMesaScreenEntry)(const char *NrJunMesa);
typedef void (*JuntaMesaUnitEntry)(void);
/* NOLINTEND(modernize-use-using,modernize-redundant-void-arg) */

#ifdef __cplusplus
}
#endif

#endif
