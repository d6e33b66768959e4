/*
 * Replaces the title, label and button texts of a form with their translations, using the text
 * currently shown as the lookup key, and does nothing for a null form.
 */
#include "shared/dialogs/Trad.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

namespace juntamesa {

namespace {

template<class W, class Get, class Set>
void translateText(W *widget, Get get, Set set)
{
    const QString text = (widget->*get)();
    if (text.isEmpty())
        return;
    const QString result = QCoreApplication::translate("juntamesa", text.toUtf8().constData());
    // An untranslated text comes back equal to the source, so the widget's setter is skipped.
    if (result != text)
        (widget->*set)(result);
}

} // namespace

void Trad(QWidget *form)
{
    if (!form)
        return;
    translateText(form, &QWidget::windowTitle, &QWidget::setWindowTitle);
    for (QLabel *label : form->findChildren<QLabel *>())
        translateText(label, &QLabel::text, &QLabel::setText);
    for (QAbstractButton *button : form->findChildren<QAbstractButton *>())
        translateText(button, &QAbstractButton::text, &QAbstractButton::setText);
}

} // namespace juntamesa
