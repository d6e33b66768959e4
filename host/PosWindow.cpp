/*
 * Builds a column of buttons around one number field, which the add and undo buttons share. Clicks
 * call straight into the module through m_module, a reference, so the loader must outlive the
 * window.
 */
#include "PosWindow.h"

#include "ModuleLoader.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PosWindow::PosWindow(const ModuleLoader &module, QWidget *parent)
    : QWidget(parent), m_module(module)
{
    setWindowTitle(QStringLiteral("Ponto de venda - demonstração"));
    // Every widget is given this window as parent, which deletes it, so nothing here is freed by
    // hand.
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Mesas do salão"), this);
    QFont big = title->font();
    big.setPixelSize(18);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);

    auto *novo = new QPushButton(QStringLiteral("Agrupar mesas (novo agrupamento)"), this);
    novo->setMinimumHeight(44);
    layout->addWidget(novo);

    layout->addWidget(new QLabel(QStringLiteral("Número do agrupamento:"), this));
    m_group = new QLineEdit(this);
    m_group->setMaxLength(10);
    m_group->setPlaceholderText(QStringLiteral("ex.: 7"));
    layout->addWidget(m_group);
    auto *adicionar = new QPushButton(QStringLiteral("Adicionar mesas ao agrupamento"), this);
    adicionar->setMinimumHeight(44);
    layout->addWidget(adicionar);
    auto *desfazer = new QPushButton(QStringLiteral("Desfazer o agrupamento"), this);
    desfazer->setObjectName(QStringLiteral("btnDesfazer"));
    desfazer->setMinimumHeight(44);
    layout->addWidget(desfazer);

    connect(novo, &QPushButton::clicked, this, [this] { m_module.criaJuntaMesa(QString()); });
    // The field is read at click time and trimmed: " 7 " is sent as "7", and an empty field opens
    // a new group, as the first button does.
    connect(adicionar, &QPushButton::clicked, this,
            [this] { m_module.criaJuntaMesa(m_group->text().trimmed()); });
    connect(desfazer, &QPushButton::clicked, this,
            [this] { m_module.criaDesfazJuncao(m_group->text().trimmed()); });
    resize(360, 270);
}
