/*
 * Finds the module's shared library, opens it with dlopen and keeps its entry points as function
 * pointers. load() must succeed before a screen can open; it runs Initialize itself, and the
 * destructor runs Finalize before unloading. A failed load leaves its text in m_error.
 */
#include "ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace {

QStringList candidates()
{
    const QString named = qEnvironmentVariable("JUNTAMESA_MODULE");
    // A module named in the environment is the sole candidate: if that path is wrong, no folder is
    // searched.
    if (!named.isEmpty())
        return {named};
    const QDir here(QCoreApplication::applicationDirPath());
    const QStringList folders
        = {QString(), QStringLiteral("../lib/"),
           QStringLiteral("../") + QStringLiteral(CMAKE_INSTALL_LIBDIR) + u'/'};
    // An installed module without its development files is found by its versioned name.
    QStringList found;
    for (const QString &folder : folders) {
        for (const char *file : {"libPkg_Dul47152.so", "libPkg_Dul47152.so." JUNTAMESA_SOVERSION})
            found.append(here.filePath(folder + QLatin1StringView(file)));
    }
    return found;
}

} // namespace

ModuleLoader::~ModuleLoader()
{
    if (!m_handle)
        return;
    if (m_finalize)
        m_finalize();
    dlclose(m_handle);
}

bool ModuleLoader::load()
{
    for (const QString &candidate : candidates()) {
        if (!QFileInfo::exists(candidate))
            continue;
        m_handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            // A file that exists but cannot be opened ends the search, so the loader's message is
            // not hidden by trying later candidates.
            m_error = QString::fromLocal8Bit(dlerror());
            return false;
        }
        m_path = candidate;
        auto initialize = reinterpret_cast<void (*)()>(dlsym(m_handle, "Initialize"));
        m_cria = reinterpret_cast<int (*)(const char *)>(dlsym(m_handle, "CriaJuntaMesa"));
        m_finalize = reinterpret_cast<void (*)()>(dlsym(m_handle, "Finalize"));
        if (!initialize || !m_cria || !m_finalize) {
            m_error = QStringLiteral("%1 não exporta CriaJuntaMesa, Initialize e Finalize.")
                          .arg(candidate);
            return false;
        }
        initialize();
        return true;
    }
    m_error = QStringLiteral("Módulo de agrupamento de mesas não encontrado (%1).")
                  .arg(candidates().join(QStringLiteral(", ")));
    return false;
}

bool ModuleLoader::criaJuntaMesa(const QString &nrJunMesa) const
{
    return m_cria && m_cria(nrJunMesa.toUtf8().constData()) == 0;
}

bool ModuleLoader::criaDesfazJuncao(const QString &nrJunMesa) const
{
    // Looked up at call time and left out of load()'s check, so a module without this export still
    // loads and only this call returns false.
    const auto entry = m_handle
        ? reinterpret_cast<int (*)(const char *)>(dlsym(m_handle, "CriaDesfazJuncao"))
        : nullptr;
    return entry && entry(nrJunMesa.toUtf8().constData()) == 0;
}
