#pragma once

#include <QWidget>

class ModuleLoader;
class QLineEdit;

// A small point-of-sale window that opens the grouping screen, as often as wanted.
class PosWindow : public QWidget
{
public:
    explicit PosWindow(const ModuleLoader &module, QWidget *parent = nullptr);

private:
    const ModuleLoader &m_module;
    QLineEdit *m_group = nullptr;
};
