#pragma once

#include <QObject>
#include <QString>

// Waits for the grouping screen to be shown with its list, writes it to a PNG file and closes it.
class ScreenshotTaker : public QObject
{
public:
    explicit ScreenshotTaker(QString file);

    bool saved() const { return m_saved; }

private:
    void poll();

    QString m_file;
    bool m_saved = false;
    int m_tries = 0;
};
