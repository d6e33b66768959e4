#pragma once

#include <QString>

// The table-grouping module, loaded with dlopen and called through its plain-named exports.
class ModuleLoader
{
public:
    ModuleLoader() = default;
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader &) = delete;
    ModuleLoader &operator=(const ModuleLoader &) = delete;

    // Looks for the module beside the executable, in ../lib and in the build tree, unless
    // JUNTAMESA_MODULE names it.
    bool load();
    const QString &error() const { return m_error; }
    const QString &path() const { return m_path; }

    // Opens the screen; false when an error ended the call.
    bool criaJuntaMesa(const QString &nrJunMesa) const;
    // Opens the undo screen for a group; false when an error ended the call or the module has
    // no such entry.
    bool criaDesfazJuncao(const QString &nrJunMesa) const;

private:
    void *m_handle = nullptr;
    int (*m_cria)(const char *) = nullptr;
    void (*m_finalize)() = nullptr;
    QString m_path;
    QString m_error;
};
