/*
 * Checks a grid header that draws a shared band above neighbouring columns whose titles have the
 * same text before a bar. Apart from the splitting of titles, the tests build a DBGridEh, mostly
 * from one set of seven columns, and ask its GridBandHeader for spans and rectangles by logical
 * column, also after columns are resized, hidden or moved. Painting is checked through a proxy
 * style that notes header cells on their way to the real style, so the grid has to be exposed and
 * repainted before the notes are read.
 */
#include <QtTest>

#include "core/grid/DBGridEh.h"
#include "core/grid/GridBandHeader.h"

#include <QProxyStyle>
#include <QStyleOption>

namespace {

// Logical columns 1 to 3 share one band, 4 and 5 another, and 0 and 6 have none. The numbers
// compared below follow from this order and these widths.
GridColumns bandedColumns()
{
    return { GridColumn::of(u"类型名称"_qs, u"类型名称"_qs, 100),
             GridColumn::of(u"a"_qs, u"书籍|借出册数"_qs, 70),
             GridColumn::of(u"b"_qs, u"书籍|借出天数"_qs, 70),
             GridColumn::of(u"c"_qs, u"书籍|每日租金"_qs, 70),
             GridColumn::of(u"d"_qs, u"期刊|借出册数"_qs, 70),
             GridColumn::of(u"e"_qs, u"期刊|借出天数"_qs, 70),
             GridColumn::of(u"f"_qs, u"无限制"_qs, 60) };
}

// Records every header cell the grid draws: its text and where.
struct Drawn
{
    QString text;
    QRect rect;
};

class RecordingStyle : public QProxyStyle
{
public:
    QList<Drawn> drawn;
    // The override is const, so the cast is what lets it append. Passing the call on to
    // QProxyStyle keeps the header painting as usual.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_Header) {
            if (auto *h = qstyleoption_cast<const QStyleOptionHeader *>(option))
                const_cast<RecordingStyle *>(this)->drawn.append({ h->text, h->rect });
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Gives null when the grid's header is of another class.
GridBandHeader *header(DBGridEh &grid)
{
    return qobject_cast<GridBandHeader *>(grid.horizontalHeader());
}

} // namespace

class TestGridBand : public QObject
{
    Q_OBJECT
private slots:
    void titlesSplitAtTheirFirstBar_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("own");
        QTest::newRow("two levels") << u"书籍|借出册数"_qs << u"书籍"_qs << u"借出册数"_qs;
        QTest::newRow("one level") << u"无限制"_qs << QString() << u"无限制"_qs;
        QTest::newRow("a bar further on stays") << u"书籍|借出|册数"_qs << u"书籍"_qs << u"借出|册数"_qs;
        QTest::newRow("no band before the bar") << u"|册数"_qs << QString() << u"册数"_qs;
    }
    void titlesSplitAtTheirFirstBar()
    {
        QFETCH(QString, title);
        QFETCH(QString, band);
        QFETCH(QString, own);
        const GridBandHeader::Levels l = GridBandHeader::levels(title);
        // QString treats null and empty as equal, so a missing band may come back as either.
        QCOMPARE(l.band, band);
        QCOMPARE(l.own, own);
    }

    void aBandSpansItsColumnsOverTheirOwnTitles()
    {
        DBGridEh plain;
        plain.setDesignedColumns({ GridColumn::of(u"类型名称"_qs), GridColumn::of(u"无限制"_qs) });
        plain.show();
        DBGridEh grid;
        grid.setDesignedColumns(bandedColumns());
        grid.resize(700, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        GridBandHeader *h = header(grid);
        QVERIFY(h);
        // Two rows of titles where a grid of plain titles has one.
        QVERIFY2(h->height() >= 2 * plain.horizontalHeader()->height() - 2,
                 qPrintable(QString::number(h->height())));
        QCOMPARE(header(plain)->ownRect(0).height(), plain.horizontalHeader()->height());

        QCOMPARE(h->bandOf(2), (QList<int> { 1, 2, 3 }));
        QCOMPARE(h->bandOf(4), (QList<int> { 4, 5 }));
        QVERIFY(h->bandOf(0).isEmpty());
        QVERIFY(h->bandOf(6).isEmpty());
        const QRect books = h->bandRect(1);
        QCOMPARE(h->bandRect(3), books);
        QCOMPARE(books.left(), h->sectionViewportPosition(1));
        // Three columns of 70 pixels each.
        QCOMPARE(books.width(), 210);
        for (int c = 1; c <= 5; ++c) {
            // QRect::bottom() is the last row inside the rectangle, so + 1 means that the titles
            // start right below the band, with no gap or overlap.
            QCOMPARE(h->ownRect(c).top(), books.bottom() + 1);
            QCOMPARE(h->ownRect(c).bottom(), h->height() - 1);
        }
        // A title without a band fills both rows.
        QCOMPARE(h->ownRect(0), QRect(0, 0, 100, h->height()));

        // Resizing a column of the band widens the band.
        grid.setColumnWidth(2, 100);
        // 70 + 100 + 70, with column 2 now the wide one.
        QCOMPARE(h->bandRect(1).width(), 240);
    }

    void hiddenAndMovedColumnsReshapeTheBands()
    {
        DBGridEh grid;
        grid.setDesignedColumns(bandedColumns());
        grid.show();
        GridBandHeader *h = header(grid);
        // A hidden column leaves its band to the others.
        grid.setColumnHidden(2, true);
        QCOMPARE(h->bandOf(1), (QList<int> { 1, 3 }));
        // Only columns 1 and 3 still count: 70 + 70.
        QCOMPARE(h->bandRect(3).width(), 140);
        QVERIFY(h->bandOf(2).isEmpty());
        grid.setColumnHidden(2, false);
        // A column of another band moved between two splits them.
        h->moveSection(h->visualIndex(4), h->visualIndex(2));
        // The visual order is now 0, 1, 4, 2, 3, 5, 6. Column 4 cuts column 1 off from 2 and 3,
        // and has itself left column 5.
        QCOMPARE(h->bandOf(1), QList<int> { 1 });
        QCOMPARE(h->bandOf(4), QList<int> { 4 });
        QCOMPARE(h->bandOf(2), (QList<int> { 2, 3 }));
    }

    void eachLevelIsDrawnOnceAndNoBarShows()
    {
        RecordingStyle style;
        DBGridEh grid;
        grid.setDesignedColumns(bandedColumns());
        grid.resize(700, 200);
        // setStyle does not take ownership. The style is declared before the grid and so is
        // destroyed after it, even when a check returns early.
        grid.horizontalHeader()->setStyle(&style);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        GridBandHeader *h = header(grid);
        // Drops what was drawn while the window appeared. repaint() paints before it returns, so
        // the counts below belong to one pass.
        style.drawn.clear();
        h->viewport()->repaint();
        QVERIFY(!style.drawn.isEmpty());
        QStringList texts;
        for (const Drawn &d : std::as_const(style.drawn)) {
            QVERIFY2(!d.text.contains(u'|'), qPrintable(d.text));
            texts << d.text;
            if (d.text == u"书籍"_qs)
                QCOMPARE(d.rect, h->bandRect(1)); // the whole band, clipped to each column
        }
        for (const QString &own : { u"类型名称"_qs, u"借出册数"_qs, u"每日租金"_qs, u"无限制"_qs })
            QVERIFY2(texts.contains(own), qPrintable(own));
        // A band is drawn once for each of its columns, three here and two for the other. The own
        // title counted last occurs under both bands, hence two.
        QCOMPARE(texts.count(u"书籍"_qs), 3);
        QCOMPARE(texts.count(u"期刊"_qs), 2);
        QCOMPARE(texts.count(u"借出册数"_qs), 2);
        grid.horizontalHeader()->setStyle(nullptr);
    }

    void aColumnAsksForItsOwnTitleNotTheWholeText()
    {
        DBGridEh grid;
        grid.setDesignedColumns(bandedColumns());
        QHeaderView *h = grid.horizontalHeader();
        const QFontMetrics fm(h->font());
        // The size a column asks for holds its own title, and is less than
        // the raw two-level text would need.
        const int own = h->sectionSizeHint(1);
        QVERIFY(own >= fm.horizontalAdvance(u"借出册数"_qs));
        QVERIFY(own < fm.horizontalAdvance(u"书籍|借出册数"_qs));
    }
};

QTEST_MAIN(TestGridBand)
#include "tst_gridband.moc"
