#pragma once

class QApplication;

namespace juntamesa {

// The application object the module's screens run in, for each exported entry that shows one.
// A Qt host's own QApplication is used and left untouched. A host that is not a Qt program gets
// one that the module creates on the first acquire and destroys when the last holder releases
// it, so that nothing Qt-made by the module outlives the entry's call. Throws std::logic_error
// when no screen can be shown (a host with a QCoreApplication only, or no display).
QApplication &acquireModuleApplication();
void releaseModuleApplication();

// Holds the module's application object for one scope.
class ModuleApplication
{
public:
    ModuleApplication() : m_application(acquireModuleApplication()) { }
    ~ModuleApplication() { releaseModuleApplication(); }
    ModuleApplication(const ModuleApplication &) = delete;
    ModuleApplication &operator=(const ModuleApplication &) = delete;

    QApplication &application() const { return m_application; }

private:
    QApplication &m_application;
};

// Closes what the module keeps open between calls (the data module's parked connection with its
// thread, the fiscal package's connection): run by the balancing Finalize, by unloading, and at
// exit before Qt SQL's own globals go.
void closeModuleConnections();

} // namespace juntamesa
