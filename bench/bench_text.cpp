// Pinyin initials and ISBN normalising over 100,000 generated titles.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

#include "core/TextFunctions.h"

// A fixed seed further down and inputs built before the timer starts keep generation out of the
// figures and make runs comparable.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString pool = QStringLiteral("图书馆管理系统计算机程序设计中国文学历史数学物理化学生物经济法律");
    const int n = 100000;
    QStringList titles;
    QStringList isbns;
    titles.reserve(n);
    isbns.reserve(n);
    QRandomGenerator rng(42);
    for (int i = 0; i < n; ++i) {
        QString t;
        // bounded(12) yields 0 to 11, so a title takes 4 to 15 characters from the pool before its
        // edition suffix.
        const int len = 4 + int(rng.bounded(12));
        for (int j = 0; j < len; ++j)
            t.append(pool.at(int(rng.bounded(pool.size()))));
        t.append(QStringLiteral(" 第%1版").arg(i % 9 + 1));
        titles.append(t);
        // Three digits, five and one follow the 7, so each input has ten digits and three hyphens;
        // the last digit is drawn at random, not computed as a check digit.
        isbns.append(QStringLiteral("7-%1-%2-%3")
                         .arg(100 + int(rng.bounded(900)))
                         .arg(10000 + int(rng.bounded(90000)))
                         .arg(int(rng.bounded(10))));
    }

    QElapsedTimer timer;
    timer.start();
    // The lengths are summed and printed so that the results count as used and the calls cannot be
    // optimised away.
    qint64 letters = 0;
    for (const QString &t : std::as_const(titles))
        letters += PinyinInitials(t).size();
    const double pinyinMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    qint64 digits = 0;
    for (const QString &s : std::as_const(isbns))
        digits += NormalizeIsbn(s).size();
    const double isbnMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("PinyinInitials: %d titles in %.1f ms, %.0f records/s (%lld letters)\n", n, pinyinMs,
                n / (pinyinMs / 1000.0), static_cast<long long>(letters));
    std::printf("NormalizeIsbn:  %d ISBNs in %.1f ms, %.0f records/s (%lld digits)\n", n, isbnMs,
                n / (isbnMs / 1000.0), static_cast<long long>(digits));
    return 0;
}
