#pragma once

#include <QHeaderView>

// The column titles of a grid, on two levels where a title reads "A|B": A is
// a band drawn once over every neighbouring column whose title begins with
// "A|", B the column's own title below it. Titles without "|" fill both rows.
class GridBandHeader : public QHeaderView
{
    Q_OBJECT
public:
    struct Levels
    {
        QString band; // empty: the title stands alone
        QString own;
    };
    // A title split at its first "|".
    static Levels levels(const QString &title);

    explicit GridBandHeader(QWidget *parent = nullptr);

    // The band over a column as logical sections from the leftmost to the
    // rightmost shown; empty when the column has no band.
    QList<int> bandOf(int logicalIndex) const;
    // Where a column's band and own title are drawn, in viewport
    // coordinates; the band rectangle is empty when the column has none.
    QRect bandRect(int logicalIndex) const;
    QRect ownRect(int logicalIndex) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QString title(int logicalIndex) const;
    int bandHeight() const;
};
