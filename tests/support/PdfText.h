#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The text of each page of a PDF as pdftotext reads it, with the
// compatibility forms it gives for some Chinese characters folded (NFKC).
// Layout mode keeps the page's lines; raw mode keeps the order the text was
// drawn in, so the lines of one wrapped cell follow each other. Empty when
// pdftotext cannot run.
inline QStringList pdfPages(const QString &path, bool raw = false)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { raw ? QStringLiteral("-raw") : QStringLiteral("-layout"), path,
                                           QStringLiteral("-") });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}
